// The check of GEMA numbers given to different works: a number of work A
// with two versions of work B, one of a single work, one of a work without
// SMAT01 record; the second positions are only read.
#include "util/jobs/veo/check_gema_dbw.h"

#include <string>
#include <vector>

#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

Record Gm(const std::string& werk, const std::string& gema, const std::string& fassung) {
  return {{"WERKNR", werk}, {"GEMANR", gema}, {"FASSUNG_NR", fassung}};
}

class CheckGemaDbwTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("SMATGM");
    MakeTable("SMAT01");
    Fill("SMATGM", {Gm("0000002", "0000000111", "003"), Gm("0000001", "0000000333", "001"),
                    Gm("0000001", "0000000111", "001"), Gm("0000001", "0000000222", "002"),
                    Gm("0000002", "0000000111", "002"), Gm("0000001", "0000000222", "001"),
                    Gm("0000009", "0000000333", "002")});
    Fill("SMAT01", {{{"WERKNR", "0000001"}, {"TITEL1", "Werk A"}, {"KOMPONIST", "Komp A"}},
                    {{"WERKNR", "0000002"}, {"TITEL1", "Werk \xC4"}, {"KOMPONIST", "Komp B"}}});
  }
};

TEST_F(CheckGemaDbwTest, ListsRowsOfOtherWorksAgainstTheFirstRowOfTheirNumber) {
  const std::string before = TableBytes("SMATGM") + TableBytes("SMAT01");
  responder_.AnswerKey(10);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_CHECK_GEMA_DBW_ALT(), JobOutcome::kDoneReal);
  EXPECT_EQ(TableBytes("SMATGM") + TableBytes("SMAT01"), before);
  EXPECT_EQ(
      Get("C/Temp/Check_SMATGM.txt"),
      "GEMA DBW-1\tInfo-1\tGEMA DBW-2\tInfo-2\tWerkNr-1\tWerkNr-2\tTitel-1\tTitel-2\t"
      "Komponist-1\tKomponist-2\r\n"
      "0000000111.001\t\t0000000111.002\t\t0000001\t0000002\tWerk A\tWerk \xC4\tKomp A\tKomp B\r\n"
      "0000000111.001\t\t0000000111.003\t\t0000001\t0000002\tWerk A\tWerk \xC4\tKomp A\tKomp B\r\n"
      "0000000333.001\t\t0000000333.002\t\t0000001\t0000009\tWerk A\t\tKomp A\t\r\n");
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen   :       3",
                                                     "Fehler    :       3"}));

  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_CHECK_GEMA_DBW_ALT(), JobOutcome::kDeclined);
}

}  // namespace
}  // namespace juv
