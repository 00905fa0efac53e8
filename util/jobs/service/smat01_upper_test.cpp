// Upper-casing of work titles and author names, and the name-list split.
#include "util/jobs/service/smat01_upper.h"

#include <algorithm>
#include <filesystem>

#include "framework/access/record_primitives.h"
#include "framework/access/table_registry.h"
#include "util/jobs/service/service_common.h"
#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

TEST(GetNamen, SplitsAtSlashAndStar) {
  struct Case {
    std::string value;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"  Bach / Händel*Telemann ", {"Bach", "Händel", "Telemann"}},
      {"A//B", {"A", "", "B"}},
      {"A*", {"A"}},
      {"   ", {}},
      {"Einer", {"Einer"}},
  };
  for (const Case& c : cases) EXPECT_EQ(GET_NAMEN(c.value), c.items) << c.value;
}

class Smat01UpperTest : public ServiceJobTest {
 protected:
  void MakeFixture() {
    Fill("SMAT01", {{{"WERKNR", plat::Value("1000001")},
                     {"TITEL1", plat::Value("Kleine Nachtmusik")},
                     {"KOMPONIST", plat::Value("Mozart")}},
                    {{"WERKNR", plat::Value("1000002")},
                     {"TITEL1", plat::Value("SCHON GROSS")},
                     {"KOMPONIST", plat::Value("BACH")}},
                    {{"WERKNR", plat::Value("1000003")},
                     {"TITEL1", plat::Value("LIED")},
                     {"TEXTDICHT", plat::Value("Müller")}}});
    Fill("SMATBT", {{{"WERKNR", plat::Value("1000001")}, {"URH_NAME", plat::Value("Schäfer")}},
                    {{"WERKNR", plat::Value("1000002")}, {"URH_NAME", plat::Value("KLEIN")}}});
  }

  std::string Bytes() { return TableBytes("SMAT01") + TableBytes("SMATBT"); }

  const std::vector<std::string> kFields = {"WERKNR", "TITEL1", "KOMPONIST", "TEXTDICHT"};
};

TEST_F(Smat01UpperTest, TwoRealRunsThroughTheDriverTheSecondChangesNothing) {
  MakeFixture();
  std::string after_first;
  for (const std::string run : {"first", "second"}) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Drive("H_SMAT01_Upper", "10\n277\n13\n", [] { (void)H_SMAT01_UPPER(); }),
              kJobTestDone)
        << protocol_;
    ExpectGolden("smat01_upper_" + run + "_protocol.txt", protocol_);
    EXPECT_EQ(Records("SMAT01", kFields),
              (std::vector<std::string>{
                  "1000001|KLEINE NACHTMUSIK                                 |MOZART" +
                      std::string(44, ' ') + "|" + std::string(50, ' '),
                  "1000002|SCHON GROSS" + std::string(39, ' ') + "|BACH" + std::string(46, ' ') +
                      "|" + std::string(50, ' '),
                  "1000003|LIED" + std::string(46, ' ') + "|" + std::string(50, ' ') + "|MÜLLER" +
                      std::string(44, ' ')}));
    EXPECT_EQ(plat::xbase::AllTrim(Records("SMATBT", {"URH_NAME"})[0]), "SCHÄFER");
    if (run == "first") {
      after_first = Bytes();
    } else {
      EXPECT_EQ(Bytes(), after_first) << "the second run writes nothing";
    }
  }
}

TEST_F(Smat01UpperTest, KeepsEveryIndexOfTheInstallationInStep) {
  TableRegistryScope registry;
  MakeFixture();
  // This installation keeps a seventh order on SMAT01, by composer as stored.
  const std::filesystem::path folder = root_ / "F" / Folder("SMAT01");
  {
    plat::table::OpenOptions options;
    options.path = folder / "SMAT01.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    plat::table::IndexCreateOptions index;
    index.file = folder / "SMAT01K7.NTX";
    index.key_expression = "KOMPONIST+WERKNR";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  SetTableRegistry({{"SMAT01", 7, TablePath("SMAT01")}, {"SMATBT", 2, TablePath("SMATBT")}});
  ASSERT_EQ(Drive("H_SMAT01_Upper", "10\n277\n13\n", [] { (void)H_SMAT01_UPPER(); }), kJobTestDone)
      << protocol_;
  ASSERT_TRUE(
      JUV_USE("SMAT01", "SMAT01",
              {"SMAT01K1", "SMAT01K2", "SMAT01K3", "SMAT01K4", "SMAT01K5", "SMAT01K6", "SMAT01K7"},
              "READONLY", TablePath("SMAT01")));
  EXPECT_TRUE(LESEN("SMAT01", 7, plat::Value(std::string("MOZART"))));
  EXPECT_FALSE(LESEN("SMAT01", 7, plat::Value(std::string("Mozart"))));
  Close("SMAT01");
}

TEST(TabellenUpper, FollowsTheTablesCharacterSet) {
  MainWindowConfigScope config;
  const CharsetSettings saved = GetCharsetSettings();
  SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
  EXPECT_EQ(TabellenUpper("m\xFCller stra\xDF"
                          "e"),
            "M\xDCLLER STRA\xDF"
            "E");
  SetCharsetSettings({.lCharset_ANSI = false});
  EXPECT_EQ(TabellenUpper("m\x81ller"), "M\x9ALLER");  // OEM 858 ü and Ü
  SetCharsetSettings(saved);
}

TEST_F(Smat01UpperTest, TableWithoutAFieldIsNotWalked) {
  MakeTable("SMAT01", {"BEARBEITER"});
  ASSERT_TRUE(Use("SMAT01"));
  AddValues("SMAT01", {{"WERKNR", plat::Value("1000001")}, {"KOMPONIST", plat::Value("Mozart")}});
  Close("SMAT01");
  Fill("SMATBT", {{{"WERKNR", plat::Value("1000001")}, {"URH_NAME", plat::Value("Schäfer")}}});
  const std::string before = Bytes();
  responder_.AnswerKey(10);
  Service();
  responder_.AnswerKey(13);
  EXPECT_EQ(H_SMAT01_UPPER(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Feld BEARBEITER fehlt in Tabelle SMAT01!",
                                                     "Keine Änderung - Service anfordern!"}));
  EXPECT_TRUE(Bytes() == before) << "no byte of either table changed";
  EXPECT_TRUE(LightGreen());
}

TEST_F(Smat01UpperTest, TestRunCountsAndChangesNothing) {
  MakeFixture();
  const std::string before = Bytes();
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(H_SMAT01_UPPER(), JobOutcome::kDoneTest);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Sätze gelesen:       5", "SMAT01 geändert:       2",
                                      "SMATBT geändert:       1", "Testlauf: nichts geändert",
                                      "Ende der Verarbeitung"}));
}

TEST_F(Smat01UpperTest, RealRunNeedsTheServiceConfirmation) {
  MakeFixture();
  const std::string before = Bytes();
  responder_.AnswerKey(27);  // "~Nein"
  EXPECT_EQ(H_SMAT01_UPPER(), JobOutcome::kDeclined);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // not the service key
  EXPECT_EQ(H_SMAT01_UPPER(), JobOutcome::kDeclined);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(LastMeldung().back(), "ECHTLAUF!!! (Service-Funktion!)");
  EXPECT_TRUE(LightGreen());
}

TEST_F(Smat01UpperTest, LockedRecordCanBeSkippedAfterTheConflictMessage) {
  MakeFixture();
  // Another work area holds the first work.
  ASSERT_TRUE(Use("SMAT01", "SHARED", std::string("SMAT01_X")));
  plat::table::WorkArea& other = *plat::table::CurrentTableContext().Find("SMAT01_X");
  ASSERT_TRUE(other.GoTop().ok());
  ASSERT_TRUE(other.LockRecord().ok());
  responder_.AnswerKey(10);
  Service();
  responder_.AnswerKey(13);  // try again
  responder_.AnswerKey(27);  // "~Abbruch": skip the work
  responder_.AnswerKey(13);
  EXPECT_EQ(H_SMAT01_UPPER(), JobOutcome::kDoneReal);
  Close("SMAT01_X");
  EXPECT_EQ(Records("SMAT01", {"TITEL1"})[0].substr(0, 17), "Kleine Nachtmusik");
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{
                "Sätze gelesen:       5", "SMAT01 geändert:       1", "SMATBT geändert:       1",
                "Gesperrt, nicht geändert:       1", "Ende der Verarbeitung"}));
  const std::vector<std::string> boxes = Boxes();
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Konflikt SatzSperre(SMAT01)!"), boxes.end());
}

}  // namespace
}  // namespace juv
