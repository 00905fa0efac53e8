// What soundfile names give through the catalogue rules: the worked
// examples, each version rule, the special handling of single catalogues,
// and rule files that replace the built-in rows or do not parse.
#include "util/jobs/veo/sf_katalogregeln.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xbase/text_functions.h"

namespace juv::veo {
namespace {

struct DeriveCase {
  const char* name;
  const char* catalog;  // unpadded
  const char* track;    // three digits
  const char* version;  // two digits
  bool running_number;
  const char* info;
};

constexpr DeriveCase kCases[] = {
    // The worked examples.
    {"5URB_001_TK05.2_x", "5URB001", "005", "02", false, ""},
    {"DWEL_001_105.1", "DWEL001", "105", "01", false, ""},
    {"BEX004A_012B_x", "BEX004A", "012", "01", false, ""},
    {"QT0030_03_07_x", "QT0030", "055", "00", false, ""},
    {"KALM_525_TK047", "KALM525", "102", "00", false, ""},
    // Version rules.
    {"5URB_001_TK105.3", "5URB001", "105", "03", false, ""},  // V1, point at 4
    {"DWEL_001_05.2", "DWEL001", "005", "02", false, ""},     // V2, point at 3
    {"TUSKV001_012.03_x", "TUSKV001", "012", "03", false, ""},  // V3 before "TK"
    {"TUSK001_TK012", "TUSK001", "012", "00", false, ""},
    {"KRV-100-012.2", "KRV100", "012", "02", false, ""},  // V4 keeps the track text
    // Layouts chosen by a separator, any case, "TK" and blanks.
    {"drimphx_039_TK05", "DRIMPHX 039", "005", "00", false, ""},
    {"DrimpHX040_07", "DRIMPHX 040", "007", "00", false, ""},
    {"WOX001_TK12", "WOX001", "012", "00", false, ""},
    {"WOX001_12", "WOX001", "012", "00", false, ""},
    {"GLEM_1163_012", "GLEM1163", "012", "00", false, ""},
    {"GLEM1164A-004", "GLEM1164A", "004", "00", false, ""},
    {"RUVE108_0 0-5", "RUVE108", "005", "00", false, ""},
    {"FASU_056_TK03", "FASU 056", "003", "00", false, ""},
    {"Fasu056_03", "FASU 056", "003", "00", false, ""},
    {"KAL525_047", "KALM525", "102", "00", false, ""},
    // Ranges of BEX002.
    {"BEX002_014_x", "BEX002A", "014", "05", false, ""},
    {"BEX002_025", "BEX002A", "025", "00", false, ""},
    {"BEX002_026", "BEX002B", "026", "00", false, ""},
    {"BEX002_082", "BEX002C", "082", "00", false, ""},
    {"BEX002_108", "BEX002D", "108", "00", false, ""},
    {"BEX002_109", "BEX002", "109", "00", false, ""},
    // Letter versions of BEX004A and BEX004B.
    {"BEX004A_012A", "BEX004A", "012", "00", false, ""},
    {"BEX004B_015C", "BEX004B", "015", "03", false, ""},
    {"BEX004B_016C", "BEX004B", "016", "02", false, ""},
    {"BEX004A_012Z", "BEX004A", "999", "00", false,
     "Track/Version-Ermittlung gescheitert (ABC-Versionsangabe) hinter Tracknummer"},
    // CD offsets of QT0030.
    {"QT0030_01_07", "QT0030", "007", "00", false, ""},
    {"QT0030_02_01", "QT0030", "030", "00", false, ""},
    {"QT0030_10_05", "QT0030", "175", "00", false, ""},
    {"QT0030_11_05", "QT0030", "011", "00", false, ""},
    // Renumbering of KALM525 only for 046 to 049.
    {"KALM_525_TK049", "KALM525", "104", "00", false, ""},
    {"KALM_525_TK050", "KALM525", "050", "00", false, ""},
    {"KALM_524_TK047", "KALM524", "047", "00", false, ""},
    // YAV045, YAV049, YAV055.
    {"YAV045_012", "YAV045", "012", "01", false, ""},
    {"YAV045_013", "YAV045", "013", "00", false, ""},
    {"YAV049_012.3", "YAV049", "012", "03", false, ""},
    {"YAV055-007", "YAV055", "007", "00", true, ""},
    // Not assignable.
    {"KRV020_005", "KRV020", "999", "00", false, "Trackzuordnung ist nicht möglich für: KRV020"},
    {"QT0001_TK005", "QT0001", "999", "00", false, "Trackzuordnung ist nicht möglich für: QT0001"},
    {"QT0002A-005", "QT0002A", "999", "00", false,
     "Trackzuordnung ist nicht möglich für: QT0002A"},
    // Running-number lookups.
    {"ZUB014_003", "ZUB014", "003", "00", true, ""},
    {"KRV123_004", "KRV123", "004", "00", true, ""},
    {"TUSKV020_TK002", "TUSKV020", "002", "00", true, ""},
    // No row.
    {"XYZ_001_002", "", "000", "00", false, ""},
    {"", "", "000", "00", false, ""},
};

TEST(SfKatalogregelnTest, NamesGiveTheirTrackKeys) {
  for (const DeriveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const TrackDerivation d = DeriveTrack(c.name, BuiltInCatalogRules());
    EXPECT_EQ(d.catalog, c.catalog);
    EXPECT_EQ(TrackKey(d),
              plat::xbase::PadR(c.catalog, 15) + std::string(c.track) + std::string(c.version));
    EXPECT_EQ(d.running_number, c.running_number);
    EXPECT_EQ(d.info, c.info);
  }
}

TEST(SfKatalogregelnTest, NumericValueReadsLeadingDigitsOnly) {
  EXPECT_EQ(NumericValue("  12.5x"), 12.5);
  EXPECT_EQ(NumericValue("012B_x"), 12);
  EXPECT_EQ(NumericValue("-5"), 0);
  EXPECT_EQ(NumericValue(""), 0);
}

TEST(SfKatalogregelnTest, ARuleFileReplacesTheBuiltInRows) {
  std::vector<std::string> lines = {"# Katalogregeln", ""};
  for (const std::string& line : BuiltInCatalogRuleLines()) lines.push_back(line + "\r");
  lines.push_back(R"("A&B Music Library"|exakt|18-21 > 23|nein|V5)");
  lines.push_back(R"("NEU"|egal|4="-": "NEU0"+5-6 > 8; 1-4+6-8 > 10|ja|-)");
  const CatalogRulesLoad load = ParseCatalogRules(lines);
  ASSERT_EQ(load.bad_line, 0) << load.bad_text;
  ASSERT_EQ(load.rules.size(), BuiltInCatalogRules().size() + 2);

  const auto key = [&](const char* name) { return TrackKey(DeriveTrack(name, load.rules)); };
  EXPECT_EQ(key("A&B Music LibraryX123_004.2"), plat::xbase::PadR("X123", 15) + "00402");
  EXPECT_EQ(key("neu-12_TK07"), plat::xbase::PadR("NEU012", 15) + "00700");
  EXPECT_EQ(key("NEU1_234_TK09"), plat::xbase::PadR("NEU1234", 15) + "00900");
  for (const DeriveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key(c.name), TrackKey(DeriveTrack(c.name, BuiltInCatalogRules())));
  }
  // Without the built-in rows their names match nothing.
  const CatalogRulesLoad only = ParseCatalogRules({R"("NEU"|exakt|1-6 > 8|nein|-)"});
  ASSERT_EQ(only.rules.size(), 1u);
  EXPECT_EQ(DeriveTrack("5URB_001_TK05.2_x", only.rules).catalog, "");
}

TEST(SfKatalogregelnTest, ABadLineIsNamedWithItsNumber) {
  constexpr const char* kBad[] = {
      R"(5URB|exakt|"5URB"+6-8 > 10|ja|V1)",          // prefix without quotes
      R"("5URB"|gross|"5URB"+6-8 > 10|ja|V1)",        // unknown case column
      R"("5URB"|exakt|"5URB"+6-8|ja|V1)",             // no track position
      R"("5URB"|exakt|"5URB"+6-8 > 10|vielleicht|V1)",  // TK column
      R"("5URB"|exakt|"5URB"+6-8 > 10|ja|V9)",        // unknown version rule
      R"("5URB"|exakt|"5URB"+8-6 > 10|ja|V1)",        // backwards range
      R"("BEX"|exakt|1-7 > 9; 1-6 > 8|nein|-)",       // two layouts without condition
      R"("BEX"|exakt|8="_": 1-7 > 9|nein|-)",         // no layout without condition
      R"("5URB"|exakt|"5URB"+6-8 > 10|ja)",           // a column missing
      R"("5URB|exakt|1-4 > 5|ja|-)",                  // quote not closed
  };
  for (const char* bad : kBad) {
    SCOPED_TRACE(bad);
    const CatalogRulesLoad load =
        ParseCatalogRules({"# Kopf", BuiltInCatalogRuleLines().front(), bad, "\"X\"|exakt|1-2 > 3|ja|-"});
    EXPECT_EQ(load.bad_line, 3);
    EXPECT_EQ(load.bad_text, bad);
    EXPECT_TRUE(load.rules.empty());
  }
}

}  // namespace
}  // namespace juv::veo
