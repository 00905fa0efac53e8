// The individual ranking's result entry without its window: live writes of
// the running score, the game now and next, the save with its winner
// flags, a result counted down to 0 : 0 that opens the game again, the
// draw question, and the locks on every way out.
#include "util/tournament/einzel_ergebnis.h"

#include "framework/util/sound.h"
#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

class EinzelErgebnisTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
    player_ = SetTonePlayer([this](const Tone& t) { tones_.push_back(t.frequency); });
    Player({.id = "001", .name = "Anna"});
    Player({.id = "002", .name = "Bernd"});
    Player({.id = "003", .name = "Cem & Co"});
    Player({.id = "004", .name = "Dora"});
    Game("001", {"001", "002", "003", "004"});
    Game("002", {"001", "003", "002", "004"});
    Game("003", {"001", "004", "002", "003"});
  }
  void TearDown() override {
    SetTonePlayer(player_);
    EinzelTest::TearDown();
  }

  std::unique_ptr<EinzelErgebnis> Open(const std::string& id) {
    EXPECT_TRUE(Spiel_Sperren(id));
    auto entry = std::make_unique<EinzelErgebnis>();
    entry->Write_Actual_Game();
    return entry;
  }

  std::string Jetzt() {
    return Records("EJETZT_S", 1, {"FIXKEY", "AKT_SPIEL", "NEXT_SPIEL"}).at(0);
  }

  // "T1_TORE|T2_TORE|T1_WIN_JN|T2_WIN_JN|SAVETIME" of game `id`.
  std::string GameRow(const std::string& id) {
    for (const std::string& row :
         Records("ETGAME", 1,
                 {"SPIEL_ID", "T1_TORE", "T2_TORE", "T1_WIN_JN", "T2_WIN_JN", "SAVETIME"})) {
      if (row.substr(0, 3) == id) return row.substr(4);
    }
    return "<none>";
  }

  bool FreeElsewhere(const std::string& table, plat::table::RecNo recno) {
    std::unique_ptr<plat::table::WorkArea> area = Elsewhere(table);
    plat::Result<bool> locked = area->LockRecord(recno);
    return locked.ok() && *locked;
  }

  void Clock(int minute) {
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 10, .minute = minute, .second = 5});
  }

  void Click(EinzelErgebnis& entry, int team, int change, int times) {
    for (int i = 0; i < times; ++i) EXPECT_TRUE(entry.Ergebnis_PlusMinus(team, change));
  }

  TonePlayer player_;
  std::vector<double> tones_;
};

TEST_F(EinzelErgebnisTest, SavingThreeToFiveGivesTeamTwoTheWinAndNamesTheNextGame) {
  EinzelTurnier turnier;
  auto entry = Open("001");
  EXPECT_EQ(entry->Team_Name(1), "Anna & Bernd");
  EXPECT_EQ(entry->Team_Name(2), "Cem & Co & Dora");
  EXPECT_EQ(Jetzt(), "000|001|002");
  Clock(12);
  Click(*entry, 1, +1, 3);
  Click(*entry, 2, +1, 5);
  // Each click is stored at once, without flags, for the monitors.
  EXPECT_EQ(GameRow("001"), "3|5| | |10:12:05");
  EXPECT_FALSE(FreeElsewhere("ETGAME", 1));
  Clock(14);
  EXPECT_EQ(entry->Ergebnis_Speichern([&] { turnier.Team_Punkte_Berechnen(); }),
            EinzelErgebnis::Ende::kSchliessen);
  EXPECT_EQ(GameRow("001"), "3|5|N|J|10:14:05");
  EXPECT_EQ(Jetzt(), "000|000|002");
  EXPECT_TRUE(FreeElsewhere("ETGAME", 1));
  EXPECT_TRUE(FreeElsewhere("EJETZT", 1));
  EXPECT_EQ(Records("ETRANK", 1, {"PLAY_ID", "AKT_SPIEL", "AKT_WIN", "AKT_PROZ"}),
            (std::vector<std::string>{"001|1|0|0.0000", "002|1|0|0.0000", "003|1|1|100.0000",
                                      "004|1|1|100.0000"}));
}

TEST_F(EinzelErgebnisTest, AResultCountedDownToNothingOpensTheGameAgain) {
  EinzelTurnier turnier;
  auto entry = Open("002");
  Click(*entry, 1, +1, 5);
  Click(*entry, 2, +1, 2);
  (void)entry->Ergebnis_Speichern([&] { turnier.Team_Punkte_Berechnen(); });
  EXPECT_EQ(GameRow("002").substr(0, 7), "5|2|J|N");
  EXPECT_EQ(Jetzt(), "000|000|001");

  entry = Open("002");
  EXPECT_EQ(Jetzt(), "000|002|001");
  Click(*entry, 1, -1, 5);
  Click(*entry, 2, -1, 2);
  EXPECT_FALSE(entry->Ergebnis_PlusMinus(2, -1));
  EXPECT_EQ(tones_, std::vector<double>{100});
  // Nothing asked: the stored score is 0 : 0 already.
  EXPECT_EQ(entry->Ergebnis_Speichern([&] { turnier.Team_Punkte_Berechnen(); }),
            EinzelErgebnis::Ende::kSchliessen);
  EXPECT_EQ(GameRow("002"), "0|0| | |        ");
  EXPECT_EQ(Records("ETRANK", 1, {"PLAY_ID", "AKT_SPIEL"}),
            (std::vector<std::string>{"001|0", "002|0", "003|0", "004|0"}));
  EXPECT_TRUE(FirstLines().empty());
}

TEST_F(EinzelErgebnisTest, ALevelScoreAsksForAWinner) {
  auto entry = Open("003");
  Click(*entry, 1, +1, 4);
  Click(*entry, 2, +1, 4);
  responder_.AnswerKey(13);  // "Ergebnis korrigieren?" yes: the window stays
  EXPECT_EQ(entry->Ergebnis_Speichern({}), EinzelErgebnis::Ende::kBleibtOffen);
  EXPECT_FALSE(FreeElsewhere("ETGAME", 3));
  responder_.AnswerKey(27);  // no: closed with the live score, no flags
  EXPECT_EQ(entry->Ergebnis_Speichern({}), EinzelErgebnis::Ende::kSchliessen);
  EXPECT_EQ(GameRow("003").substr(0, 7), "4|4| | ");
  EXPECT_EQ(Jetzt(), "000|000|001");
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Ergebnis ungültig:", "Es muss einen Sieger geben!",
                                      "Ergebnis korrigieren?"}));
}

TEST_F(EinzelErgebnisTest, UndoAndClosingReleaseEveryLock) {
  int recomputed = 0;
  auto entry = Open("001");
  Click(*entry, 1, +1, 2);
  EXPECT_TRUE(entry->Geaendert());
  entry->Ergebnis_Undo([&] { ++recomputed; });
  EXPECT_FALSE(entry->Geaendert());
  EXPECT_EQ(recomputed, 1);
  EXPECT_EQ(GameRow("001").substr(0, 3), "0|0");
  // Undo leaves the game announced; closing lets go of both records.
  EXPECT_EQ(Jetzt(), "000|001|002");
  entry->ReleaseLocks();
  EXPECT_TRUE(FreeElsewhere("ETGAME", 1));
  EXPECT_TRUE(FreeElsewhere("EJETZT", 1));
}

TEST_F(EinzelErgebnisTest, AGameOrTheGameNowHeldElsewhereIsLeftAlone) {
  std::unique_ptr<plat::table::WorkArea> games = Elsewhere("ETGAME");
  ASSERT_TRUE(*games->LockRecord(2));
  Oks(1);
  EXPECT_FALSE(Spiel_Sperren("002"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Konflikt SatzSperre(ETGAME_S)!",
                                                     "...da ist schon jemand dran!"}));
  EXPECT_FALSE(Spiel_Sperren("009"));
  ASSERT_TRUE(games->Close().ok());

  auto first = Open("001");
  std::unique_ptr<plat::table::WorkArea> jetzt = Elsewhere("EJETZT");
  first->ReleaseLocks();
  ASSERT_TRUE(*jetzt->LockRecord(1));
  auto second = Open("003");
  EXPECT_EQ(Jetzt(), "000|001|002");
  second->ReleaseLocks();
}

}  // namespace
}  // namespace juv::einzel
