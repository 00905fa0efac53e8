#include "util/globalchange/income_type_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/globalchange/income_type_test_fixture.h"

namespace juv {
namespace {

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

// A failed write must not end as "Ende der Verarbeitung.", and a table
// pass that stopped must not rename the code rows.
TEST_F(IncomeTypeChangeTest, AFailedWriteStopsTheRunAndKeepsTheOldCode) {
  for (int n : {1, 20, 40}) {  // in AUFSPL, GEMAIN and SBMTR1
    SCOPED_TRACE(n);
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerKey(kKeyReturn);  // the write error
    KzResult result;
    {
      FailingWrites failing(n);
      result = Kz_AendernExklusiv("XT3", "XT9");
    }
    EXPECT_FALSE(result.ran);
    const std::vector<TestResponder::Shown> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    ASSERT_EQ(boxes.back().lines.size(), 3u);
    EXPECT_EQ(boxes.back().lines[0].rfind("Fehler beim Schreiben ( ", 0), 0u);
    EXPECT_EQ(boxes.back().lines[2], "Abbruch!");
    const std::vector<std::string> lines = MeldungLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Ende der Verarbeitung."), lines.end());
    EXPECT_EQ(Column(kStexte, "KZ")[1], "XT3");
    EXPECT_EQ(Column(kStexte, "BEZ")[4], "EIN=XT3;EIN=VGM;EIN=XT3");
    EXPECT_NE(ProtocolBody().back().find(": Fehler beim Schreiben - Abbruch!"), std::string::npos);
  }
  // What is left is renamed by a second run.
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  ASSERT_TRUE(Kz_AendernExklusiv("XT3", "XT9").ran);
  EXPECT_EQ(Column(TablePath("SBMTR1").c_str(), "ABRART"),
            (std::vector<std::string>{"XT9", "LAD", "XT9", "XT4"}));
  EXPECT_EQ(Column(kStexte, "KZ")[1], "XT9");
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
