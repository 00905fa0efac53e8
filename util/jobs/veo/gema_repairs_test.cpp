// The GEMA repairs on one SMATGM fixture: a registration three times, "000"
// with and without "001", a blank version before a "000" of the same number
// (the row that moves in order 1), a missing work. Duplicate deletion first,
// then the version correction, as the menu numbers them; test runs, real
// runs behind the service key, a run without it, a write failing halfway.
#include <string>
#include <vector>

#include "util/batch/job_outcome.h"
#include "util/jobs/veo/del_gema_dubletten.h"
#include "util/jobs/veo/del_gema_fassung_000.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

Record GemaRepairsGm(const std::string& werk, const std::string& gema, const std::string& fassung,
                     const std::string& info = "") {
  return {{"WERKNR", werk}, {"GEMANR", gema}, {"FASSUNG_NR", fassung}, {"INFO", info}};
}

class GemaRepairsTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("SMATGM");
    MakeTable("SMAT01");
    Fill("SMATGM", {GemaRepairsGm("0000001", "0000000111", "001"),
                    GemaRepairsGm("0000001", "0000000111", "001"),
                    GemaRepairsGm("0000001", "0000000111", "001"),
                    GemaRepairsGm("0000001", "0000000222", "000", "Eintrag via Trackimport"),
                    GemaRepairsGm("0000001", "0000000222", "001"),
                    GemaRepairsGm("0000002", "0000000333", "   "),
                    GemaRepairsGm("0000002", "0000000333", "000"),
                    GemaRepairsGm("0000003", "0000000444", "000"),
                    GemaRepairsGm("0000004", "0000000555", "000")});
    Fill("SMAT01", {{{"WERKNR", "0000001"}, {"GEMANR", "0000000222"}, {"FASSUNG_NR", "   "}},
                    {{"WERKNR", "0000002"}, {"GEMANR", "0000000999"}, {"FASSUNG_NR", "000"}},
                    {{"WERKNR", "0000004"}, {"GEMANR", "0000000555"}, {"FASSUNG_NR", "000"}}});
  }

  std::vector<std::string> Registrations() {
    return Rows("SMATGM", 1, {"WERKNR", "GEMANR", "FASSUNG_NR"});
  }
  std::vector<std::string> Works() { return Rows("SMAT01", 1, {"WERKNR", "GEMANR", "FASSUNG_NR"}); }

  // The real run: "~Ja", then the service key at "ECHTLAUF!!!".
  void Echtlauf() {
    responder_.AnswerKey(10);
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerKey(0);  // end message
  }
};

TEST_F(GemaRepairsTest, DuplicatesTestRunChangesNothingAndReportsWhatWouldGo) {
  const std::string before = TableBytes("SMATGM");
  responder_.AnswerKey(13);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_DEL_GEMA_DUBLETTEN(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("SMATGM"), before);
  EXPECT_EQ(Get("C/Temp/Del_GEMA_DBW_Dubletten.txt"), Golden("del_gema_dubletten_test.golden"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "SMATGM    :       9",
                                                     "Gelöscht  :       2"}));
}

TEST_F(GemaRepairsTest, DuplicatesWithoutServiceKeyChangeNothing) {
  const std::string before = TableBytes("SMATGM");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // no service key
  EXPECT_EQ(VEO_DEL_GEMA_DUBLETTEN(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("SMATGM"), before);
  EXPECT_FALSE(Exists("C/Temp/Del_GEMA_DBW_Dubletten.txt"));
}

TEST_F(GemaRepairsTest, DuplicatesThenVersionsRealRuns) {
  Echtlauf();
  EXPECT_EQ(VEO_DEL_GEMA_DUBLETTEN(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get("C/Temp/Del_GEMA_DBW_Dubletten.txt"), Golden("del_gema_dubletten.golden"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "SMATGM    :       9",
                                                     "Gelöscht  :       2"}));
  EXPECT_EQ(Registrations(),
            (std::vector<std::string>{"0000001|0000000111|001", "0000001|0000000222|000",
                                      "0000001|0000000222|001", "0000002|0000000333|   ",
                                      "0000002|0000000333|000", "0000003|0000000444|000",
                                      "0000004|0000000555|000"}));

  Echtlauf();
  EXPECT_EQ(VEO_DEL_GEMA_FASSUNG_000(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get("C/Temp/Korrektur_SMATGM_000er.txt"), Golden("korrektur_fassung.golden"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "SMAT01 ERR:       1",
                                                     "SMATGM    :       7", "Korrigiert:       2",
                                                     "Gelöscht  :       2"}));
  // The blank version moved behind its "000" neighbour, which went in the
  // same run; the row without a work stays as it was.
  const std::vector<std::string> expected = {"0000001|0000000111|001", "0000001|0000000222|001",
                                             "0000002|0000000333|001", "0000003|0000000444|000",
                                             "0000004|0000000555|001"};
  EXPECT_EQ(Registrations(), expected);
  EXPECT_EQ(Rows("SMATGM", 2, {"WERKNR", "GEMANR", "FASSUNG_NR"}).size(), expected.size());
  EXPECT_EQ(Works(),
            (std::vector<std::string>{"0000001|0000000222     |001", "0000002|0000000999     |000",
                                      "0000004|0000000555     |001"}));

  // A second run finds only the row without a work.
  Echtlauf();
  EXPECT_EQ(VEO_DEL_GEMA_FASSUNG_000(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung()[1], "SMAT01 ERR:       1");
  EXPECT_EQ(LastMeldung()[3], "Korrigiert:       0");
  EXPECT_EQ(Registrations(), expected);
}

TEST_F(GemaRepairsTest, VersionsTestRunChangesNothing) {
  const std::string gm = TableBytes("SMATGM");
  const std::string werk = TableBytes("SMAT01");
  responder_.AnswerKey(13);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_DEL_GEMA_FASSUNG_000(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("SMATGM"), gm);
  EXPECT_EQ(TableBytes("SMAT01"), werk);
  const std::string report = Get("C/Temp/Korrektur_SMATGM_000er.txt");
  EXPECT_EQ(report.substr(0, report.find("\r\n0000001")),
            "WerkNr\tDBW (SMATGM)\tInfo (SMATGM)\tInfo\r\n*** TESTLAUF - es wurde nichts "
            "geändert! ***");

  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // no service key
  EXPECT_EQ(VEO_DEL_GEMA_FASSUNG_000(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("SMATGM"), gm);
  EXPECT_EQ(TableBytes("SMAT01"), werk);
}

// A write that fails halfway ends the run with a failing status: what was
// committed stays consistent, nothing after it is lost, and the next run
// finishes the work.
class GemaRepairFailureTest : public GemaRepairsTest, public ::testing::WithParamInterface<int> {};

TEST_P(GemaRepairFailureTest, VersionsWriteFailureHalfwayLosesNothing) {
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(0);  // the failure message
  plat::table::TableFile::FailNthWrite(GetParam());
  EXPECT_EQ(Ending([] { (void)VEO_DEL_GEMA_FASSUNG_000(); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung().front().rfind("Fehler beim Schreiben in SMAT", 0), 0u);

  Echtlauf();
  EXPECT_EQ(VEO_DEL_GEMA_FASSUNG_000(), JobOutcome::kDoneReal);
  const std::vector<std::string> expected = {"0000001|0000000111|001", "0000001|0000000111|001",
                                             "0000001|0000000111|001", "0000001|0000000222|001",
                                             "0000002|0000000333|001", "0000003|0000000444|000",
                                             "0000004|0000000555|001"};
  EXPECT_EQ(Registrations(), expected);
  EXPECT_EQ(Rows("SMATGM", 2, {"WERKNR"}).size(), expected.size());
  EXPECT_EQ(Works(),
            (std::vector<std::string>{"0000001|0000000222     |001", "0000002|0000000999     |000",
                                      "0000004|0000000555     |001"}));
}

class DublettenFailureTest : public GemaRepairsTest, public ::testing::WithParamInterface<int> {};

// Each deletion is one write: the first or the second fails.
TEST_P(DublettenFailureTest, DuplicatesWriteFailureHalfwayLosesNothing) {
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(0);
  plat::table::TableFile::FailNthWrite(GetParam());
  EXPECT_EQ(Ending([] { (void)VEO_DEL_GEMA_DUBLETTEN(); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  // The report keeps what was written before the failure.
  EXPECT_EQ(Get("C/Temp/Del_GEMA_DBW_Dubletten.txt").rfind("GEMA-DBW Dubletten", 0), 0u);

  Echtlauf();
  EXPECT_EQ(VEO_DEL_GEMA_DUBLETTEN(), JobOutcome::kDoneReal);
  EXPECT_EQ(Registrations(),
            (std::vector<std::string>{"0000001|0000000111|001", "0000001|0000000222|000",
                                      "0000001|0000000222|001", "0000002|0000000333|   ",
                                      "0000002|0000000333|000", "0000003|0000000444|000",
                                      "0000004|0000000555|000"}));
  EXPECT_EQ(Rows("SMATGM", 2, {"WERKNR"}).size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(NthWrite, GemaRepairFailureTest, ::testing::Values(1, 2, 3, 5, 8));
INSTANTIATE_TEST_SUITE_P(NthWrite, DublettenFailureTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace juv
