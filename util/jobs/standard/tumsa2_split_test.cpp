#include "util/jobs/standard/tumsa2_split.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "util/jobs/standard/standard_golden.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

constexpr char kReport[] = "C/Temp/ZM_TUMSA2_Auftrag_352.txt";

class Tumsa2SplitTest : public StandardJobsTest {
 protected:
  void SetUp() override {
    StandardJobsTest::SetUp();
    SetTableRegistry({{"TUMSA2", 1, R"(F:\ALLGEM\DATEN\)"}});
    InitWindowRegistry(kUtilitiesWindowRegistry);
    ASSERT_TRUE(RegisterWindow("ZM_TUMSA2_Split", {{"TUMSA2 ALIAS TUMSA2", "EXCLUSIVE"}}).ok());
  }

  // Records {carrier, statement, position}; `deleted` marks record numbers
  // (from 1) deleted.
  void Make(const std::vector<std::vector<std::string>>& rows, std::vector<int> deleted = {}) {
    JobTableTest::MakeTable("TUMSA2");
    ASSERT_TRUE(JobTableTest::Use("TUMSA2"));
    int recno = 0;
    for (const std::vector<std::string>& row : rows) {
      Add("TUMSA2", {{"TT_BESTNR", row[0]}, {"ABRECH_NR", row[1]}, {"ABRECH_POS", row[2]}});
      ++recno;
      for (int d : deleted) {
        if (d == recno) {
          ASSERT_TRUE(Area("TUMSA2").Delete().ok());
        }
      }
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("TUMSA2").ok());
  }

  std::vector<std::string> Records() {
    EXPECT_TRUE(JobTableTest::Use("TUMSA2", "READONLY"));
    std::vector<std::string> rows;
    plat::table::WorkArea& area = Area("TUMSA2");
    const uint32_t count = area.RecordCount().value_or(0);
    for (uint32_t r = 1; r <= count; ++r) {
      EXPECT_TRUE(area.Goto(r).ok());
      rows.push_back(area.Get("TT_BESTNR")->AsString() + "|" + area.Get("ABRECH_NR")->AsString() +
                     "|" + area.Get("ABRECH_POS")->AsString());
    }
    (void)plat::table::CurrentTableContext().Close("TUMSA2");
    return rows;
  }

  std::string Bytes() const { return TableBytes("TUMSA2"); }

  void Real() {
    responder_.AnswerKey(13);  // start
    Service();                 // ECHTLAUF
    responder_.AnswerKey(13);  // end message
  }

  WindowRegistryScope windows_;
  TableRegistryScope tables_;
};

// Records 2..7 of a table of 6: one moved, one with a real position, one of
// another statement, a deleted one that is moved as well, one more to move
// and two numbers past the end.
const std::vector<std::vector<std::string>> kRows = {
    {"A00001", "0000352", "*****"}, {"A00002", "0000352", "*****"}, {"A00003", "0000352", "00017"},
    {"A00004", "0000351", "*****"}, {"A00005", "0000352", "*****"}, {"A00006", "0000352", "*****"}};

TEST_F(Tumsa2SplitTest, TestRunReportsTheRealRunsLinesAndChangesNothing) {
  Make(kRows, {5});
  const std::string before = Bytes();
  std::string protocol;
  EXPECT_EQ(
      DriveStandardJob(
          root_, "ZM_TUMSA2_Split", "10\n13\n", [] { (void)ZM_TUMSA2_SPLIT(2, 8); }, protocol),
      kJobTestDone);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneTest);
  EXPECT_EQ(Bytes(), before);
  const std::string report = Get(kReport);
  EXPECT_EQ(report, StandardGoldenOf(report, "tumsa2_split_test.golden"));
  EXPECT_EQ(protocol, ProtocolGoldenOf(protocol, "tumsa2_split_test.protocol"));
}

TEST_F(Tumsa2SplitTest, RealRunNumbersInRecordOrderAndASecondRunMovesNothing) {
  Make(kRows, {5});
  Real();
  EXPECT_EQ(ZM_TUMSA2_SPLIT(2, 8), JobOutcome::kDoneReal);
  EXPECT_EQ(Records(), (std::vector<std::string>{"A00001|0000352|*****", "A00002|0000353|00001",
                                                 "A00003|0000352|00017", "A00004|0000351|*****",
                                                 "A00005|0000353|00002", "A00006|0000353|00003"}));
  const std::string report = Get(kReport);
  EXPECT_EQ(report, StandardGoldenOf(report, "tumsa2_split.golden"));

  // The second run: the replace question, then every record an error.
  const std::string after = Bytes();
  responder_.AnswerKey(13);  // start
  JobTableTest::Service();   // ECHTLAUF (the password was given before)
  responder_.AnswerKey(13);  // replace the report
  responder_.AnswerKey(13);  // end message
  EXPECT_EQ(ZM_TUMSA2_SPLIT(2, 8), JobOutcome::kDoneReal);
  EXPECT_EQ(Bytes(), after);
  const std::string second = Get(kReport);
  EXPECT_EQ(second, StandardGoldenOf(second, "tumsa2_split_second.golden"));
}

TEST_F(Tumsa2SplitTest, RealRunThroughTheDriverNeedsTheServicePassword) {
  Make(kRows, {5});
  SetEnv("JUV_TEST_SERVICE_PASSWORD", "geheim");
  std::string protocol;
  EXPECT_EQ(
      DriveStandardJob(
          root_, "ZM_TUMSA2_Split", "13\n277\n13\n", [] { (void)ZM_TUMSA2_SPLIT(2, 8); }, protocol),
      kJobTestDone);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);
  EXPECT_EQ(protocol, ProtocolGoldenOf(protocol, "tumsa2_split.protocol"));
  EXPECT_EQ(Get(kReport), StandardGolden("tumsa2_split.golden"));
}

TEST_F(Tumsa2SplitTest, CommitsAfter999AndShowsTheNextPosition) {
  std::vector<std::vector<std::string>> rows(1001, {"B", "0000352", "*****"});
  Make(rows);
  Real();
  EXPECT_EQ(ZM_TUMSA2_SPLIT(1, 1001), JobOutcome::kDoneReal);
  std::vector<std::string> lights;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kBusyLight && shown.key == 1 && !shown.lines.empty())
      lights.push_back(shown.lines.front());
  }
  EXPECT_NE(std::find(lights.begin(), lights.end(), "    1.000"), lights.end());
  const std::vector<std::string> records = Records();
  EXPECT_EQ(records[0], "B     |0000353|00001");
  EXPECT_EQ(records[999], "B     |0000353|01000");
  EXPECT_EQ(records[1000], "B     |0000353|01001");
}

TEST_F(Tumsa2SplitTest, RefusedWriteStopsTheRunAndSaysWhere) {
  Make(kRows);
  responder_.AnswerKey(13);  // start
  Service();                 // ECHTLAUF
  responder_.AnswerKey(13);  // the write failure
  responder_.AnswerKey(13);  // end message
  plat::table::TableFile::FailNthWrite(1);
  EXPECT_EQ(ZM_TUMSA2_SPLIT(2, 8), JobOutcome::kFailed);
  plat::table::TableFile::FailNthWrite(0);
  const std::vector<std::string> firsts = FirstLines();
  EXPECT_NE(std::find(firsts.begin(), firsts.end(), "Fehler beim Schreiben in TUMSA2!"),
            firsts.end());
  EXPECT_NE(Get(kReport).find("*** ABBRUCH *** Schreibfehler bei Satznummer:         3"),
            std::string::npos)
      << Get(kReport);
}

TEST_F(Tumsa2SplitTest, RealRunWithoutTheServiceAnswerChangesNothing) {
  Make(kRows);
  const std::string before = Bytes();
  responder_.AnswerKey(13);  // start
  responder_.AnswerKey(0);   // ECHTLAUF closed
  EXPECT_EQ(ZM_TUMSA2_SPLIT(2, 8), JobOutcome::kDeclined);
  responder_.AnswerKey(0);  // Esc at the prompt of the menu's range
  EXPECT_EQ(ZM_TUMSA2_SPLIT(), JobOutcome::kDeclined);
  EXPECT_EQ(LastMeldung()[1], "Satznummern: 3.557.667 bis 3.619.215");
  EXPECT_EQ(Bytes(), before);
  EXPECT_FALSE(Exists(kReport));
}

TEST_F(Tumsa2SplitTest, TableNotOpenedEndsBeforeTheReport) {
  Make(kRows);
  std::filesystem::remove(root_ / "F" / "ALLGEM" / "DATEN" / "TUMSA2.DBF");
  responder_.AnswerKey(13);  // start
  Service();                 // ECHTLAUF
  responder_.AnswerKey(13);  // the table's own open message
  responder_.AnswerKey(13);  // the window's open message
  EXPECT_EQ(ZM_TUMSA2_SPLIT(2, 8), JobOutcome::kFailed);
  EXPECT_FALSE(Exists(kReport));
  EXPECT_EQ(LastMeldung().front(), "Das Öffnen der Dateien für das Fenster 'ZM_TUMSA2_SPLIT'");
}

}  // namespace
}  // namespace juv
