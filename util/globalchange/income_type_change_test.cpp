#include "util/globalchange/income_type_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/globalchange/globalchange_test_fixture.h"

namespace juv {
namespace {

class IncomeTypeChangeTest : public GlobalChangeTest {
 protected:
  static constexpr const char* kStexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";

  static std::string TablePath(std::string_view table) {
    return std::string(R"(F:\ALLGEM\DATEN\)") + std::string(table) + ".DBF";
  }

  void SetUp() override {
    GlobalChangeTest::SetUp();
    std::vector<TableRegistryRow> registry = {{"STEXTE", 1, kAllgem}};
    for (const KzTable& t : KzTables()) {
      registry.push_back({std::string(t.table), 1, kAllgem});
      const std::string path = TablePath(t.table);
      const std::string ntx = std::string(kAllgem) + std::string(t.table) + "K1.NTX";
      if (t.table == "RBET01") {
        MakeTable(path,
                  {{"WERKNR", 'C', 7},
                   {"ART", 'C', 1},
                   {"BETNR", 'C', 7},
                   {"ZENR", 'C', 7},
                   {"EINART", 'C', 3},
                   {"ANTEIL", 'N', 6, 2}},
                  {{"0000001", "K", "5000018", "5000018", "XT3", 50.0},
                   {"0000001", "K", "5000018", "5000018", "VGM", 50.0},
                   {"0000002", "K", "5000018", "5000018", "XT3", 25.0}});
        MakeNtx(path, ntx, "WERKNR+ART+BETNR+ZENR+EINART");
      } else {
        MakeTable(path, {{"ID", 'C', 4}, {"ABRART", 'C', 3}},
                  {{"0001", "XT3"}, {"0002", "LAD"}, {"0003", "XT3"}, {"0004", "XT4"}});
        MakeNtx(path, ntx, "ABRART");
      }
    }
    SetTableRegistry(registry);
    MakeTable(kStexte, {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
              {{"000", "EIN", "Einnahmearten"},
               {"EIN", "XT3", "Sonderausschüttung"},
               {"EIN", "VGM", "Vervielfältigung"},
               {"EID", "XT3", "Detail"},
               {"EIT", "001", "EIN=XT3;EIN=VGM;EIN=XT3"},
               {"EIT", "002", "EIN=XT3 gelöscht"},
               {"EIT", "003", "XT3 ohne Schlüsselwort"},
               {"GMA", "S01", "", "ABRART=XT3"},
               {"GMA", "X01", "", "ABRART=XT3"},
               {"PAR", "CR1", "", "INL=XT3 AUS=XT3"},
               {"PAR", "NR1", "", "ABRART=XT3,ABRART=LAD"},
               {"PAR", "VSA", "", "ABRART=XT3"}});
    MakeNtx(kStexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    DeleteRecord(kStexte, 6);
    DeleteRecord(TablePath("RBET01"), 3);
    DeleteRecord(TablePath("AUFSPL"), 1);
  }

  void DeleteRecord(const std::string& table, plat::table::RecNo recno) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(table);
    options.mode = plat::table::ShareMode::kExclusive;
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(recno).ok());
    ASSERT_TRUE((*area)->Delete().ok());
    ASSERT_TRUE((*area)->Close().ok());
  }

  std::vector<TestResponder::Shown> Boxes() {
    std::vector<TestResponder::Shown> boxes;
    for (const auto& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung) boxes.push_back(s);
    }
    return boxes;
  }

  std::vector<std::string> MeldungLines() {
    std::vector<std::string> lines;
    for (const auto& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung) lines.insert(lines.end(), s.lines.begin(), s.lines.end());
    }
    return lines;
  }
};

TEST_F(IncomeTypeChangeTest, RenamesEveryRecordTextAndCodeRow) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);  // end message
  std::vector<std::string> progress;
  const KzResult result =
      Kz_AendernExklusiv("XT3", "XT9", [&](const std::string& line) { progress.push_back(line); });
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.total, 7 * 2 + 2);
  EXPECT_EQ(result.per_table, (std::vector<long>{2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(Column(TablePath("AUFSPL").c_str(), "ABRART"),
            (std::vector<std::string>{"XT9", "LAD", "XT9", "XT4"}));
  EXPECT_EQ(Column(TablePath("RBET01").c_str(), "EINART"),
            (std::vector<std::string>{"XT9", "VGM", "XT9"}));
  EXPECT_EQ(Column(kStexte, "KZ")[1], "XT9");
  EXPECT_EQ(Column(kStexte, "KZ")[3], "XT9");
  EXPECT_EQ(Column(kStexte, "BEZ")[4], "EIN=XT9;EIN=VGM;EIN=XT9");
  EXPECT_EQ(Column(kStexte, "BEZ")[5], "EIN=XT3 gelöscht");  // deleted row keeps it
  EXPECT_EQ(Column(kStexte, "BEZ")[6], "XT3 ohne Schlüsselwort");
  const std::vector<std::string> bez2 = Column(kStexte, "BEZ2");
  EXPECT_EQ(bez2[7], "ABRART=XT9");
  EXPECT_EQ(bez2[8], "ABRART=XT3");
  EXPECT_EQ(bez2[9], "INL=XT9 AUS=XT9");
  EXPECT_EQ(bez2[10], "ABRART=XT9,ABRART=LAD");
  EXPECT_EQ(bez2[11], "ABRART=XT3");
  EXPECT_EQ(result.texts, 4);
  const std::vector<std::string> lines = MeldungLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "RBET01: 2"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "STEXTE-Texte: 4"), lines.end());
  EXPECT_EQ(lines.back(), "Datensätze geändert: 16");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "Datei: AUFSPL (1 von 8) 25,00%  gelesen/geändert: 1/1");
  EXPECT_EQ(progress.back(), "Datei: SBMTR1 (8 von 8) 100,00%  gelesen/geändert: 4/2");
  const std::vector<std::string> body = ProtocolBody();
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body.back(), "SBMTR1: 2");
  // The tables are closed again.
  EXPECT_EQ(Tables().Find("RBET01"), nullptr);
  EXPECT_EQ(Tables().Find("STEXTE"), nullptr);
}

TEST_F(IncomeTypeChangeTest, RefusedCodesAndOtherAnswersChangeNothing) {
  struct Case {
    const char* alt;
    const char* neu;
    int answer;  // -1: no confirmation is asked
    const char* first_line;
  };
  const Case cases[] = {
      {"XT7", "XT9", -1, "Kennzeichen (alt) ungültig: XT7"},
      {"000", "XT9", -1, "Kennzeichen (alt) ungültig: 000"},
      {"XT3", "XT3", -1, "Kennzeichen (neu) ist bereits angelegt/ungültig: XT3"},
      {"XT3", "   ", -1, "Kennzeichen (neu) ist bereits angelegt/ungültig:    "},
      {"XT3", "000", -1, "Kennzeichen (neu) ist bereits angelegt/ungültig: 000"},
      {"XT3", "XT9", kKeyReturn, "Kennzeichen alt: XT3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alt) + "->" + c.neu);
    responder_.AnswerKey(c.answer == -1 ? kKeyReturn : c.answer);
    const size_t before = Boxes().size();
    EXPECT_FALSE(Kz_AendernExklusiv(c.alt, c.neu).ran);
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back().lines.at(0), c.first_line);
    EXPECT_EQ(Column(TablePath("RBET01").c_str(), "EINART")[0], "XT3");
    EXPECT_EQ(Column(kStexte, "KZ")[1], "XT3");
    EXPECT_FALSE(ProtocolExists());
  }
}

TEST_F(IncomeTypeChangeTest, TableHeldElsewhereStopsBeforeAnything) {
  plat::table::OpenOptions other;
  other.path = plat::os::HostPath(TablePath("GEMAIN"));
  other.mode = plat::table::ShareMode::kShared;
  other.alias = "OTHER_WS";
  ASSERT_TRUE(Tables().Use(other).ok());
  responder_.AnswerKey(kKeyReturn);  // the opening's refusal
  EXPECT_FALSE(Kz_AendernExklusiv("XT3", "XT9").ran);
  EXPECT_EQ(Tables().Find("STEXTE"), nullptr);
  EXPECT_EQ(Column(TablePath("AUFSPL").c_str(), "ABRART")[0], "XT3");
}

}  // namespace
}  // namespace juv
