#include <gtest/gtest.h>

#include "framework/access/parameter_files.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/report/recording_engine.h"
#include "platform/report/report_codes.h"

namespace juv {
namespace {

using plat::report::kLlNumeric;
using plat::report::kLlRtf;
using plat::report::kLlText;
using plat::report::RecordingEngine;

// The charset for one test; the process-wide setting comes back afterwards.
class CharsetScope {
 public:
  explicit CharsetScope(bool ansi) : saved_(GetCharsetSettings()) {
    SetCharsetSettings({.lCharset_ANSI = ansi});
  }
  ~CharsetScope() { SetCharsetSettings(saved_); }

 private:
  CharsetSettings saved_;
};

class ReportVariablesTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    LL_JUV_ALLVER_MODULEINIT();
    plat::os::SetTestClock({.date = plat::Date::FromYmd(2026, 12, 16), .hour = 9});
  }
  void TearDown() override {
    plat::os::ClearTestClock();
    LL_JUV_ALLVER_MODULEEXIT();
    TableAccessTest::TearDown();
  }

  void OpenCodeList() {
    MakeTable(kStexte,
              {{"ART", 'C', 3, 0}, {"KZ", 'C', 3, 0}, {"BEZ", 'C', 30, 0}, {"BEZ2", 'C', 40, 0}},
              {{"PMT", "ZID", " Zora Idodo ", ""},
               {"VL ", "NRD", "Nord  ", " Musikverlag Nord GmbH "}});
    MakeNtx(kStexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  }

  std::vector<std::string> Names(const std::vector<plat::report::DefinedValue>& values) {
    std::vector<std::string> names;
    for (const auto& v : values) names.push_back(v.name);
    return names;
  }

  static constexpr const char* kStexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";
  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  CharsetScope charset_{true};
  DruckStandard job_;
};

TEST_F(ReportVariablesTest, XDefDataPreparesOnlyTextValues) {
  struct Case {
    const char* name;
    bool ansi_tables;
    long type;
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {"soft break in text", true, kLlText, "Zeile 1\x8D\nZeile 2", "Zeile 1 Zeile 2"},
      {"two soft breaks", true, kLlText, "a\x8D\nb\x8D\nc", "a b c"},
      {"hard break stays", true, kLlText, "a\r\nb", "a\r\nb"},
      {"numeric untouched", true, kLlNumeric, "1\x8D\n2", "1\x8D\n2"},
      {"rtf untouched", true, kLlRtf, "{\\rtf1 a\x8D\nb}", "{\\rtf1 a\x8D\nb}"},
      {"OEM umlaut to 1252", false, kLlText, "M\x81ller \x84", "M\xFCller \xE4"},
      {"ANSI tables as stored", true, kLlText, "M\xFCller", "M\xFCller"},
      {"OEM numeric untouched", false, kLlNumeric, "\x81", "\x81"},
      {"OEM rtf untouched", false, kLlRtf, "\x81", "\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharsetScope charset(c.ansi_tables);
    for (bool field : {false, true}) {
      job_.XDefData(field, 7, "Wert", c.content, c.type, false);
      const RecordingEngine::Call& call = engine_.calls().back();
      EXPECT_EQ(call.operation, field ? "LlDefineFieldExt" : "LlDefineVariableExt");
      EXPECT_EQ(call.args, (std::vector<std::string>{"7", "Wert", c.expected,
                                                     std::to_string(c.type), "0"}));
    }
  }
}

TEST_F(ReportVariablesTest, StandardVariablesInTheirOrder) {
  OpenCodeList();
  oMainWindow().User_ID = "ZID";
  oMainWindow().PORT_ID = "WS07";
  oMainWindow().cEigenes_Verlagskuerzel = "NRD";
  oMainWindow().cStd_UStId = " DE123456789 ";
  PublicVars().PRN = "JUV_UPD ";
  PublicVars().aParameter.push_back({"FIRMA", plat::Value(" Tonvera Musik ")});
  job_.lDruck_Briefkopf = true;
  job_.nDrStd_Kopie_Nr = 2;
  job_.Define_Var_Feld_Standard(5, false, false);
  EXPECT_EQ(Names(engine_.variables()),
            (std::vector<std::string>{
                "StandardPfad_Briefkopf", "Firma_Name", "Programm_Name", "Tagesdatum", "PORT_ID",
                "Druck_Briefkopf_JN", "Mitarbeiter_ID", "Mitarbeiter_Name",
                "StandardFirmenBriefkopf", "StandardFirmenLogo", "StandardAbsenderZeile_Aufkleber",
                "StandardEigeneUStId", "SEPA_Glaebiger_ID", "StandardEigenesVerlagskennzeichen",
                "StandardEigenerVerlagsname_Kurz", "StandardEigenerVerlagsname_Lang",
                "StdDruck_Kopie_Nr", "_RTF_Seitenumbruch_Bedingt", "ZUGFeRD_Extended_JN"}));
  const std::pair<const char*, const char*> contents[] = {
      {"StandardPfad_Briefkopf", R"(F:\Allgem\Briefkopf\)"},
      {"Firma_Name", "Tonvera Musik"},
      {"Programm_Name", "JUV_UPD"},
      {"Tagesdatum", "16.12.2026"},
      {"PORT_ID", "WS07"},
      {"Druck_Briefkopf_JN", "J"},
      {"Mitarbeiter_Name", "Zora Idodo"},
      {"StandardFirmenLogo", ""},
      {"StandardEigeneUStId", "DE123456789"},
      {"StandardEigenesVerlagskennzeichen", "NRD"},
      {"StandardEigenerVerlagsname_Kurz", "Nord"},
      {"StandardEigenerVerlagsname_Lang", "Musikverlag Nord GmbH"},
      {"StdDruck_Kopie_Nr", "2"},
      {"_RTF_Seitenumbruch_Bedingt", "{\\rtf1{\\page { }}}"},
      {"ZUGFeRD_Extended_JN", "N"},
  };
  for (const auto& [name, content] : contents) {
    SCOPED_TRACE(name);
    ASSERT_NE(engine_.Variable(name), nullptr);
    EXPECT_EQ(engine_.Variable(name)->content, content);
  }
  EXPECT_EQ(engine_.Variable("StdDruck_Kopie_Nr")->type, kLlNumeric);
  EXPECT_EQ(engine_.Variable("_RTF_Seitenumbruch_Bedingt")->type, kLlRtf);
  EXPECT_EQ(engine_.Variable("Tagesdatum")->type, kLlText);
}

TEST_F(ReportVariablesTest, CarDealerGetsFirmNames) {
  struct Case {
    const char* customer;  // nullptr: member missing
    const char* code;
    const char* code_name;
    const char* short_name_var;
    const char* short_name;
  };
  const Case cases[] = {
      {"TOBRAK_AUTOMOBILE_2", "XYZ", "StandardEigenesFirmenkennzeichen",
       "StandardEigenerFirmenname_Kurz", "Firmenkennzeichen >XYZ< unbekannt!"},
      {"TOBRAK_AUTOMOBILE", "NRD", "StandardEigenesFirmenkennzeichen",
       "StandardEigenerFirmenname_Kurz", "Nord"},
      {"TONVERA_UXA", "XYZ", "StandardEigenesVerlagskennzeichen",
       "StandardEigenerVerlagsname_Kurz", "Verlagskennzeichen >XYZ< unbekannt!"},
      {nullptr, nullptr, "StandardEigenesVerlagskennzeichen", "StandardEigenerVerlagsname_Kurz",
       ""},
  };
  OpenCodeList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer ? c.customer : "(none)");
    if (c.customer) {
      oMainWindow().cJUV_Kunde = c.customer;
    } else {
      oMainWindow().cJUV_Kunde.reset();
    }
    if (c.code) {
      oMainWindow().cEigenes_Verlagskuerzel = c.code;
    } else {
      oMainWindow().cEigenes_Verlagskuerzel.reset();
    }
    (void)LlDefineVariableStart(1);
    job_.Define_Var_Feld_Standard(1, false, false);
    EXPECT_EQ(engine_.variables().size(), 19u);
    ASSERT_NE(engine_.Variable(c.code_name), nullptr);
    EXPECT_EQ(engine_.Variable(c.code_name)->content, c.code ? c.code : "");
    EXPECT_EQ(engine_.Variable(c.short_name_var)->content, c.short_name);
    const bool dealer = c.customer && std::string(c.customer).starts_with("TOBRAK");
    EXPECT_EQ(engine_.Variable("StandardEigenerVerlagsname_Kurz") != nullptr, !dealer);
  }
}

TEST_F(ReportVariablesTest, FallbacksForMissingValues) {
  oMainWindow().User_ID = "QQ ";
  PublicVars().Tonvera = "F:";
  struct Case {
    const char* name;
    plat::Value briefkopf;
    plat::Value kopie;
    const char* briefkopf_jn;
    const char* kopie_nr;
  };
  const Case cases[] = {
      {"nil", plat::Value(), plat::Value(), "N", "0"},
      {"text values", plat::Value("J"), plat::Value("2"), "N", "0"},
      {"false and 12", plat::Value(false), plat::Value(12), "N", "12"},
      {"true and 1", plat::Value(true), plat::Value(1), "J", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job_.lDruck_Briefkopf = c.briefkopf;
    job_.nDrStd_Kopie_Nr = c.kopie;
    job_.Define_Var_Feld_Standard(1, false, true);  // as fields this time
    EXPECT_TRUE(engine_.variables().empty());
    EXPECT_EQ(engine_.fields().size(), 19u);
    EXPECT_EQ(engine_.Field("Druck_Briefkopf_JN")->content, c.briefkopf_jn);
    EXPECT_EQ(engine_.Field("StdDruck_Kopie_Nr")->content, c.kopie_nr);
    EXPECT_EQ(engine_.Field("StandardPfad_Briefkopf")->content, R"(F:\Allgem\Briefkopf\)");
    EXPECT_EQ(engine_.Field("Mitarbeiter_Name")->content, "QQ <- unbekannter Mitarbeiter");
    EXPECT_EQ(engine_.Field("Firma_Name")->content, "");
    EXPECT_EQ(engine_.Field("StandardEigenesVerlagskennzeichen")->content, "");
  }
}

}  // namespace
}  // namespace juv
