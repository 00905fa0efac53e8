// The game-plan print on the recording engine: every game in the order of
// play ("_Teil_Nr_" "1"), then the ranking ("2"), each line with all its
// fields; numbers too wide for their three places; copies as jobs.
#include "util/tournament/windows/spielplan_druck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/print/engine_binding.h"
#include "platform/report/recording_engine.h"
#include "util/tournament/kicker_test_fixture.h"
#include "util/tournament/spielplan.h"

namespace juv::kicker {
namespace {

using plat::report::RecordingEngine;
using Line = std::vector<std::pair<std::string, std::string>>;

class SpielplanDruckTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    print_.emplace();
    OpenTables();
    Teams(4);
    responder_.AnswerKey(kKeyReturn);
    Spielplan_Berechnen({});
    Result("01", 10, 8);  // 01-02
    Result("02", 7, 10);  // 01-03
    Team_Punkte_Berechnen({});
  }

  // The fields of each printed line of each job, in order.
  std::vector<std::vector<Line>> Printed() const {
    std::vector<std::vector<Line>> jobs;
    bool started = false;
    Line line;
    for (const RecordingEngine::Call& call : engine_.calls()) {
      if (call.operation == "LlJobOpen") {
        jobs.emplace_back();
        started = false;
      }
      started = started || call.operation == "LlPrintWithBoxStart";
      if (!started) continue;
      if (call.operation == "LlDefineFieldExt") line.emplace_back(call.args[1], call.args[2]);
      if (call.operation == "LlPrintFields") {
        jobs.back().push_back(line);
        line.clear();
      }
    }
    return jobs;
  }
  static std::string Field(const Line& line, const std::string& name) {
    for (const auto& [field, value] : line) {
      if (field == name) return value;
    }
    return "<none>";
  }

  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  std::optional<SpielplanDruck> print_;  // made after the folders are set
};

TEST_F(SpielplanDruckTest, GamesInTheOrderOfPlayThenTheRanking) {
  print_->cTurniername = " Pokal 2026 ";
  print_->Druck_Schleife("Kickerspielplan_Std.lst", 1, false, false);
  const std::vector<std::vector<Line>> jobs = Printed();
  ASSERT_EQ(jobs.size(), 1u);
  const std::vector<Line>& lines = jobs[0];
  ASSERT_EQ(lines.size(), 10u);
  const char* const order[] = {"01", "06", "02", "05", "03", "04"};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].size(), 18u);
    if (i < 6) {
      EXPECT_EQ(Field(lines[i], "_Teil_Nr_"), "1");
      EXPECT_EQ(Field(lines[i], "Spiel_ID"), order[i]);
      EXPECT_EQ(Field(lines[i], "Spiel_NR"), TwoDigits(static_cast<int>(i) + 1));
      EXPECT_EQ(Field(lines[i], "Tabelle_Rang"), "0");
    } else {
      EXPECT_EQ(Field(lines[i], "_Teil_Nr_"), "2");
      EXPECT_EQ(Field(lines[i], "Tabelle_Rang"), std::to_string(i - 5));
      EXPECT_EQ(Field(lines[i], "Spiel_ID"), "");
    }
  }
  EXPECT_EQ(Field(lines[0], "Spiel_Team_ID_1_Name"), "Team 1");
  EXPECT_EQ(Field(lines[0], "Spiel_Tore_Team_ID_1"), "10");
  EXPECT_EQ(Field(lines[0], "Spiel_Tore_Team_ID_2"), "8");
  EXPECT_EQ(Field(lines[0], "Spiel_SaveTime"), "10:12:00");
  EXPECT_EQ(Field(lines[6], "Tabelle_Team_Name"), "Team 3");
  EXPECT_EQ(Field(lines[7], "Tabelle_Tore_Diff"), "-1");
  EXPECT_EQ(Field(lines[7], "Tabelle_AnzSpiele"), "2");
  EXPECT_EQ(Field(lines[9], "Tabelle_Team_Name"), "Team 2");
  std::vector<std::string> name;
  for (const RecordingEngine::Call& call : engine_.CallsOf("LlDefineVariableExt")) {
    if (call.args[1] == "Turnier_Name") name.push_back(call.args[2]);
  }
  EXPECT_EQ(name, std::vector<std::string>{"Pokal 2026"});
}

TEST_F(SpielplanDruckTest, NumbersWiderThanThreePlacesPrintAsStars) {
  EXPECT_EQ(DruckZahl(-99), "-99");
  EXPECT_EQ(DruckZahl(-100), "***");
  EXPECT_EQ(DruckZahl(999), "999");
  EXPECT_EQ(DruckZahl(1000), "***");
  plat::table::WorkArea* teams = plat::table::CurrentTableContext().Find("KTEAMS_S");
  ASSERT_TRUE(teams->SetOrder(1).ok());
  ASSERT_TRUE(*teams->Seek(plat::Value("02")));
  ASSERT_TRUE(*teams->LockRecord());
  ASSERT_TRUE(teams->Put("TOR_DIFF", -120).ok());
  ASSERT_TRUE(teams->Commit().ok());
  ASSERT_TRUE(teams->Unlock().ok());
  print_->Druck_Schleife("Kickerspielplan_Std.lst", 1, false, false);
  const std::vector<Line> lines = Printed().at(0);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(Field(lines.back(), "Tabelle_Team_Name"), "Team 2");
  EXPECT_EQ(Field(lines.back(), "Tabelle_Tore_Diff"), "***");
}

TEST_F(SpielplanDruckTest, CopiesAreJobsAndThePrinterIsChosenOnce) {
  print_->Druck_Schleife("Kickerspielplan_Std.lst", 2, true, false);
  const std::vector<std::vector<Line>> jobs = Printed();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], jobs[1]);
  std::vector<int> asked(2, 0);
  int job = -1;
  for (const RecordingEngine::Call& call : engine_.calls()) {
    if (call.operation == "LlJobOpen") ++job;
    if (call.operation == "LlPrintOptionsDialogTitle") ++asked[job];
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 0}));
  EXPECT_EQ(engine_.CallsOf("LlJobClose").size(), 2u);
}

TEST_F(SpielplanDruckTest, ThePrePrintDialogChoosesTheForm) {
  std::vector<PreDruckArgs> asked;
  print_->bPreDruck = [&asked](const PreDruckArgs& args) {
    asked.push_back(args);
    return PreDruckErgebnis{.cFormular = "Kickerspielplan_Std.lst", .nAnzahl = 1};
  };
  EXPECT_TRUE(print_->Druck_Spielplan());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].cFrmPfad, R"(F:\ALLGEM\FRM\LOCAX\Kickerturnier)");
  EXPECT_EQ(asked[0].cFrmMaske, "Kickerspielplan_*.lst");
  EXPECT_EQ(asked[0].cAktivFrm, "Kickerspielplan_Std.lst");
  EXPECT_EQ(Printed().size(), 1u);

  // Nothing chosen: no job.
  print_->bPreDruck = [](const PreDruckArgs&) { return PreDruckErgebnis{}; };
  EXPECT_FALSE(print_->Druck_Spielplan());
  EXPECT_EQ(Printed().size(), 1u);
}

TEST_F(SpielplanDruckTest, WithoutGamesThereIsNothingToPrint) {
  plat::table::WorkArea* games = plat::table::CurrentTableContext().Find("KSPIEL_S");
  for (plat::table::RecNo r = 1; r <= 6; ++r) {
    ASSERT_TRUE(games->Goto(r).ok());
    ASSERT_TRUE(*games->LockRecord());
    ASSERT_TRUE(games->Delete().ok());
    ASSERT_TRUE(games->Commit().ok());
    ASSERT_TRUE(games->Unlock().ok());
  }
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(print_->Druck_Spielplan());
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Keine Mannschaften eingetragen!"});
  EXPECT_TRUE(engine_.calls().empty());
}

}  // namespace
}  // namespace juv::kicker
