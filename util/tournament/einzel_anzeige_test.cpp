// The main window's ranking pages, the number formats of its cells, where
// the game browser opens, and the refresh pass against a workstation that
// saves results meanwhile.
#include "util/tournament/einzel_anzeige.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_registry.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_tabelle.h"
#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

class EinzelAnzeigeTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
  }

  // Player `id` with figures; the percentage orders the ranking.
  void Ranked(const std::string& id, double proz, const std::string& aktiv = "J", int puts = 0,
              int gets = 0, int spiele = 0) {
    Player({.id = id, .name = "  P" + id + " ", .aktiv = aktiv, .akt_spiel = spiele});
    plat::table::WorkArea* p = plat::table::CurrentTableContext().Find("ETRANK_S");
    ASSERT_TRUE(*p->LockRecord());
    ASSERT_TRUE(p->Put("AKT_PROZ", proz).ok());
    ASSERT_TRUE(p->Put("AKT_PUTS", puts).ok());
    ASSERT_TRUE(p->Put("AKT_GETS", gets).ok());
    ASSERT_TRUE(p->Put("AKT_DIFF", puts - gets).ok());
    ASSERT_TRUE(CommitAndUnlock("ETRANK_S"));
  }

  // "place name" of every row, "" for a blank row.
  static std::vector<std::string> Places(const std::vector<RankingRow>& rows) {
    std::vector<std::string> out;
    for (const RankingRow& r : rows) out.push_back(r[0].empty() ? "" : r[0] + " " + r[1]);
    return out;
  }

  static std::vector<std::string> Expected(int from, int to, int blanks,
                                           const std::function<std::string(int)>& player) {
    std::vector<std::string> out;
    for (int place = from; place <= to; ++place)
      out.push_back(std::to_string(place) + " " + player(place));
    out.insert(out.end(), static_cast<size_t>(blanks), "");
    return out;
  }
};

TEST_F(EinzelAnzeigeTest, PageDownShowsFromTheSixteenthActivePlayer) {
  // 35 active players, player i with 100 - i percent, and inactive ones at
  // both ends of the ranking and between them.
  Ranked("900", 100, "N");
  for (int i = 1; i <= 35; ++i) {
    Ranked(ThreeDigits(i), 100 - i);
    if (i % 7 == 0) Ranked(ThreeDigits(100 + i), 100 - i - 0.5, "N", 3, 1);
  }
  Ranked("901", 0, "N");
  const auto player = [](int place) { return "P" + ThreeDigits(place); };
  EXPECT_EQ(Places(ShowStaticsCaptions(20)), Expected(1, 20, 0, player));
  EXPECT_EQ(Places(ShowStaticsCaptions(20, true)), Expected(16, 35, 0, player));
  // The next refresh shows the first page again.
  EXPECT_EQ(Places(ShowStaticsCaptions(20)), Expected(1, 20, 0, player));
}

TEST_F(EinzelAnzeigeTest, ShortRankingsLeaveBlankRowsAndPageDownNeedsASixteenth) {
  struct Case {
    int active;
    bool inactive_after_15th;
    int first_on_page_down;
    int shown_on_page_down;
  } cases[] = {{25, false, 16, 10}, {15, false, 1, 15}, {16, true, 16, 1}, {3, false, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    for (int i = 1; i <= c.active; ++i) {
      Ranked(ThreeDigits(i), 100 - i);
      if (i == 15 && c.inactive_after_15th) Ranked("500", 100 - i - 0.5, "N");
    }
    const auto player = [](int place) { return "P" + ThreeDigits(place); };
    const int first_page = std::min(c.active, 20);
    EXPECT_EQ(Places(ShowStaticsCaptions(20)), Expected(1, first_page, 20 - first_page, player));
    const int last = c.first_on_page_down + c.shown_on_page_down - 1;
    EXPECT_EQ(Places(ShowStaticsCaptions(20, true)),
              Expected(c.first_on_page_down, last, 20 - c.shown_on_page_down, player));
    plat::table::WorkArea* p = plat::table::CurrentTableContext().Find("ETRANK_S");
    for (plat::Status s = p->GoTop(); s.ok() && !p->eof(); s = p->GoTop()) {
      ASSERT_TRUE(*p->LockRecord());
      ASSERT_TRUE(p->Delete().ok());
      ASSERT_TRUE(CommitAndUnlock("ETRANK_S"));
    }
  }
}

// Players equal in percentage, goal difference and goals scored share a
// place, in the window and in the print alike; a tie across the top of the
// second page keeps the place it has on the first.
TEST_F(EinzelAnzeigeTest, TiedPlayersSharePlacesAsInThePrint) {
  Ranked("001", 75, "J", 9, 3);
  Ranked("002", 60, "J", 8, 4);
  Ranked("003", 60, "J", 8, 4);
  Ranked("004", 60, "J", 9, 5);  // the same difference, more goals
  Ranked("005", 50, "J", 8, 4);
  const std::vector<std::string> expected = {"1 P001", "2 P004", "3 P002", "3 P003", "5 P005"};
  std::vector<std::string> shown = Places(ShowStaticsCaptions(5));
  std::sort(shown.begin() + 2, shown.begin() + 4);  // the tied pair in either order
  EXPECT_EQ(shown, expected);
  std::vector<std::string> printed;
  for (const ErgebnisZeile& row : GetErgebnisTabelle()) {
    printed.push_back(std::to_string(row.platz_aktuell) + " " + plat::xbase::AllTrim(row.name));
  }
  std::sort(printed.begin() + 2, printed.begin() + 4);
  EXPECT_EQ(printed, expected);

  // Players 6 to 14 below, then four alike on places 15 to 18, then two more.
  for (int i = 6; i <= 14; ++i) Ranked(ThreeDigits(i), 50 - i);
  for (int i = 15; i <= 18; ++i) Ranked(ThreeDigits(i), 20, "J", 4, 4);
  for (int i = 19; i <= 20; ++i) Ranked(ThreeDigits(i), 20 - i);
  std::vector<std::string> first;
  for (const RankingRow& row : ShowStaticsCaptions(20)) first.push_back(row[0]);
  EXPECT_EQ(std::vector<std::string>(first.begin() + 14, first.end()),
            (std::vector<std::string>{"15", "15", "15", "15", "19", "20"}));
  std::vector<std::string> second;
  for (const RankingRow& row : ShowStaticsCaptions(20, true)) second.push_back(row[0]);
  EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 6),
            (std::vector<std::string>{"15", "15", "15", "19", "20", ""}));
}

TEST_F(EinzelAnzeigeTest, CellsAreFormattedAsTheGridShowsThem) {
  Ranked("001", 100, "J", 5, 12, 3);
  Ranked("002", 66.6667, "J", 25, 17, 4);
  Ranked("003", 0, "J", 0, 100, 1);
  const std::vector<RankingRow> rows = ShowStaticsCaptions(3);
  EXPECT_EQ(rows[0], (RankingRow{"1", "P001", "3", "100,00", "5:12", "-7"}));
  EXPECT_EQ(rows[1], (RankingRow{"2", "P002", "4", "66,67", "25:17", "8"}));
  EXPECT_EQ(rows[2], (RankingRow{"3", "P003", "1", "0,00", "0:100", "***"}));
}

TEST_F(EinzelAnzeigeTest, TheGameBrowserOpensFourGamesBeforeTheFirstWithoutAGoal) {
  EXPECT_EQ(GetSpielAuswahlStart(), (SpielAuswahlStart{20, "   "}));
  Players(4);
  for (int g = 1; g <= 10; ++g)
    Game(ThreeDigits(g), {"001", "002", "003", "004"}, g <= 6 ? 5 : 0, 0);
  // The cursor starts four rows down, on game 007, the next to play.
  EXPECT_EQ(GetSpielAuswahlStart(), (SpielAuswahlStart{10, "003", 4}));
  for (int g = 11; g <= 40; ++g) Game(ThreeDigits(g), {"001", "002", "003", "004"});
  EXPECT_EQ(GetSpielAuswahlStart(), (SpielAuswahlStart{18, "003", 4}));
}

TEST_F(EinzelAnzeigeTest, TheGameBrowserStartsOnTheNextGameToPlay) {
  struct Case {
    int played;  // of five games, the first ones
    SpielAuswahlStart expected;
  };
  const Case cases[] = {
      {0, {5, "001", 0}},  // nothing above the first game
      {2, {5, "001", 2}},  // fewer than four played: all of them above
      {5, {5, "002", 3}},  // all played: on the last game
  };
  Players(4);
  for (int g = 1; g <= 5; ++g) Game(ThreeDigits(g), {"001", "002", "003", "004"});
  plat::table::WorkArea* games = plat::table::CurrentTableContext().Find("ETGAME_S");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    for (int g = 1; g <= 5; ++g) {
      ASSERT_TRUE(games->Goto(static_cast<plat::table::RecNo>(g)).ok());
      ASSERT_TRUE(*games->LockRecord());
      ASSERT_TRUE(games->Put("T1_TORE", g <= c.played ? 5 : 0).ok());
      ASSERT_TRUE(games->Commit().ok());
      ASSERT_TRUE(games->Unlock().ok());
    }
    EXPECT_EQ(GetSpielAuswahlStart(), c.expected);
  }
}

TEST_F(EinzelAnzeigeTest, RefreshSnapshotsFollowResultsSavedElsewhere) {
  const std::string folder = (root_ / "F" / "KICKER2" / "DATEN").string() + "/";
  SetTableRegistry({{"ETRANK", 4, folder}, {"ETGAME", 1, folder}});
  Players(4);
  Game("001", {"001", "002", "003", "004"});
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());

  auto mailbox = std::make_shared<kicker::Mailbox<EinzelSnapshot>>();
  std::atomic<int> notified{0};
  std::unique_ptr<JUV_ExtraThread> refresh =
      MakeEinzelRefresh(0, kAnzeigeZeilen, mailbox, [&] { ++notified; });
  refresh->start();

  // Another workstation counts a running score up and recomputes.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    EinzelTurnier turnier;
    for (int goals = 1; goals <= 10; ++goals) {
      ASSERT_TRUE(LESEN("ETGAME_S", 1, plat::Value(std::string("001"))));
      ASSERT_TRUE(SATZSPERRE("ETGAME_S"));
      plat::table::WorkArea* game = plat::table::CurrentTableContext().Find("ETGAME_S");
      ASSERT_TRUE(game->Put("T1_TORE", goals).ok());
      ASSERT_TRUE(game->Put("T2_TORE", 1).ok());
      ASSERT_TRUE(CommitAndUnlock("ETGAME_S"));
      turnier.Team_Punkte_Berechnen();
    }
    (void)plat::table::CurrentTableContext().CloseAll();
    writing = false;
  });
  int taken = 0;
  while (refresh->passes() < 300 || writing) {
    if (mailbox->Take()) ++taken;
    std::this_thread::yield();
  }
  writer.join();
  const int after = refresh->passes();
  while (refresh->passes() < after + 2) std::this_thread::yield();
  std::optional<EinzelSnapshot> last;
  while (!last) last = mailbox->Take();
  refresh->terminate();
  refresh->Wait();
  OpenTables();
  EXPECT_EQ(last->ranking, ShowStaticsCaptions());
  EXPECT_EQ(last->ranking[0][4], "10:1");
  EXPECT_GT(taken, 0);
  EXPECT_GE(notified.load(), 300);
}

}  // namespace
}  // namespace juv::einzel
