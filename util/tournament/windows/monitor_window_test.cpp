// The monitor offscreen: a snapshot of its refresh thread fills the ranking,
// the games around the game now with their looks, and the estimated start
// of the final; closing it stops the thread and gives the menu back.
#include "util/tournament/windows/monitor_window.h"

#include <gtest/gtest.h>

#include "platform/gui/palette.h"
#include "util/tournament/windows/kicker_window_test_fixture.h"

namespace juv::kicker {
namespace {

class MonitorWindowTest : public KickerWindowTest {
 protected:
  // Sets the save time of the played game `id`.
  void Played(const std::string& id, int goals_1, int goals_2, const char* time) {
    Result(id, goals_1, goals_2);
    plat::table::WorkArea* game = plat::table::CurrentTableContext().Find("KSPIEL_S");
    ASSERT_TRUE(*game->LockRecord());
    ASSERT_TRUE(game->Put("SAVETIME", time).ok());
    ASSERT_TRUE(game->Commit().ok());
    ASSERT_TRUE(game->Unlock().ok());
  }
};

TEST_F(MonitorWindowTest, ShowsTheSnapshotOfItsThread) {
  Plan(4);  // numbers 01..06: games 01, 06, 02, 05, 03, 04
  OpenTables();
  Played("01", 10, 8, "10:00:00");
  Played("06", 3, 1, "10:12:00");
  Team_Punkte_Berechnen({});
  Add("KJETZT_S", {{"FIXKEY", "00"}, {"AKT_SPIEL", "03"}, {"NEXT_SPIEL", "04"}});
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  plat::os::SetTestClock({.date = plat::Date::FromYmd(2026, 12, 16), .hour = 11, .minute = 0});

  auto* monitor = OpenRegistered<Kicker_Monitor_JUV_Dialog>("Kickerturnier_Monitor",
                                                            [] { return MakeKickerMonitorForm(); });
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->title(), " Kickerturnier Monitor 3.02");
  EXPECT_FALSE(menu_item_.enabled());
  ASSERT_EQ(monitor->JUV_Statics.size(), 150u);
  ASSERT_EQ(monitor->nIndex_Tabelle2_Start, 90u);
  RunUntil([monitor] { return monitor->snapshots_applied >= 1; });

  const auto cell = [monitor](size_t i) {
    return monitor->JUV_Statics.at(i)->caption().AsString();
  };
  EXPECT_EQ(cell(0), "1");
  EXPECT_EQ(cell(1), "Team 1");
  EXPECT_EQ(cell(4), "10:8");
  struct GameCase {
    const char* nr;
    const char* team_1;
    const char* team_2;
    const char* tore;
    int colour;
    bool bold;
  };
  const GameCase games[] = {
      {"1", "Team 1", "Team 2", "10:8", plat::gui::kSysColorBlack, false},
      {"2", "Team 3", "Team 4", "3:1", plat::gui::kSysColorBlack, false},
      {"3", "Team 1", "Team 3", "", 12, true},                        // now: dark green
      {"4", "Team 2", "Team 4", "", plat::gui::kColorDarkRed, true},  // next
      {"5", "Team 1", "Team 4", "", plat::gui::kSysColorBlack, false},
      {"6", "Team 2", "Team 3", "", plat::gui::kSysColorBlack, false},
  };
  for (size_t row = 0; row < 15; ++row) {
    SCOPED_TRACE(row);
    const size_t at = monitor->nIndex_Tabelle2_Start + row * 4;
    if (row >= std::size(games)) {
      for (size_t c = 0; c < 4; ++c) EXPECT_EQ(cell(at + c), "");
      continue;
    }
    const GameCase& g = games[row];
    EXPECT_EQ(cell(at), g.nr);
    EXPECT_EQ(cell(at + 1), g.team_1);
    EXPECT_EQ(cell(at + 2), g.team_2);
    EXPECT_EQ(cell(at + 3), g.tore);
    for (size_t c = 1; c < 4; ++c) {
      STD_QpStatic* s = monitor->JUV_Statics[at + c];
      EXPECT_EQ(s->color_fg(), g.colour);
      // The marked games stand on white, where their colours can be read.
      EXPECT_EQ(s->color_bg(), g.bold ? plat::gui::kColorWhite : plat::gui::kSysColorButtonFace);
      EXPECT_EQ(s->font_compound_name().find("bold") != std::string::npos, g.bold);
    }
  }
  // Two played games 12 minutes apart, four to go, the clock at 11:00.
  EXPECT_EQ(monitor->StaticFinalZeit->caption().AsString(), "Finale ca. 11:48");

  CloseBox("Kickerturnier_Monitor");
  EXPECT_EQ(monitor->oAnzeige_Aktualisierung_Extra_Thread, nullptr);
  EXPECT_TRUE(menu_item_.enabled());
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KJETZT"), nullptr);
}

}  // namespace
}  // namespace juv::kicker
