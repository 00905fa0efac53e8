// The ranking tables of the print: shared places, the final table over
// complete rounds and its sort keys.
#include "util/tournament/einzel_tabelle.h"

#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

class EinzelTabelleTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
  }

  void Figures(const std::string& id, double proz, int diff, int puts,
               const std::string& aktiv = "J") {
    Player({.id = id, .aktiv = aktiv});
    plat::table::WorkArea* p = plat::table::CurrentTableContext().Find("ETRANK_S");
    ASSERT_TRUE(*p->LockRecord());
    ASSERT_TRUE(p->Put("AKT_PROZ", proz).ok());
    ASSERT_TRUE(p->Put("AKT_DIFF", diff).ok());
    ASSERT_TRUE(p->Put("AKT_PUTS", puts).ok());
    ASSERT_TRUE(p->Put("AKT_GETS", puts - diff).ok());
    ASSERT_TRUE(p->Commit().ok());
    ASSERT_TRUE(p->Unlock().ok());
  }

  static std::vector<std::string> Places(const std::vector<ErgebnisZeile>& rows, bool ende) {
    std::vector<std::string> out;
    for (const ErgebnisZeile& r : rows)
      out.push_back(r.play_id + ":" + std::to_string(ende ? r.platz_ende : r.platz_aktuell));
    return out;
  }
};

TEST_F(EinzelTabelleTest, TheCurrentRankingSharesPlacesOfEqualNeighbours) {
  Figures("001", 60, 4, 20);
  Figures("002", 75, 1, 10);
  Figures("003", 50, 2, 12);
  Figures("004", 60, 4, 20);
  Figures("005", 0, 0, 0, "N");    // never played: left out
  Figures("006", 10, -3, 2, "N");  // deactivated after playing: kept
  const std::vector<ErgebnisZeile> rows = GetErgebnisTabelle();
  EXPECT_EQ(Places(rows, false),
            (std::vector<std::string>{"002:1", "004:2", "001:2", "003:4", "006:5"}));
  EXPECT_EQ(rows[0].sort_key, "DUMMY");
  // A different difference parts the two.
  Figures("007", 60, 3, 20);
  EXPECT_EQ(Places(GetErgebnisTabelle(), false),
            (std::vector<std::string>{"002:1", "004:2", "001:2", "007:4", "003:5", "006:6"}));
}

TEST_F(EinzelTabelleTest, TheFinalTableCountsCompleteRoundsAndSharesPlaces) {
  // Four active players, each in 20 decided games beside three inactive
  // ones: 15, 12, 12 and 10 wins, 5:3 won, 3:5 lost.
  Players(4);
  for (const char* id : {"005", "006", "007"}) Player({.id = id, .aktiv = "N"});
  int game = 0;
  const int wins[] = {15, 12, 12, 10};
  for (int p = 0; p < 4; ++p) {
    for (int g = 0; g < 20; ++g) {
      const bool won = g < wins[p];
      Game(ThreeDigits(++game), {ThreeDigits(p + 1), "005", "006", "007"}, won ? 5 : 3, won ? 3 : 5,
           won ? "J" : "N", won ? "N" : "J");
    }
  }
  // Beyond the complete rounds: not counted. Without a winner: nobody.
  Game(ThreeDigits(++game), {"001", "005", "004", "006"}, 0, 9, "N", "J");
  Game(ThreeDigits(++game), {"001", "005", "004", "006"});
  EinzelTurnier turnier;
  turnier.Team_Punkte_Berechnen();
  const std::vector<ErgebnisZeile> rows = GetEndErgebnisTabelle(turnier);
  ASSERT_EQ(rows.size(), 4u);
  for (const ErgebnisZeile& r : rows) EXPECT_EQ(r.spiele, 20) << r.play_id;
  EXPECT_EQ(Places(rows, true), (std::vector<std::string>{"001:1", "003:2", "002:2", "004:4"}));
  EXPECT_EQ(rows[0].proz, 75);
  EXPECT_EQ(rows[1].proz, 60);
  EXPECT_EQ(rows[3].proz, 50);
  EXPECT_EQ(rows[1].sort_key, EndSortKey(60, 8, 84, "003"));
  EXPECT_EQ(rows[1].sort_key, "      600000 1008   84003");

  // An active player without a decided game makes every row zero.
  Player({.id = "008"});
  const std::vector<ErgebnisZeile> none = GetEndErgebnisTabelle(turnier);
  EXPECT_EQ(none.size(), 5u);
  for (const ErgebnisZeile& r : none) {
    EXPECT_EQ(r.spiele, 0) << r.play_id;
    EXPECT_EQ(r.platz_ende, 1) << r.play_id;
  }
}

TEST(EinzelSortKeyTest, DifferencesSortNumericallyAsText) {
  EXPECT_EQ(EndSortKey(75, -3, 12, "004"), "      750000  997   12004");
  EXPECT_EQ(EndSortKey(66.6667, 12, 30, "010"), "      666667 1012   30010");
  EXPECT_GT(EndSortKey(60, 12, 5, "001"), EndSortKey(60, -3, 5, "009"));
}

}  // namespace
}  // namespace juv::einzel
