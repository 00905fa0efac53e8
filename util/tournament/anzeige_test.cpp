// The tournament window's display without widgets: the ranking grid, the
// picture rotation and the picture's place in its box; and the refresh
// thread that hands snapshots to the window while results are saved.
#include "util/tournament/anzeige.h"

#include <atomic>
#include <thread>

#include "framework/access/table_registry.h"
#include "util/tournament/kicker_test_fixture.h"
#include "util/tournament/refresh.h"
#include "util/tournament/spielplan.h"

namespace juv::kicker {
namespace {

class AnzeigeTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    OpenTables();
  }
};

TEST_F(AnzeigeTest, RankingShowsTheBestTeamFirstAndEmptyRowsAfter) {
  EXPECT_EQ(RankingCaptions(), RankingCells{});
  Teams(3);
  responder_.AnswerKey(kKeyReturn);
  Spielplan_Berechnen({});
  Result("01", 12, 5);  // 01-02
  Result("03", 2, 5);   // 02-03
  Team_Punkte_Berechnen({});
  const RankingCells cells = RankingCaptions();
  EXPECT_EQ(cells[0], (RankingRow{"1", "Team 1", "1", "1", "12:5", "7"}));
  EXPECT_EQ(cells[1], (RankingRow{"2", "Team 3", "1", "1", "5:2", "3"}));
  EXPECT_EQ(cells[2], (RankingRow{"3", "Team 2", "2", "0", "7:17", "-10"}));
  EXPECT_EQ(cells[3], RankingRow{});
  EXPECT_EQ(cells[14], RankingRow{});
}

TEST_F(AnzeigeTest, FourteenTeamsLeaveTheLastRowEmpty) {
  Teams(14);
  const RankingCells cells = RankingCaptions();
  EXPECT_EQ(cells[13][0], "14");
  EXPECT_EQ(cells[14], RankingRow{});
}

TEST(PictureTest, RotationGoesRoundAndStopsAtADoubledName) {
  const std::vector<std::string> three = {"a.jpg", "b.gif", "c.jpg"};
  std::string name = "c.jpg";
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) shown.push_back(name = NextGrafikFilename(three, name));
  EXPECT_EQ(shown, (std::vector<std::string>{"a.jpg", "b.gif", "c.jpg", "a.jpg"}));
  EXPECT_EQ(NextGrafikFilename(three, "fremd.jpg"), "a.jpg");
  EXPECT_EQ(NextGrafikFilename({}, "x.jpg"), "x.jpg");
  const std::vector<std::string> defaults = {"kicker2011.gif", "kicker2011_faces1.jpg",
                                             "kicker2011_faces1.jpg"};
  EXPECT_EQ(NextGrafikFilename(defaults, "kicker2011_faces1.jpg"), "kicker2011_faces1.jpg");
  EXPECT_TRUE(IsDrawablePicture("bild.Jpg.bak"));
  EXPECT_FALSE(IsDrawablePicture("bild.png"));
}

TEST(PictureTest, PicturesShrinkProportionallyAndAreCentred) {
  EXPECT_EQ(FitPicture(570, 160), (Box{6, 20, 285, 80}));
  EXPECT_EQ(FitPicture(300, 300), (Box{108, 20, 80, 80}));
  EXPECT_EQ(FitPicture(100, 50), (Box{98, 35, 100, 50}));
}

TEST_F(AnzeigeTest, RefreshSnapshotsFollowResultsSavedElsewhere) {
  SetTableRegistry({{"KTEAMS", 3, (root_ / "F" / "ALLGEM" / "DATEN").string() + "/"},
                    {"KSPIEL", 4, (root_ / "F" / "ALLGEM" / "DATEN").string() + "/"}});
  Teams(4);
  responder_.AnswerKey(kKeyReturn);
  Spielplan_Berechnen({});
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());

  auto mailbox = std::make_shared<Mailbox<TurnierSnapshot>>();
  std::atomic<int> notified{0};
  std::unique_ptr<JUV_ExtraThread> refresh =
      MakeTurnierRefresh(0, {"a.jpg", "b.jpg"}, "a.jpg", mailbox, [&] { ++notified; });
  refresh->start();

  // Another workstation saves results meanwhile.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    for (int goals = 1; goals <= 20; ++goals) {
      Result("01", goals, 20 - goals + 1);
      Team_Punkte_Berechnen({});
    }
    (void)plat::table::CurrentTableContext().CloseAll();
    writing = false;
  });
  int taken = 0;
  while (refresh->passes() < 1000 || writing) {
    if (mailbox->Take()) ++taken;
    std::this_thread::yield();
  }
  writer.join();
  // The next pass after the last save shows the final ranking.
  const int after = refresh->passes();
  while (refresh->passes() < after + 2) std::this_thread::yield();
  std::optional<TurnierSnapshot> last;
  while (!last) last = mailbox->Take();
  refresh->terminate();
  refresh->Wait();
  OpenTables();
  EXPECT_EQ(last->ranking, RankingCaptions());
  EXPECT_EQ(last->ranking[0][1], "Team 1");
  EXPECT_TRUE(last->picture == "a.jpg" || last->picture == "b.jpg");
  EXPECT_GT(taken, 0);
  EXPECT_GE(notified.load(), 1000);
}

}  // namespace
}  // namespace juv::kicker
