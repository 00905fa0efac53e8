// The monitor's display without its window: the games around the game now
// and next with their looks, and the estimate of the final's start.
#include "util/tournament/monitor.h"

#include "util/tournament/kicker_test_fixture.h"

namespace juv::kicker {
namespace {

class MonitorTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    OpenTables();
    ASSERT_TRUE(Use("KJETZT", "READONLY"));
    Teams(2);
  }

  // `n` games 01..n between teams 01 and 02 (and 01 against a team that is
  // not registered for game 01).
  void Plan(int n) {
    for (int i = 1; i <= n; ++i) {
      Add("KSPIEL_S", {{"SPIEL_ID", TwoDigits(i)},
                       {"SPIEL_NR", TwoDigits(i)},
                       {"TEAM_ID_1", "01"},
                       {"TEAM_ID_2", i == 1 ? "07" : "02"}});
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Find("KSPIEL_S")->Unlock().ok());
  }

  void Jetzt(const std::string& now, const std::string& next) {
    Add("KJETZT_S", {{"FIXKEY", "00"}, {"AKT_SPIEL", now}, {"NEXT_SPIEL", next}});
    ASSERT_TRUE(plat::table::CurrentTableContext().Find("KJETZT_S")->Unlock().ok());
  }

  void Saved(const std::string& id, int g1, int g2, const std::string& time) {
    Result(id, g1, g2);
    plat::table::WorkArea* game = plat::table::CurrentTableContext().Find("KSPIEL_S");
    ASSERT_TRUE(*game->LockRecord());
    ASSERT_TRUE(game->Put("SAVETIME", time).ok());
    ASSERT_TRUE(game->Unlock().ok());
  }

  void Clock(int hour, int minute) {
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = hour, .minute = minute, .second = 0});
  }
};

TEST_F(MonitorTest, TheListStandsAroundTheGameNowWithItsLooks) {
  Plan(20);
  Jetzt("07", "08");
  const MonitorSnapshot shot = MonitorCaptions();
  EXPECT_EQ(shot.games[0].nr, "2");
  EXPECT_EQ(shot.games[14].nr, "16");
  EXPECT_EQ(shot.games[5].look, GameLook::kJetzt);
  EXPECT_EQ(shot.games[6].look, GameLook::kNextBusy);
  EXPECT_EQ(shot.games[4].look, GameLook::kNormal);
  EXPECT_EQ(shot.games[5].team_1, "Team 1");
  EXPECT_EQ(shot.games[5].tore, "");
}

TEST_F(MonitorTest, WithoutAGameNowTheNextIsTheFirstWithoutGoals) {
  Plan(8);
  Result("01", 2, 1);
  Result("02", 3, 0);
  Jetzt("00", "05");
  const MonitorSnapshot shot = MonitorCaptions();
  // The "05" of KJETZT is ignored: game 3 is next, and the list starts at 1.
  EXPECT_EQ(shot.games[0].nr, "1");
  EXPECT_EQ(shot.games[0].team_2, "07????");
  EXPECT_EQ(shot.games[0].tore, "2:1");
  EXPECT_EQ(shot.games[2].look, GameLook::kNextIdle);
  EXPECT_EQ(shot.games[4].look, GameLook::kNormal);
  EXPECT_EQ(shot.games[8], MonitorGameRow{});
}

TEST_F(MonitorTest, TheFinalIsEstimatedFromThePaceOfPlay) {
  Plan(10);
  Saved("01", 1, 0, "10:00:00");
  EXPECT_EQ(MonitorCaptions().final_zeit, "");  // one played game
  Saved("02", 1, 0, "10:12:00");
  Saved("03", 0, 2, "10:24:00");
  Saved("04", 3, 1, "10:36:00");
  Saved("05", 0, 0, "10:50:00");  // no goals: not played
  Clock(11, 0);
  EXPECT_EQ(MonitorCaptions().final_zeit, "Finale ca. 12:12");
  Clock(23, 50);
  EXPECT_EQ(CalcFinalZeit(), "01:02");  // 72 minutes later, past midnight
}

TEST_F(MonitorTest, HalfMinutesRoundUpAndMidnightWraps) {
  Plan(6);
  // 12.5 minutes per game, three games left: 38 minutes.
  Saved("01", 1, 0, "10:00:00");
  Saved("02", 1, 0, "10:12:00");
  Saved("03", 1, 0, "10:25:00");
  Clock(12, 0);
  EXPECT_EQ(CalcFinalZeit(), "12:38");
  Clock(23, 50);
  EXPECT_EQ(CalcFinalZeit(), "00:28");
  for (const char* id : {"04", "05", "06"}) Saved(id, 2, 0, "11:00:00");
  EXPECT_EQ(CalcFinalZeit(), "Läuft!");
}

// Save times carry no date: the estimate takes the stretch of the clock the
// results cover, wherever the day of play begins, and never names a time
// that cannot come.
TEST_F(MonitorTest, TheEstimateFollowsTheResultsWhereverTheDayOfPlayBegins) {
  struct Case {
    const char* name;
    std::vector<const char*> saved;  // save times of games 01, 02, ...
    int hour, minute;                // the clock now
    const char* expected;
  };
  const Case cases[] = {
      // Three results in seven minutes each, twelve games left: 84 minutes.
      {"a morning before ten", {"09:30:00", "09:37:00", "09:44:00"}, 9, 47, "11:11"},
      {"across ten o'clock", {"09:50:00", "09:57:00", "10:04:00"}, 10, 5, "11:29"},
      {"across midnight", {"23:55:00", "00:02:00", "00:09:00"}, 0, 10, "01:34"},
      // Hours between two results: twelve games would end a day later.
      {"a day or more ahead", {"09:00:00", "12:00:00", "15:00:00"}, 15, 0, ""},
  };
  Plan(15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.saved.size(); ++i) {
      Saved(TwoDigits(static_cast<int>(i) + 1), 1, 0, c.saved[i]);
    }
    Clock(c.hour, c.minute);
    EXPECT_EQ(CalcFinalZeit(), c.expected);
  }
}

TEST(GetMinutesTest, TheTournamentDayRunsFromTenToTen) {
  struct Case {
    const char* time;
    int minutes;
  } cases[] = {{"10:00:00", 0},    {"23:59:00", 839},  {"00:30:00", 870},
               {"09:59:00", 1439}, {"09:30:00", 1410}, {"xx:yy:zz", 840}};
  for (const Case& c : cases) EXPECT_EQ(GetMinutes(c.time), c.minutes) << c.time;
}

}  // namespace
}  // namespace juv::kicker
