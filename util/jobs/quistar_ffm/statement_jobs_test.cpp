// The statement-side jobs of Frankfurt: the journal build from TAJOUR and
// VAJOUR and the credit-note check over MFAUF, AUFSTA and AUFSPL, run
// through the job-test driver with golden protocols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "platform/table/table_context.h"
#include "platform/xbase/date_format.h"
#include "util/jobs/quistar_ffm/aufbau_fajour.h"
#include "util/jobs/quistar_ffm/ffm_drive_fixture.h"

namespace juv {
namespace {

plat::Value D(const std::string& text) { return plat::Value(plat::xbase::Ctod(text)); }
plat::Value S(const std::string& text) { return plat::Value(text); }
plat::Value N(double n) { return plat::Value(n); }

class AufbauFajourTest : public FfmDriveTest {
 protected:
  void SetUp() override {
    FfmDriveTest::SetUp();
    for (const char* name : {"FAJOUR", "TAJOUR", "VAJOUR", "RKUND"}) MakeTable(name);
    ASSERT_TRUE(Use("RKUND"));
    Add("RKUND", {{"KONTO", S("5000001")}});
    Add("RKUND", {{"KONTO", S("5000002")}});
    Close("RKUND");
  }

  void Journal(const std::string& name,
               const std::vector<std::tuple<std::string, std::string, double>>& lines) {
    ASSERT_TRUE(Use(name));
    for (const auto& [rgnr, text, betrag] : lines) {
      Add(name, {{"RGNR", S(rgnr)},
                 {"TEXT", S(text)},
                 {"RGDAT", D("15.03.2022")},
                 {"BETRAG", N(betrag)}});
    }
    Close(name);
  }

  std::vector<std::string> Table(const std::string& name, const std::vector<std::string>& fields) {
    EXPECT_TRUE(Use(name, "READONLY"));
    std::vector<std::string> rows = Rows(name, fields);
    Close(name);
    return rows;
  }

  std::vector<std::string> Export() {
    EXPECT_TRUE(JUV_USE("QS_FAJOUR.dbf", "EXPORT", {}, "READONLY", R"(C:\temp\)"));
    std::vector<std::string> rows = Rows("EXPORT", {"QUELLE", "INFO"});
    Close("EXPORT");
    for (std::string& row : rows) row = plat::xbase::Trim(row);
    return rows;
  }

  int Run(const std::string& answers) {
    return Drive("QS_Aufbau_FAJOUR", answers, [] { (void)QS_AUFBAU_FAJOUR(); });
  }
};

TEST_F(AufbauFajourTest, Line1KeyOfTheFirstOrder) {
  EXPECT_EQ(FajourLine1Key("R1", 10), "R1         1");
  EXPECT_EQ(FajourLine1Key("R1        ", 10), "R1         1");
  EXPECT_EQ(FajourLine1Key("0000012345", 10), "0000012345 1");
}

TEST_F(AufbauFajourTest, BuildsOnceAndListsWhatIsThereOnTheSecondRun) {
  Journal("TAJOUR", {{"R1", "5000001 Abrechnung Mai", 100.5},
                     {"R2", "9999999 Konto fehlt", -20},
                     {"R2", "9999999 gleicher Beleg", 7}});
  Journal("VAJOUR", {{"R1", "5000001 schon aus TAJOUR", 3}, {"R3", "5000002 Verlag", 12.25}});

  EXPECT_EQ(Run("10\n27\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "aufbau_fajour_1.golden"));
  EXPECT_EQ(
      Table("FAJOUR",
            {"RGNR", "LFDNR", "ZENR", "RGDAT", "TEXT", "SUMMEBRUT", "ABRQUELLE", "DRUCKKZ"}),
      (std::vector<std::string>{" |R1        |1.00|5000001|20220315|" +
                                    plat::xbase::PadR("5000001 Abrechnung Mai", 60) + "|100.50|X|2",
                                " |R2        |1.00|9999999|20220315|" +
                                    plat::xbase::PadR("9999999 Konto fehlt", 60) + "|-20.00|X|2",
                                " |R3        |1.00|5000002|20220315|" +
                                    plat::xbase::PadR("5000002 Verlag", 60) + "|12.25|X|2"}));
  EXPECT_EQ(Export(), (std::vector<std::string>{" |TAJOUR|Konto unbekannt: 9999999 Konto fehlt",
                                                " |TAJOUR|9999999 gleicher Beleg",
                                                " |VAJOUR|5000001 schon aus TAJOUR"}));

  // Again: nothing appended, every line listed with its own text.
  const std::string journal = TableBytes("FAJOUR");
  EXPECT_EQ(Run("10\n27\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "aufbau_fajour_2.golden"));
  EXPECT_EQ(TableBytes("FAJOUR"), journal);
  EXPECT_EQ(Export(), (std::vector<std::string>{
                          " |TAJOUR|5000001 Abrechnung Mai", " |TAJOUR|9999999 Konto fehlt",
                          " |TAJOUR|9999999 gleicher Beleg", " |VAJOUR|5000001 schon aus TAJOUR",
                          " |VAJOUR|5000002 Verlag"}));
}

TEST_F(AufbauFajourTest, EmptyJournalsGiveAnEmptyExportTable) {
  EXPECT_EQ(Run("10\n27\n"), kJobTestDone);
  EXPECT_NE(
      protocol_.find("LINE gelesen:       0\nLINE Fehler:       0\nLINE geschrieben:       0"),
      std::string::npos)
      << protocol_;
  EXPECT_TRUE(Export().empty());
}

TEST_F(AufbauFajourTest, NoOpensNothing) {
  const std::string journal = TableBytes("FAJOUR");
  EXPECT_EQ(Run("27\n"), kJobTestDeclined);
  EXPECT_EQ(TableBytes("FAJOUR"), journal);
  EXPECT_FALSE(Exists("C/temp/QS_FAJOUR.dbf") || Exists("C/Temp/QS_FAJOUR.dbf"));
}

}  // namespace
}  // namespace juv
