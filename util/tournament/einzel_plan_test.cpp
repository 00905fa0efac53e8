// The pairing, the plan extension and the current figures of the
// individual ranking: the worked example with scripted draws, extensions
// of a fresh tournament, refusals that change nothing, and the figures
// recomputed from the games.
#include "util/tournament/einzel_plan.h"

#include <map>
#include <set>

#include "framework/access/record_primitives.h"
#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

class EinzelPlanTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
  }

  std::vector<std::string> ActiveIds(const std::vector<ActivePlayer>& rows) {
    std::vector<std::string> ids;
    for (const ActivePlayer& row : rows) ids.push_back(row.play_id);
    return ids;
  }

  // Checks what every extended plan must hold.
  void ExpectSoundPlan(size_t min_games, int min_slots) {
    std::map<std::string, int> slots;
    const std::vector<std::string> games = Games();
    EXPECT_GE(games.size(), min_games);
    for (size_t g = 0; g < games.size(); ++g) {
      EXPECT_EQ(games[g].substr(0, 3), ThreeDigits(static_cast<int>(g + 1)));
      std::set<std::string> in_game;
      for (int p = 0; p < 4; ++p) {
        const std::string id = games[g].substr(4 + 4 * p, 3);
        EXPECT_TRUE(in_game.insert(id).second) << games[g];
        ++slots[id];
      }
    }
    for (const std::string& row : Records("ETRANK", 1, {"PLAY_ID", "AKT_RUNDE", "AKTIV_JN"})) {
      const std::string id = row.substr(0, 3);
      EXPECT_EQ(row.substr(4, row.size() - 6), std::to_string(slots[id])) << row;
      if (row.ends_with("J")) {
        EXPECT_GE(slots[id], min_slots) << row;
      }
    }
  }

  // Sets AKTIV_JN of player `id` from another workstation.
  void SetAktivElsewhere(const std::string& id, const std::string& aktiv) {
    std::unique_ptr<plat::table::WorkArea> players = Elsewhere("ETRANK");
    for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
      if (players->Get("PLAY_ID")->AsString() != id) continue;
      ASSERT_TRUE(*players->LockRecord());
      ASSERT_TRUE(players->Put("AKTIV_JN", aktiv).ok());
      ASSERT_TRUE(players->Commit().ok());
      ASSERT_TRUE(players->Unlock().ok());
    }
    ASSERT_TRUE(players->Close().ok());
  }
};

TEST_F(EinzelPlanTest, ActivePlayersAreSplitIntoHalvesByTheirAllTimePercentage) {
  struct Case {
    int n;
    std::vector<int> parts;  // in the order of the percentages, best first
  } cases[] = {{1, {0}},          {2, {1, 2}},          {3, {1, 0, 2}},
               {4, {1, 1, 2, 2}}, {5, {1, 1, 0, 2, 2}}, {6, {1, 1, 1, 2, 2, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Players(c.n);
    EinzelTurnier turnier;
    std::vector<ActivePlayer> rows = turnier.Get_ActivePlayers();
    std::sort(rows.begin(), rows.end(),
              [](const ActivePlayer& x, const ActivePlayer& y) { return x.play_id < y.play_id; });
    std::vector<int> parts;
    for (const ActivePlayer& row : rows) parts.push_back(row.part);
    EXPECT_EQ(parts, c.parts);
    plat::table::WorkArea* players = plat::table::CurrentTableContext().Find("ETRANK_S");
    for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->GoTop()) {
      ASSERT_TRUE(*players->LockRecord());
      ASSERT_TRUE(players->Delete().ok());
      ASSERT_TRUE(CommitAndUnlock("ETRANK_S"));
    }
  }
}

TEST_F(EinzelPlanTest, TheRecountOrdersByPlannedGamesAndWritesOnlyChangedCounters) {
  Player({.id = "001", .akt_runde = 7});
  Player({.id = "002", .akt_runde = 1});
  Player({.id = "003", .akt_runde = 0});
  Player({.id = "004", .aktiv = "N", .akt_runde = 5});
  Game("001", {"002", "002", "003", "004"}, 3, 2, "J", "N");
  EinzelTurnier turnier;
  EXPECT_EQ(ActiveIds(turnier.Get_ActivePlayers()),
            (std::vector<std::string>{"001", "002", "003"}));
  // Player 002 stands twice in the game and counts twice; 004 is inactive
  // and keeps his stored counter.
  const std::vector<ActivePlayer> rows = turnier.Get_ActivePlayers(true);
  EXPECT_EQ(ActiveIds(rows), (std::vector<std::string>{"001", "003", "002"}));
  EXPECT_EQ(rows[2].runde, 2);
  EXPECT_EQ(Records("ETRANK", 1, {"PLAY_ID", "AKT_RUNDE"}),
            (std::vector<std::string>{"001|0", "002|2", "003|1", "004|5"}));
  const std::vector<PlayerListRow> all = turnier.Get_AllPlayers();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[3], (PlayerListRow{"Spieler 004", "004", "N"}));
}

TEST_F(EinzelPlanTest, TheWorkedExampleDrawsTeamsByTheirPenalties) {
  // Percentages giving the table parts 004 1, 001 1, 003 0, 005 2, 002 2.
  Player({.id = "001", .ttl_proz = 80, .akt_runde = 2});
  Player({.id = "002", .ttl_proz = 20, .akt_runde = 2});
  Player({.id = "003", .ttl_proz = 50, .akt_runde = 2});
  Player({.id = "004", .ttl_proz = 90, .akt_runde = 1});
  Player({.id = "005", .ttl_proz = 30, .akt_runde = 1});
  Game("001", {"001", "002", "003", "004"});
  Game("002", {"001", "005", "002", "003"});
  draws_.script = {2, 3};
  EinzelTurnier turnier({}, draws_.Source());

  EXPECT_EQ(turnier.Team1Ermitteln(1), (Team{"005", "004"}));
  EXPECT_EQ(ActiveIds(turnier.aCalcActivPlayers),
            (std::vector<std::string>{"004", "005", "001", "003", "002"}));
  EXPECT_EQ(turnier.last_penalties, (std::vector<std::pair<std::string, int>>{
                                        {"004", 0}, {"003", 9}, {"002", 14}, {"001", 20}}));

  EXPECT_EQ(turnier.Team2Ermitteln("005", "004", 1), (Team{"002", "003"}));
  EXPECT_EQ(turnier.last_penalties,
            (std::vector<std::pair<std::string, int>>{{"003", 20}, {"001", 21}}));
  // Two first-player draws (two and three candidates); the partners stood
  // alone at their lowest penalty.
  EXPECT_EQ(draws_.bounds, (std::vector<int>{2, 3}));
}

TEST_F(EinzelPlanTest, OppositionCountsOnlyGamesWithTheCandidateInTeamOne) {
  Players(6);
  // 005 faced both 001 and 002 from team 1; 006 faced them from team 2.
  Game("001", {"005", "003", "001", "002"});
  Game("002", {"001", "002", "006", "004"});
  EinzelTurnier turnier({}, draws_.Source());
  turnier.aCalcActivPlayers = turnier.Get_ActivePlayers(true);
  // Remaining: 003 (1), 004 (1), 005 (1), 006 (1); the first draw gives 003.
  const Team team = turnier.Team2Ermitteln("001", "002", 1);
  EXPECT_EQ(team[0], "003");
  std::map<std::string, int> penalty(turnier.last_penalties.begin(), turnier.last_penalties.end());
  // 005: partner of 003 once (11) plus both opponents from team 1 (2);
  // 006 faced them from team 2 only; 004 shares no part with 003.
  EXPECT_EQ(penalty["005"], 11 + 2);
  EXPECT_EQ(penalty["006"], 0);
  EXPECT_EQ(penalty["004"], 0);
}

TEST_F(EinzelPlanTest, AFreshTournamentOfFivePlayersGetsTenGamesAndTwoForEach) {
  for (unsigned seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    Players(5);
    EinzelTurnier turnier({}, SeededRandom(seed));
    Oks(1);
    EXPECT_EQ(turnier.Spielplan_Berechnen(), std::optional<bool>(true));
    EXPECT_EQ(LastMeldung(),
              std::vector<std::string>{"Der Spielplan wurde erfolgreich erstellt/korrigiert!"});
    ExpectSoundPlan(10, 2);
    // The next round starts afresh.
    for (const char* alias : {"ETGAME_S", "ETRANK_S"}) {
      plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
      for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->GoTop()) {
        ASSERT_TRUE(*area->LockRecord());
        ASSERT_TRUE(area->Delete().ok());
        ASSERT_TRUE(CommitAndUnlock(alias));
      }
    }
  }
}

TEST_F(EinzelPlanTest, ExtendingDeletesOpenGamesAndClosesTheNumbering) {
  Players(4);
  Game("002", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("003", {"001", "003", "002", "004"});
  Game("005", {"001", "004", "002", "003"}, 1, 5, "N", "J");
  Game("009", {"003", "004", "001", "002"}, 5, 4, "J", "N");
  EinzelTurnier turnier({}, SeededRandom(3));
  Oks(1);
  EXPECT_EQ(turnier.Spielplan_Berechnen(), std::optional<bool>(true));
  const std::vector<std::string> games = Games();
  ASSERT_GE(games.size(), 3u + 10u);
  EXPECT_EQ(games[0], "001|001|002|003|004|5|3|J|N");
  EXPECT_EQ(games[1], "002|001|004|002|003|1|5|N|J");
  EXPECT_EQ(games[2], "003|003|004|001|002|5|4|J|N");
  EXPECT_EQ(games[3].substr(20), "0|0| | ");
  ExpectSoundPlan(13, 3 + 2);
}

TEST_F(EinzelPlanTest, TooFewPlayersOrALockedGameRefuseBeforeAnyChange) {
  Players(3);
  Game("001", {"001", "002", "003", "001"});
  const std::string before = TableBytes("ETGAME");
  EinzelTurnier turnier({}, draws_.Source());
  Oks(1);
  EXPECT_EQ(turnier.Spielplan_Berechnen(), std::optional<bool>(false));
  EXPECT_EQ(LastMeldung(),
            std::vector<std::string>{"Es müssen mindestens 4 Spieler ausgewählt sein!"});
  EXPECT_EQ(TableBytes("ETGAME"), before);

  Player({.id = "004"});
  EXPECT_TRUE(turnier.AllGamesLockable());
  std::unique_ptr<plat::table::WorkArea> elsewhere = Elsewhere("ETGAME");
  ASSERT_TRUE(elsewhere->GoTop().ok());
  ASSERT_TRUE(*elsewhere->LockRecord());
  EXPECT_FALSE(turnier.AllGamesLockable());
  Oks(1);
  EXPECT_EQ(turnier.Spielplan_Berechnen(true), std::optional<bool>(false));
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Es trägt gerade jemand ein Spielergebnis ein!",
                                      "Diese Aktion muss erst abgeschlossen werden!"}));
  EXPECT_EQ(TableBytes("ETGAME"), before);
  ASSERT_TRUE(elsewhere->Close().ok());
  EXPECT_TRUE(turnier.AllGamesLockable());
}

TEST_F(EinzelPlanTest, InteractiveExtensionAddsTheAskedGamesAndCancelChangesNothing) {
  Players(5);
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("002", {"005", "001", "002", "003"});
  const std::string before = TableBytes("ETGAME");
  EinzelTurnier turnier({}, SeededRandom(5));
  responder_.AnswerCancel();
  EXPECT_EQ(turnier.Spielplan_Berechnen(true), std::nullopt);
  EXPECT_EQ(TableBytes("ETGAME"), before);
  std::vector<std::string> asked;
  for (const TestResponder::Shown& box : responder_.shown())
    if (box.title == "Spielplan erweitern") asked = box.lines;
  EXPECT_EQ(asked, (std::vector<std::string>{"Um wie viele Spiele soll der Plan ergänzt werden?",
                                             "Anzahl Runden kalkuliert: 0",
                                             "Anzahl Spiele kalkuliert: 1"}));

  responder_.AnswerText("3");
  Oks(1);
  EXPECT_EQ(turnier.Spielplan_Berechnen(true), std::optional<bool>(true));
  EXPECT_EQ(Games().size(), 1u + 3u);
  ExpectSoundPlan(4, 0);
}

TEST_F(EinzelPlanTest, ATeamThatCannotBeFormedEndsWithTheErrorAlone) {
  Players(5);
  bool once = true;
  // Another workstation deactivates three players during the first draw.
  draws_.on_draw = [&] {
    if (!once) return;
    once = false;
    for (const char* id : {"002", "003", "004"}) SetAktivElsewhere(id, "N");
  };
  EinzelTurnier turnier({}, draws_.Source());
  responder_.AnswerText("5");
  const size_t boxes = FirstLines().size();
  EXPECT_EQ(turnier.Spielplan_Berechnen(true), std::optional<bool>(false));
  const std::vector<std::string> lines = FirstLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(boxes), lines.end()),
            std::vector<std::string>{
                "Fehler bei der Ermittlung der nächsten Spiele - Shit! Programmfehler!"});
  EXPECT_EQ(Games().size(), 1u);
}

TEST_F(EinzelPlanTest, FiguresAreRecomputedFromAllGames) {
  Players(4);
  Player({.id = "005", .aktiv = "N", .akt_spiel = 9});
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("002", {"001", "003", "002", "004"}, 5, 1, "J", "N");
  Game("003", {"004", "003", "001", "002"}, 5, 2, "J", "N");
  Game("004", {"001", "004", "002", "003"}, 3, 2);       // running score
  Game("005", {"001", "004", "002", "003"}, 0, 0, "J");  // a slot only
  int shown = 0;
  EinzelTurnier turnier({.show_statics = [&] { ++shown; }});
  turnier.Team_Punkte_Berechnen();
  EXPECT_EQ(Records("ETRANK", 1,
                    {"PLAY_ID", "AKT_PROZ", "AKT_SPIEL", "AKT_WIN", "AKT_PUTS", "AKT_GETS",
                     "AKT_DIFF", "AKT_RUNDE"}),
            (std::vector<std::string>{"001|50.0000|4|2|15|11|4|5", "002|25.0000|4|1|10|16|-6|5",
                                      "003|50.0000|4|2|15|11|4|5", "004|25.0000|4|1|12|14|-2|5",
                                      "005|0.0000|0|0|0|0|0|0"}));
  EXPECT_EQ(shown, 1);
  // Unchanged figures are not written again: the table stays as it is.
  const std::string before = TableBytes("ETRANK");
  turnier.Team_Punkte_Berechnen();
  EXPECT_EQ(TableBytes("ETRANK"), before);
}

TEST_F(EinzelPlanTest, TwoWinsInThreeGamesGiveTwoThirds) {
  Players(4);
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("002", {"001", "003", "002", "004"}, 5, 1, "J", "N");
  Game("003", {"001", "004", "002", "003"}, 2, 5, "N", "J");
  EinzelTurnier().Team_Punkte_Berechnen();
  EXPECT_EQ(Records("ETRANK", 1, {"PLAY_ID", "AKT_PROZ"}),
            (std::vector<std::string>{"001|66.6667", "002|66.6667", "003|66.6667", "004|0.0000"}));
  EXPECT_EQ(EinzelTurnier::GetAnzRundenKomplett({}), 0);
  EXPECT_EQ(EinzelTurnier::GetAnzRundenBerechnet({}), 0);
}

}  // namespace
}  // namespace juv::einzel
