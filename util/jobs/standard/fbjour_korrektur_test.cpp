#include "util/jobs/standard/fbjour_korrektur.h"

#include <filesystem>
#include <string>
#include <vector>

#include "util/jobs/standard/standard_golden.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

class FbjourKorrekturTest : public StandardJobsTest {
 protected:
  void SetUp() override {
    StandardJobsTest::SetUp();
    JobTableTest::MakeTable("FBJOUR");
    JobTableTest::MakeTable("AUFSTA");
    // Invoices {invoice, order, running number, gross, received, code}.
    ASSERT_TRUE(JobTableTest::Use("FBJOUR"));
    for (const auto& r : std::vector<std::vector<std::string>>{
             {"0000001", "N0000001", "1", "0.30", "0", "1"},   // 0.10 + 0.20: paid
             {"0000001", "N0000001", "2", "0.30", "0", "1"},   // not the first row
             {"0000002", "N0000002", "1", "100", "100", "3"},  // paid already
             {"0000003", "N0000003", "1", "50", "0", "1"},     // 20 of 50: open
             {"0000004", "N0000004", "1", "0", "0", ""},       // no statistics, 0.00
             {"0000005", "N0000005", "1", "40", "40", "2"},    // only the code changes
             {"0000006", "N0000006", "1", "10", "0", "31"},    // "31" counts as "3"
             {"0000007", "A0000007", "1", "10", "0", "1"}}) {  // no N-order
      Add("FBJOUR", {{"RGNR", r[0]}, {"QAUFTRAG", r[1]}, {"DRUCKKZ", r[5]}});
      plat::table::WorkArea& area = Area("FBJOUR");
      ASSERT_TRUE(area.Put("RGDAT", plat::Value(plat::Date::FromYmd(2026, 11, 2))).ok());
      ASSERT_TRUE(area.Put("LFDNR", plat::Value(std::stod(r[2]))).ok());
      ASSERT_TRUE(area.Put("SUMMEBRUT", plat::Value(std::stod(r[3]))).ok());
      ASSERT_TRUE(area.Put("DMEING", plat::Value(std::stod(r[4]))).ok());
      ASSERT_TRUE(area.Commit().ok());
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("FBJOUR").ok());
    ASSERT_TRUE(JobTableTest::Use("AUFSTA"));
    for (const auto& [order, amount] :
         std::vector<std::pair<std::string, double>>{{"N0000001", 0.10},
                                                     {"N0000001", 0.20},
                                                     {"N0000003", 20},
                                                     {"N0000005", 40},
                                                     {"N0000006", 10}}) {
      Add("AUFSTA", {{"QHAUPTAUF", order}, {"AUFART", "R"}});
      ASSERT_TRUE(Area("AUFSTA").Put("DMEING", plat::Value(amount)).ok());
      ASSERT_TRUE(Area("AUFSTA").Commit().ok());
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("AUFSTA").ok());
  }

  std::vector<std::string> Journal() {
    EXPECT_TRUE(JobTableTest::Use("FBJOUR", "READONLY"));
    std::vector<std::string> rows =
        StoredRows(Area("FBJOUR"), 1, {"RGNR", "LFDNR", "SUMMEBRUT", "DMEING", "DRUCKKZ"});
    (void)plat::table::CurrentTableContext().Close("FBJOUR");
    return rows;
  }

  // The export table's rows, fields joined by "|", one line each.
  std::string Export() const { return ExportRows(root_, "ZM_FBJOUR_Korrektur.dbf"); }
};

TEST_F(FbjourKorrekturTest, TestRunExportsWhatTheRealRunChangesAndChangesNothing) {
  const std::string before = TableBytes("FBJOUR");
  std::string protocol;
  EXPECT_EQ(
      DriveStandardJob(
          root_, "ZM_FBJOUR_Korrektur", "13\n27\n", [] { (void)ZM_FBJOUR_KORREKTUR(); }, protocol),
      kJobTestDone);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("FBJOUR"), before);
  const std::string exported = Export();
  EXPECT_EQ(exported, StandardGoldenOf(exported, "fbjour_korrektur_export.golden"));
  EXPECT_EQ(protocol, ProtocolGoldenOf(protocol, "fbjour_korrektur_test.protocol"));
}

TEST_F(FbjourKorrekturTest, RealRunMarksPaidInvoicesAndASecondRunFindsNothing) {
  responder_.AnswerKey(10);  // ~Start
  responder_.AnswerKey(27);
  EXPECT_EQ(ZM_FBJOUR_KORREKTUR(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"EXCEL-Protokoll öffnen?", "Geprüft:       7",
                                                     "Updates:       4", "Fehler:       1",
                                                     R"(Datei: C:\temp\ZM_FBJOUR_Korrektur.dbf)"}));
  EXPECT_EQ(
      Journal(),
      (std::vector<std::string>{
          "0000001| 1|        0.30|        0.30|3  ", "0000001| 2|        0.30|        0.00|1  ",
          "0000002| 1|      100.00|      100.00|3  ", "0000003| 1|       50.00|        0.00|1  ",
          "0000004| 1|        0.00|        0.00|3  ", "0000005| 1|       40.00|       40.00|3  ",
          "0000006| 1|       10.00|       10.00|3  ", "0000007| 1|       10.00|        0.00|1  "}));
  // The export shows the values found, as in the test run.
  EXPECT_EQ(Export(), StandardGolden("fbjour_korrektur_export.golden"));

  const std::string after = TableBytes("FBJOUR");
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(ZM_FBJOUR_KORREKTUR(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung()[2], "Updates:       0");
  EXPECT_EQ(LastMeldung()[3], "Fehler:       1");
  EXPECT_EQ(TableBytes("FBJOUR"), after);
}

TEST_F(FbjourKorrekturTest, LockedInvoiceIsLeftWithItsRow) {
  // Another workstation holds the first invoice.
  ASSERT_TRUE(JobTableTest::Use("FBJOUR", "SHARED", "HOLD"));
  ASSERT_TRUE(Area("HOLD").Goto(1).ok());
  ASSERT_TRUE(*Area("HOLD").LockRecord());
  responder_.AnswerKey(10);  // ~Start
  responder_.AnswerKey(13);  // the lock conflict
  responder_.AnswerKey(27);
  EXPECT_EQ(ZM_FBJOUR_KORREKTUR(), JobOutcome::kDoneReal);
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("HOLD").ok());
  const std::vector<std::string> firsts = FirstLines();
  EXPECT_EQ(firsts[1], "Konflikt SatzSperre Rechnung/Auftrag: 0000001/N0000001");
  EXPECT_EQ(LastMeldung()[2], "Updates:       3");
  const std::string exported = Export();
  EXPECT_EQ(exported.substr(0, exported.find("0000003")),
            "0000001|20261102|N0000001|        0.30|1|        0.00|        0.30|BEZAHLT\r\n"
            "0000001|20261102|N0000001|        0.30|1|        0.00|        0.30|"
            "Ignoriert (Satzsperre)\r\n");
  EXPECT_EQ(Journal().front(), "0000001| 1|        0.30|        0.00|1  ");
}

TEST_F(FbjourKorrekturTest, AbortAtThePromptOpensNothing) {
  Put("C/Temp/ZM_FBJOUR_Korrektur.dbf", "old");
  responder_.AnswerKey(27);
  EXPECT_EQ(ZM_FBJOUR_KORREKTUR(), JobOutcome::kDeclined);
  EXPECT_EQ(Get("C/Temp/ZM_FBJOUR_Korrektur.dbf"), "old");
  EXPECT_EQ(plat::table::CurrentTableContext().Find("FBJOUR"), nullptr);
}

}  // namespace
}  // namespace juv
