// The check of GEMA numbers with corrections: pairs seen from the rows the
// track import did not make; a track-import row whose work's title does not
// match is deleted by "Korrektur" (after the service key), and a work whose
// standard number it was gets its first other row, or blanks.
#include "util/jobs/veo/check_gema_dbw_x.h"

#include <string>
#include <vector>

#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

constexpr char kImport[] = "Eintrag via Trackimport 2020";

Record CheckGemaDbwXGm(const std::string& werk, const std::string& gema, const std::string& fassung,
                       const std::string& info) {
  return {{"WERKNR", werk}, {"GEMANR", "0000000" + gema}, {"FASSUNG_NR", fassung}, {"INFO", info}};
}

Record Werk(const std::string& werk, const std::string& titel, const std::string& gema = "",
            const std::string& fassung = "") {
  return {{"WERKNR", werk},
          {"TITEL1", titel},
          {"KOMPONIST", "Komp " + werk.substr(6)},
          {"GEMANR", gema.empty() ? "" : "0000000" + gema},
          {"FASSUNG_NR", fassung}};
}

class CheckGemaDbwXTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("SMATGM");
    MakeTable("SMAT01");
    Fill("SMATGM", {CheckGemaDbwXGm("0000001", "111", "001", "Manuell"),
                    CheckGemaDbwXGm("0000002", "111", "001", kImport),
                    CheckGemaDbwXGm("0000002", "444", "001", "Manuell"),
                    CheckGemaDbwXGm("0000001", "222", "001", "Manuell"),
                    CheckGemaDbwXGm("0000003", "222", "001", kImport),
                    CheckGemaDbwXGm("0000001", "333", "001", ""),
                    CheckGemaDbwXGm("0000004", "333", "001", ""),
                    CheckGemaDbwXGm("0000005", "555", "001", kImport),
                    CheckGemaDbwXGm("0000006", "555", "001", kImport),
                    CheckGemaDbwXGm("0000001", "666", "001", ""),
                    CheckGemaDbwXGm("0000007", "666", "001", kImport),
                    CheckGemaDbwXGm("0000001", "777", "001", ""),
                    CheckGemaDbwXGm("0000008", "777", "002", kImport),
                    CheckGemaDbwXGm("0000009", "777", "001", kImport)});
    Fill("SMAT01",
         {Werk("0000001", "Werk A"), Werk("0000002", "Ganz anders", "111", "001"),
          Werk("0000003", "Werk A mit mehr"), Werk("0000004", "Werk D"),
          Werk("0000007", "Gamma", "666", "001"), Werk("0000009", "Anders", "999", "001")});
  }

  std::vector<std::string> Standard() {
    return Rows("SMAT01", 1, {"WERKNR", "GEMANR", "FASSUNG_NR"});
  }
};

TEST_F(CheckGemaDbwXTest, CheckOnlyChangesNothingAndMarksItsTexts) {
  const std::string before = TableBytes("SMATGM") + TableBytes("SMAT01");
  responder_.AnswerKey(10);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_CHECK_GEMA_DBW_X(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("SMATGM") + TableBytes("SMAT01"), before);
  const std::string report = Get("C/Temp/Check_SMATGM.txt");
  EXPECT_EQ(report, GoldenOf(report, "check_gema_dbw_x_test.golden"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen   :      14",
                                                     "Fehler    :       6"}));
}

TEST_F(CheckGemaDbwXTest, KorrekturDeletesTrackImportRowsAndGivesNewStandardNumbers) {
  responder_.AnswerKey(13);
  Service();
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_CHECK_GEMA_DBW_X(), JobOutcome::kDoneReal);
  const std::string report = Get("C/Temp/Check_SMATGM.txt");
  EXPECT_EQ(report, GoldenOf(report, "check_gema_dbw_x.golden"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen   :      11",
                                                     "Fehler    :       6"}));
  EXPECT_EQ(Rows("SMATGM", 1, {"WERKNR", "GEMANR", "FASSUNG_NR"}),
            (std::vector<std::string>{
                "0000001|0000000111|001", "0000001|0000000222|001", "0000001|0000000333|001",
                "0000001|0000000666|001", "0000001|0000000777|001", "0000002|0000000444|001",
                "0000003|0000000222|001", "0000004|0000000333|001", "0000005|0000000555|001",
                "0000006|0000000555|001", "0000008|0000000777|002"}));
  EXPECT_EQ(Standard(), (std::vector<std::string>{
                            "0000001|               |   ", "0000002|0000000444     |001",
                            "0000003|               |   ", "0000004|               |   ",
                            "0000007|               |   ", "0000009|0000000999     |001"}));
  // Every index follows the deletes.
  EXPECT_EQ(Rows("SMATGM", 2, {"WERKNR"}).size(), 11u);
}

TEST_F(CheckGemaDbwXTest, KorrekturWithoutTheServiceKeyChangesNothing) {
  const std::string before = TableBytes("SMATGM") + TableBytes("SMAT01");
  responder_.AnswerKey(13);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_CHECK_GEMA_DBW_X(), JobOutcome::kDeclined);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_CHECK_GEMA_DBW_X(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("SMATGM") + TableBytes("SMAT01"), before);
  EXPECT_FALSE(Exists("C/Temp/Check_SMATGM.txt"));
}

}  // namespace
}  // namespace juv
