// The individual ranking's monitor: the game list around the game now with
// the looks of the game now and next, the goals cells, and the refresh
// pass while another workstation enters a result.
#include "util/tournament/einzel_monitor.h"

#include <atomic>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_registry.h"
#include "util/tournament/einzel_ergebnis.h"
#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

using kicker::GameLook;

class EinzelMonitorTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
    ASSERT_TRUE(Use("EJETZT", "READONLY"));
    Player({.id = "001", .name = "Anna"});
    Player({.id = "002", .name = "Bernd"});
    Player({.id = "003", .name = "Cem"});
    Player({.id = "004", .name = "Dora", .aktiv = "N"});
  }

  void Games(int n, int with_goals) {
    for (int g = 1; g <= n; ++g)
      Game(ThreeDigits(g), {"001", "002", "003", "004"}, g <= with_goals ? 5 : 0,
           g <= with_goals ? 3 : 0);
  }

  void Jetzt(const std::string& now, const std::string& next) {
    Add("EJETZT_S", {{"FIXKEY", "000"}, {"AKT_SPIEL", now}, {"NEXT_SPIEL", next}});
    ASSERT_TRUE(plat::table::CurrentTableContext().Find("EJETZT_S")->Unlock().ok());
  }

  // "nr:look" of every shown game, looks as n(ormal), j(etzt), i(dle next),
  // b(usy next).
  static std::vector<std::string> Looks(const EinzelMonitorSnapshot& shown) {
    std::vector<std::string> out;
    for (const EinzelGameRow& row : shown.games) {
      if (row.nr.empty()) continue;
      const char look = row.look == GameLook::kJetzt      ? 'j'
                        : row.look == GameLook::kNextIdle ? 'i'
                        : row.look == GameLook::kNextBusy ? 'b'
                                                          : 'n';
      if (look != 'n' || out.empty() || row.nr == std::to_string(out.size()))
        out.push_back(row.nr + ":" + look);
    }
    return out;
  }

  static std::pair<std::string, std::string> Span(const EinzelMonitorSnapshot& shown) {
    std::string first, last;
    for (const EinzelGameRow& row : shown.games) {
      if (row.nr.empty()) continue;
      if (first.empty()) first = row.nr;
      last = row.nr;
    }
    return {first, last};
  }
};

TEST_F(EinzelMonitorTest, TheListFollowsTheGameNowWithItsLooks) {
  Games(30, 2);
  Jetzt("003", "004");
  EinzelMonitorSnapshot shown = MonitorCaptions();
  EXPECT_EQ(Span(shown), (std::pair<std::string, std::string>{"1", "20"}));
  EXPECT_EQ(shown.games[2].look, GameLook::kJetzt);
  EXPECT_EQ(shown.games[3].look, GameLook::kNextBusy);
  EXPECT_EQ(shown.games[4].look, GameLook::kNormal);
  EXPECT_EQ(shown.games[0].team_1, "Anna & Bernd");
  EXPECT_EQ(shown.games[0].team_2, "Cem & Dora");
  EXPECT_EQ(shown.games[0].tore, "5:3");
  EXPECT_EQ(shown.games[2].tore, "");
  // Only the three active players are ranked; the other rows are blank.
  for (int r = 0; r < 3; ++r) EXPECT_NE(shown.ranking[r][1], "Dora");
  EXPECT_EQ(shown.ranking[3], RankingRow{});

  plat::table::WorkArea* jetzt = plat::table::CurrentTableContext().Find("EJETZT_S");
  ASSERT_TRUE(jetzt->GoTop().ok());
  ASSERT_TRUE(*jetzt->LockRecord());
  ASSERT_TRUE(jetzt->Put("AKT_SPIEL", "012").ok());
  ASSERT_TRUE(CommitAndUnlock("EJETZT_S"));
  shown = MonitorCaptions();
  EXPECT_EQ(Span(shown), (std::pair<std::string, std::string>{"7", "26"}));
  EXPECT_EQ(shown.games[5].look, GameLook::kJetzt);
}

TEST_F(EinzelMonitorTest, WithoutAGameNowTheFirstGameWithoutGoalsIsNext) {
  Games(12, 8);
  // No EJETZT record yet.
  EinzelMonitorSnapshot shown = MonitorCaptions();
  EXPECT_EQ(Span(shown), (std::pair<std::string, std::string>{"4", "12"}));
  EXPECT_EQ(shown.games[5].nr, "9");
  EXPECT_EQ(shown.games[5].look, GameLook::kNextIdle);
  // A stored next game does not count without a game now.
  Jetzt("000", "011");
  EXPECT_EQ(MonitorCaptions(), shown);
  // A game now that is no game counts as none.
  plat::table::WorkArea* jetzt = plat::table::CurrentTableContext().Find("EJETZT_S");
  ASSERT_TRUE(jetzt->GoTop().ok());
  ASSERT_TRUE(*jetzt->LockRecord());
  ASSERT_TRUE(jetzt->Put("AKT_SPIEL", "077").ok());
  ASSERT_TRUE(CommitAndUnlock("EJETZT_S"));
  EXPECT_EQ(MonitorCaptions(), shown);
}

TEST_F(EinzelMonitorTest, AllGamesPlayedShowFromTheFirstWithoutHighlight) {
  Games(3, 3);
  Game("004", {"001", "002", "003", "009"}, 100, 7, "J", "N");
  const EinzelMonitorSnapshot shown = MonitorCaptions();
  EXPECT_EQ(Span(shown), (std::pair<std::string, std::string>{"1", "4"}));
  for (const EinzelGameRow& row : shown.games) EXPECT_EQ(row.look, GameLook::kNormal) << row.nr;
  EXPECT_EQ(shown.games[3].tore, "**:7");
  EXPECT_EQ(shown.games[3].team_2, "Cem & 009???");
  EXPECT_EQ(shown.games[4], EinzelGameRow{});
}

TEST_F(EinzelMonitorTest, RefreshSnapshotsFollowAResultEnteredElsewhere) {
  const std::string folder = (root_ / "F" / "KICKER2" / "DATEN").string() + "/";
  SetTableRegistry({{"ETRANK", 4, folder}, {"ETGAME", 1, folder}, {"EJETZT", 1, folder}});
  Games(6, 0);
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());

  auto mailbox = std::make_shared<kicker::Mailbox<EinzelMonitorSnapshot>>();
  std::atomic<int> notified{0};
  std::unique_ptr<JUV_ExtraThread> refresh =
      MakeEinzelMonitorRefresh(0, kAnzeigeZeilen, mailbox, [&] { ++notified; });
  refresh->start();

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    EinzelTurnier turnier;
    for (const char* id : {"001", "002", "003"}) {
      ASSERT_TRUE(Spiel_Sperren(id));
      EinzelErgebnis entry;
      entry.Write_Actual_Game();
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(entry.Ergebnis_PlusMinus(1, +1));
      (void)entry.Ergebnis_Speichern([&] { turnier.Team_Punkte_Berechnen(); });
      entry.ReleaseLocks();
    }
    (void)plat::table::CurrentTableContext().CloseAll();
    writing = false;
  });
  while (refresh->passes() < 200 || writing) {
    (void)mailbox->Take();
    std::this_thread::yield();
  }
  writer.join();
  const int after = refresh->passes();
  while (refresh->passes() < after + 2) std::this_thread::yield();
  std::optional<EinzelMonitorSnapshot> last;
  while (!last) last = mailbox->Take();
  refresh->terminate();
  refresh->Wait();
  OpenTables();
  ASSERT_TRUE(Use("EJETZT", "READONLY"));
  EXPECT_EQ(*last, MonitorCaptions());
  EXPECT_EQ(last->games[2].tore, "5:0");
  EXPECT_EQ(last->games[3].look, GameLook::kNextIdle);
  EXPECT_GE(notified.load(), 200);
}

}  // namespace
}  // namespace juv::einzel
