// The game plan and the ranking over the tournament tables: pairs, the order
// of play, what a new or deleted team keeps, the totals, and the waits and
// stops on locks that another workstation holds.
#include "util/tournament/spielplan.h"

#include <functional>
#include <map>
#include <set>

#include "framework/access/record_primitives.h"
#include "util/tournament/kicker_test_fixture.h"

namespace juv::kicker {
namespace {

class SpielplanTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    OpenTables();
  }

  KickerHooks Hooks() {
    return {.show_statics = [this] { ++shown_; },
            .druck_spielplan = [this] { ++printed_; },
            .focus_ergebnis = [this] { ++focused_; }};
  }

  // The table opened a second time, as another workstation has it.
  std::unique_ptr<plat::table::WorkArea> Elsewhere(const std::string& table) {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / (table + ".DBF");
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok());
    return area.ok() ? std::move(*area) : nullptr;
  }

  // The first lines of the boxes shown since `from` boxes.
  std::vector<std::string> BoxesSince(size_t from) const {
    std::vector<std::string> all = FirstLines();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }

  void Oks(int n) {
    for (int i = 0; i < n; ++i) responder_.AnswerKey(kKeyReturn);
  }

  int shown_ = 0, printed_ = 0, focused_ = 0;
};

// Lets a test act when a box is shown (another workstation letting go).
class HookedResponder : public TestResponder {
 public:
  explicit HookedResponder(std::function<void(const std::vector<std::string>&)> hook)
      : TestResponder(Policy::kTakeDefault), hook_(std::move(hook)) {}
  int Meldung(const MeldungArgs& args) override {
    hook_(args.lines);
    return TestResponder::Meldung(args);
  }

 private:
  std::function<void(const std::vector<std::string>&)> hook_;
};

TEST_F(SpielplanTest, FourTeamsGiveSixGamesInTheOrderOfPlay) {
  Teams(4);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  // Pairs in order, numbered so that the teams with fewest games play next.
  EXPECT_EQ(Games(1),
            (std::vector<std::string>{"01|01|01|02|0|0", "02|03|01|03|0|0", "03|05|01|04|0|0",
                                      "04|06|02|03|0|0", "05|04|02|04|0|0", "06|02|03|04|0|0"}));
  EXPECT_EQ(FirstLines(),
            std::vector<std::string>{"Der Spielplan wurde erfolgreich erstellt/korrigiert!"});
  EXPECT_EQ(printed_, 1);
  EXPECT_EQ(focused_, 1);
  EXPECT_EQ(shown_, 1);
  // The numbering alone again gives the same plan.
  EXPECT_TRUE(Spielplan_Schreiben(Hooks()));
  EXPECT_EQ(Rows("KSPIEL", 4, {"SPIEL_ID"}),
            (std::vector<std::string>{"01", "06", "02", "05", "03", "04"}));
}

TEST_F(SpielplanTest, ResultsGiveTheTotalsAndAFifthTeamKeepsThem) {
  Teams(4);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  Result("01", 10, 8);  // 01-02
  Result("02", 7, 10);  // 01-03
  Team_Punkte_Berechnen(Hooks());
  EXPECT_EQ(Totals(), (std::vector<std::string>{"01|1|17|18|-1|2", "02|0|8|10|-2|1",
                                                "03|1|10|7|3|1", "04|0|0|0|0|0"}));
  // Best team last in the ranking order.
  EXPECT_EQ(Rows("KTEAMS", 2, {"TEAM_ID"}).back(), "03");

  Add("KTEAMS_S", {{"TEAM_ID", "05"}});
  ASSERT_TRUE(plat::table::CurrentTableContext().Find("KTEAMS_S")->Unlock().ok());
  Oks(1);
  Spielplan_Berechnen(Hooks());
  const std::vector<std::string> games = Games(1);
  ASSERT_EQ(games.size(), 10u);
  // Played games first, in pair order; their goals and save times stay.
  EXPECT_EQ(games[0], "01|01|01|02|10|8");
  EXPECT_EQ(games[1], "02|02|01|03|7|10");
  EXPECT_EQ(Rows("KSPIEL", 1, {"SAVETIME"})[0], "10:12:00");
  EXPECT_EQ(Rows("KSPIEL", 1, {"SAVETIME"})[2], "        ");
  // The new team (no game yet) plays first among the open games.
  const std::vector<std::string> order = Rows("KSPIEL", 4, {"TEAM_ID_1", "TEAM_ID_2"});
  EXPECT_NE(order[2].find("05"), std::string::npos) << order[2];
  std::set<std::string> numbers;
  for (const std::string& n : Rows("KSPIEL", 4, {"SPIEL_NR"})) numbers.insert(n);
  EXPECT_EQ(numbers.size(), 10u);
  EXPECT_EQ(*numbers.rbegin(), "10");
}

TEST_F(SpielplanTest, FourteenTeamsPlayThirteenGamesEach) {
  Teams(14);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  const std::vector<std::string> ids = Rows("KSPIEL", 1, {"SPIEL_ID"});
  ASSERT_EQ(ids.size(), 91u);
  EXPECT_EQ(ids.front(), "01");
  EXPECT_EQ(ids.back(), "91");
  const std::vector<std::string> numbers = Rows("KSPIEL", 4, {"SPIEL_NR"});
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), 91u);
  std::map<std::string, int> per_team;
  for (const std::string& row : Rows("KSPIEL", 1, {"TEAM_ID_1", "TEAM_ID_2"})) {
    ++per_team[row.substr(0, 2)];
    ++per_team[row.substr(3, 2)];
  }
  for (const auto& [team, n] : per_team) EXPECT_EQ(n, 13) << team;
}

TEST_F(SpielplanTest, FewerThanTwoTeamsLeaveNoGame) {
  for (int teams : {0, 1}) {
    SCOPED_TRACE(teams);
    if (teams == 1) Teams(1);
    Add("KSPIEL_S", {{"SPIEL_ID", "01"}, {"TEAM_ID_1", "07"}, {"TEAM_ID_2", "08"}});
    ASSERT_TRUE(plat::table::CurrentTableContext().Find("KSPIEL_S")->Unlock().ok());
    const size_t before = FirstLines().size();
    printed_ = 0;
    Oks(2);
    Spielplan_Berechnen(Hooks());
    EXPECT_TRUE(Games().empty());
    EXPECT_EQ(BoxesSince(before),
              (std::vector<std::string>{"Das Spiel ist aus!",
                                        "Der Spielplan wurde erfolgreich erstellt/korrigiert!"}));
    EXPECT_EQ(printed_, 0);
  }
}

TEST_F(SpielplanTest, TwoTeamsPlayOneGame) {
  Teams(2);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  EXPECT_EQ(Games(), std::vector<std::string>{"01|01|01|02|0|0"});
}

TEST_F(SpielplanTest, ADeletedTeamTakesItsGamesAndAReversedPairStays) {
  Teams(3);
  // A pair stored the other way round, with a result, and a pair stored
  // twice: the second record goes.
  Add("KSPIEL_S", {{"SPIEL_ID", "09"}, {"TEAM_ID_1", "03"}, {"TEAM_ID_2", "02"}});
  Add("KSPIEL_S", {{"SPIEL_ID", "08"}, {"TEAM_ID_1", "01"}, {"TEAM_ID_2", "02"}});
  Add("KSPIEL_S", {{"SPIEL_ID", "07"}, {"TEAM_ID_1", "01"}, {"TEAM_ID_2", "02"}});
  ASSERT_TRUE(plat::table::CurrentTableContext().Find("KSPIEL_S")->Unlock().ok());
  Result("09", 4, 6);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  EXPECT_EQ(Games(1),
            (std::vector<std::string>{"01|02|01|02|0|0", "02|03|01|03|0|0", "03|01|03|02|4|6"}));
  EXPECT_EQ(Totals(), (std::vector<std::string>{"01|0|0|0|0|0", "02|1|6|4|2|1", "03|0|4|6|-2|1"}));
  // Team 02 goes: its games go with it, the played one too.
  plat::table::WorkArea* teams = plat::table::CurrentTableContext().Find("KTEAMS_S");
  ASSERT_TRUE(LESEN("KTEAMS_S", 1, plat::Value("02")));
  ASSERT_TRUE(*teams->LockRecord());
  ASSERT_TRUE(teams->Delete().ok());
  ASSERT_TRUE(teams->Commit().ok());
  ASSERT_TRUE(teams->Unlock().ok());
  Oks(1);
  Spielplan_Berechnen(Hooks());
  EXPECT_EQ(Games(1), std::vector<std::string>{"01|01|01|03|0|0"});
  EXPECT_EQ(Totals(), (std::vector<std::string>{"01|0|0|0|0|0", "03|0|0|0|0|0"}));
}

TEST_F(SpielplanTest, TotalsCountLevelScoresAndAreWrittenOnlyWhenChanged) {
  Teams(3);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  Result("01", 2, 2);   // in progress, level
  Result("02", 10, 0);  // 01-03
  Team_Punkte_Berechnen(Hooks());
  EXPECT_EQ(Totals(),
            (std::vector<std::string>{"01|1|12|2|10|2", "02|0|2|2|0|1", "03|0|0|10|-10|1"}));
  // Another workstation holds every team: a second run must not need them.
  std::unique_ptr<plat::table::WorkArea> other = Elsewhere("KTEAMS");
  ASSERT_NE(other, nullptr);
  for (plat::table::RecNo r = 1; r <= 3; ++r) ASSERT_TRUE(*other->LockRecord(r)) << r;
  const size_t before = FirstLines().size();
  Team_Punkte_Berechnen(Hooks());
  EXPECT_TRUE(BoxesSince(before).empty());
  ASSERT_TRUE(other->Unlock().ok());
  // A game reset to 0 : 0 counts for nobody again.
  Result("01", 0, 0);
  Team_Punkte_Berechnen(Hooks());
  EXPECT_EQ(Totals()[1], "02|0|0|0|0|0");
}

TEST_F(SpielplanTest, TheComputationWaitsForALockAndTheNumberingStops) {
  Teams(3);
  Oks(1);
  Spielplan_Berechnen(Hooks());
  Result("02", 3, 1);
  std::unique_ptr<plat::table::WorkArea> other = Elsewhere("KSPIEL");
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(*other->LockRecord(2));
  // The numbering gives up at the locked played game.
  printed_ = 0;
  Oks(1);
  EXPECT_FALSE(Spielplan_Schreiben(Hooks()));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                               "Spiel-ID: 02 kann nicht aktualisiert werden!",
                               "Ergebnis (anderer PC) fertig eintragen und erneut berechnen!"}));
  EXPECT_EQ(printed_, 0);
  // The plan computation asks until the lock is free: the other side lets
  // go while the second conflict message is shown.
  int conflicts = 0;
  HookedResponder hooked([&](const std::vector<std::string>& lines) {
    if (lines.front() == "Konflikt SatzSperre(KSPIEL_S)!" && ++conflicts == 2) {
      (void)other->Unlock();
    }
  });
  {
    ResponderScope scope(hooked);
    Spielplan_Berechnen(Hooks());
  }
  EXPECT_EQ(conflicts, 2);
  EXPECT_EQ(Rows("KSPIEL", 1, {"SPIEL_ID", "SPIEL_NR"})[1], "02|01");
}

TEST(NextOpenGameTest, HighestScoreFirstAndTheFirstOfEqualOnes) {
  const std::vector<OpenGame> open = {{"01", "01", "02"}, {"02", "01", "03"}, {"03", "02", "03"}};
  std::map<std::string, int> games = {{"01", 2}, {"02", 1}, {"03", 1}};
  const auto of = [&games](const std::string& t) { return games.count(t) ? games[t] : 0; };
  EXPECT_EQ(NextOpenGame(open, of), 2u);
  games["03"] = 2;
  EXPECT_EQ(NextOpenGame(open, of), 0u);  // 997 each: the first
  EXPECT_EQ(NextOpenGame({{"09", "98", "99"}}, of), 0u);
}

}  // namespace
}  // namespace juv::kicker
