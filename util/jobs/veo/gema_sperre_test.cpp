// The blocking of VR income lines on a GEMAIN fixture: societies 011, 080
// and none with shares under 100 % are blocked; GB (034), a full share,
// another income type, another publisher and the exempt participant's
// line above 85 % stay; a second run blocks nothing more.
#include "util/jobs/veo/gema_sperre.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/base/public_vars.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

Record Line(const std::string& nr, const std::string& werk, const std::string& cisac,
            const std::string& art, const std::string& betrag, const std::string& anteil,
            const std::string& gemaSperreInfo = "") {
  return {{"LFDNR", nr},         {"WERKNR", werk},    {"CISAC_CODE", cisac},    {"ABRART", art},
          {"GBETR_EUR", betrag}, {"GANTEIL", anteil}, {"VARI1", gemaSperreInfo}};
}

class GemaSperreTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("GEMAIN", "ABTABR/DATEN");
    MakeTable("SMAT01");
    MakeTable("RBET", "ABTRECHT/DATEN");
    ASSERT_NO_FATAL_FAILURE(FillNumbers());
    Fill("SMAT01", {{{"WERKNR", "0000001"},
                     {"VERLAG", "TBX"},
                     {"KOMPONIST", "Komponist Eins"},
                     {"TITEL1", "Titel Eins"}},
                    {{"WERKNR", "0000002"},
                     {"VERLAG", "TBX"},
                     {"KOMPONIST", "Komponist Zwei"},
                     {"TITEL1", "Titel Zwei"}},
                    {{"WERKNR", "0000003"}, {"VERLAG", "VEO"}}});
    Fill("RBET",
         {{{"WERKNR", "0000002"}, {"ART", "K"}, {"BETNR", "5000082"}, {"ZENR", "5000082"}}});
  }

  // GEMAIN's amounts are numbers: put through a typed value.
  void FillNumbers() {
    const std::vector<Record> lines = {
        Line("00000001", "0000001", "011", "X11", "12.5", "50", "Info A"),
        Line("00000002", "0000001", "080", "XT7", "1", "99.5"),
        Line("00000003", "0000001", "   ", "X20", "2", "0"),
        Line("00000004", "0000001", "034", "X11", "3", "50"),   // GB
        Line("00000005", "0000001", "011", "X11", "3", "100"),  // full payout
        Line("00000006", "0000001", "011", "   ", "3", "50"),   // no income type
        Line("00000007", "0000002", "011", "X11", "4", "90"),   // exempt
        Line("00000008", "0000002", "011", "X11", "5", "85"),   // not above 85
        Line("00000009", "0000003", "011", "X11", "6", "50"),   // other publisher
        Line("00000010", "0000009", "011", "X11", "6", "50")};  // no work
    ASSERT_TRUE(Use("GEMAIN"));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("GEMAIN");
    for (const Record& record : lines) {
      ASSERT_TRUE(area->AppendBlank().ok());
      for (const auto& [field, value] : record) {
        const bool number = field == "GBETR_EUR" || field == "GANTEIL";
        ASSERT_TRUE(
            area->Put(field, number ? plat::Value(std::stod(value)) : plat::Value(value)).ok())
            << field;
      }
    }
    ASSERT_TRUE(area->Commit().ok());
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("GEMAIN").ok());
  }

  std::vector<std::string> Flags() { return Rows("GEMAIN", 1, {"LFDNR", "ABRKENNZ"}); }

  void Echtlauf() {
    responder_.AnswerKey(10);
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerKey(0);
  }
};

std::vector<std::string> Blocked(const std::vector<std::string>& numbers) {
  std::vector<std::string> rows;
  for (int n = 1; n <= 10; ++n) {
    char nr[9];
    std::snprintf(nr, sizeof nr, "%08d", n);
    bool blocked = false;
    for (const std::string& b : numbers) blocked = blocked || b == nr;
    rows.push_back(std::string(nr) + (blocked ? "|S" : "| "));
  }
  return rows;
}

TEST_F(GemaSperreTest, BlocksTheLinesTheRuleNamesOnceAndKeepsTheExemptOne) {
  PublicVars().aParameter.push_back({kVeoSperreAusnahmeParameter, plat::Value("Muster")});
  const std::string before = TableBytes("GEMAIN");
  responder_.AnswerKey(13);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("GEMAIN"), before);
  std::string golden = Golden("gema_sperre.golden");
  const size_t first = golden.find("\r\n") + 2;
  EXPECT_EQ(Get("C/Temp/TBX_VR_Sperren.txt"),
            golden.substr(0, first) + "*** TESTLAUF - es wurde nichts geändert! ***\r\n" +
                golden.substr(first));

  Echtlauf();
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get("C/Temp/TBX_VR_Sperren.txt"), golden);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen :      10",
                                                     "gesperrt:       4"}));
  EXPECT_EQ(Flags(), Blocked({"00000001", "00000002", "00000003", "00000008"}));

  Echtlauf();
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung()[2], "gesperrt:       0");
  EXPECT_EQ(Flags(), Blocked({"00000001", "00000002", "00000003", "00000008"}));
}

TEST_F(GemaSperreTest, WithoutTheSettingNobodyIsExempt) {
  Echtlauf();
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDoneReal);
  EXPECT_EQ(Flags(), Blocked({"00000001", "00000002", "00000003", "00000007", "00000008"}));
}

TEST_F(GemaSperreTest, WithoutTheServiceKeyNothingIsOpened) {
  const std::string before = TableBytes("GEMAIN");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // no service key
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDeclined);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("GEMAIN"), before);
  EXPECT_FALSE(Exists("C/Temp/TBX_VR_Sperren.txt"));
}

// A write failing on the second blocked line: the first stays blocked, the
// rest untouched, and the next run blocks the rest.
TEST_F(GemaSperreTest, WriteFailureHalfwayLosesNothing) {
  for (int nth : {1, 2, 4}) {
    SCOPED_TRACE(nth);
    responder_.AnswerKey(10);
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerKey(0);  // the failure message
    plat::table::TableFile::FailNthWrite(nth);
    EXPECT_EQ(Ending([] { (void)VEO_GEMA_SPERRE(); }), 1);
    plat::table::TableFile::FailNthWrite(0);
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  }
  Echtlauf();
  EXPECT_EQ(VEO_GEMA_SPERRE(), JobOutcome::kDoneReal);
  EXPECT_EQ(Flags(), Blocked({"00000001", "00000002", "00000003", "00000007", "00000008"}));
  EXPECT_EQ(Rows("GEMAIN", 2, {"LFDNR"}).size(), 10u);
}

}  // namespace
}  // namespace juv
