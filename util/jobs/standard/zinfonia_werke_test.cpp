// The Zinfonia work list on a fixture of works: offered, offered again,
// blocked, without rental material, withdrawn by number, passed over; the
// test run writes the real run's report and leaves SMAT01 as it is.
#include "util/jobs/standard/zinfonia_werke.h"

#include <algorithm>

#include "util/jobs/standard/vgm_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

constexpr char kZinfoniaWerkeReport[] = "C/Temp/BREL_Zinfonia_Werke.txt";

Record Werk(const std::string& werknr, const std::string& state, const std::string& sperrkz = "",
            const std::string& titel = "Titel") {
  return {{"WERKNR", werknr},
          {"VERLAG", "ZQ"},
          {"KOMPONIST", "  Muster, Max "},
          {"TITEL1", titel},
          {"TITEL2", " zwei"},
          {"BESETZ", "Orch."},
          {"SPERRKZ", sperrkz},
          {"ABRHINWEIS", " Hinweis "},
          {"ZINF_STATE", state}};
}

class ZinfoniaWerkeTest : public VgmJobsTest {
 protected:
  void SetUp() override {
    VgmJobsTest::SetUp();
    MakeTables({"SMAT01", "SMAT02", "RBET"});
    Fill("SMAT01",
         {Werk("1000001", " ", "", "Größe"), Werk("1000002", "1"), Werk("1000003", "1", "1"),
          Werk("1000004", "1"), Werk("3200001", "1"), Werk("3500001", "0"), Werk("0000000", "1"),
          Werk("9999999", "0"), Werk("3600001", "0")});
    Fill("SMAT02", {{{"MATNR", "M1"}, {"WERKNR", "1000001"}},
                    {{"MATNR", "M2"}, {"WERKNR", "1000002"}},
                    {{"MATNR", "M3"}, {"WERKNR", "1000003"}},
                    {{"MATNR", "M4"}, {"WERKNR", "3200001"}},
                    {{"MATNR", "M5"}, {"WERKNR", "3600001"}},
                    {{"MATNR", "M6"}, {"WERKNR", "3600001"}}});
  }

  std::vector<std::string> States() { return TableRows("SMAT01", 1, {"WERKNR", "ZINF_STATE"}); }
};

TEST_F(ZinfoniaWerkeTest, TestRunReportsWhatTheRealRunDoes) {
  const std::string smat01 = TableBytes("SMAT01");
  ASSERT_EQ(Drive("ZQ_WERKE_ZINFONIA", "13\n13\n", [] { (void)ZQ_WERKE_ZINFONIA(); }), kJobTestDone)
      << protocol_;
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "zinfonia_werke_test.protocol", false));
  EXPECT_EQ(TableBytes("SMAT01"), smat01);
  const std::string report = Get(kZinfoniaWerkeReport);
  EXPECT_EQ(report, GoldenOf(report, "zinfonia_werke.golden", true));

  ASSERT_EQ(Drive("ZQ_WERKE_ZINFONIA", "10\n13\n", [] { (void)ZQ_WERKE_ZINFONIA(); }), kJobTestDone)
      << protocol_;
  EXPECT_NE(
      protocol_.find(plat::text::Cp1252ToUtf8("LINE gelesen:       9\nLINE geschrieben:       3\n"
                                              "LINE gelöscht:       2\n")),
      std::string::npos)
      << protocol_;
  EXPECT_EQ(Get(kZinfoniaWerkeReport), report);
  EXPECT_EQ(States(), (std::vector<std::string>{"0000000|0", "1000001|1", "1000002|1", "1000003|1",
                                                "1000004|1", "3200001|0", "3500001|0", "3600001|1",
                                                "9999999|0"}));

  // Withdrawn works are listed once; the offered ones every time.
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(ZQ_WERKE_ZINFONIA(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       9",
                                                     "geschrieben:       3", "gelöscht:       0"}));
  EXPECT_EQ(Get(kZinfoniaWerkeReport).find("GELÖSCHT"), std::string::npos);
}

TEST_F(ZinfoniaWerkeTest, ALockedWorkKeepsItsStateWhenTheUserGivesUp) {
  // Another work area holds the lock of work 3200001 (record 5).
  ASSERT_TRUE(Use("SMAT01", "SHARED", "OTHER"));
  plat::table::WorkArea& other = *plat::table::CurrentTableContext().Find("OTHER");
  ASSERT_TRUE(other.Goto(5).ok());
  ASSERT_TRUE(other.LockRecord().value_or(false));
  // The test run takes no lock and asks nothing.
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(ZQ_WERKE_ZINFONIA(), JobOutcome::kDoneTest);
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);  // give up the locked work
  responder_.AnswerKey(13);
  EXPECT_EQ(ZQ_WERKE_ZINFONIA(), JobOutcome::kDoneReal);
  (void)plat::table::CurrentTableContext().Close("OTHER");
  const std::vector<std::string> firsts = FirstLines();
  EXPECT_EQ(std::count(firsts.begin(), firsts.end(), "Konflikt SatzSperreWerk: 3200001"), 1);
  const std::vector<std::string> states = States();
  EXPECT_EQ(states.at(5), "3200001|1");  // in work-number order
  EXPECT_EQ(states.at(0), "0000000|0");
}

TEST_F(ZinfoniaWerkeTest, WorkNumberRule) {
  struct Case {
    const char* werknr;
    bool offered;
  };
  constexpr Case kCases[] = {{"0000000", false}, {"9999999", false}, {"3200000", false},
                             {"3399999", false}, {"3412345", false}, {"3500001", false},
                             {"3100001", true},  {"3600001", true},  {"0000001", true},
                             {"2300000", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.werknr);
    EXPECT_EQ(ZinfoniaWerknummer(c.werknr), c.offered);
  }
}

TEST_F(ZinfoniaWerkeTest, NoAtThePromptWritesNothing) {
  const std::string smat01 = TableBytes("SMAT01");
  responder_.AnswerKey(27);
  EXPECT_EQ(ZQ_WERKE_ZINFONIA(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("SMAT01"), smat01);
  EXPECT_FALSE(Exists(kZinfoniaWerkeReport));
}

}  // namespace
}  // namespace juv
