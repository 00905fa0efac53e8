// The result entry without its window: live writes of the running score,
// the game now and next, undo, the save with its questions, the locks on
// every way out, and the game picker's rows and start.
#include "util/tournament/ergebnis_eintrag.h"

#include <thread>

#include "framework/util/sound.h"
#include "util/tournament/kicker_test_fixture.h"
#include "util/tournament/spielplan.h"

namespace juv::kicker {
namespace {

class ErgebnisEintragTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    OpenTables();
    player_ = SetTonePlayer([this](const Tone& t) { tones_.push_back(t.frequency); });
    Teams(4);
    responder_.AnswerKey(kKeyReturn);
    Spielplan_Berechnen({});
  }
  void TearDown() override {
    SetTonePlayer(player_);
    KickerTest::TearDown();
  }

  // Opens the entry on game `id` as Ergebnis_Eintragen does.
  std::unique_ptr<ErgebnisEintrag> Open(const std::string& id) {
    EXPECT_TRUE(Spiel_Sperren(id));
    auto entry = std::make_unique<ErgebnisEintrag>();
    entry->Write_Actual_Game();
    return entry;
  }

  std::string Jetzt() { return Records("KJETZT_S", 1, {"AKT_SPIEL", "NEXT_SPIEL"}).at(0); }

  std::string Game(const std::string& id) {
    for (const std::string& row :
         Records("KSPIEL", 1, {"SPIEL_ID", "TORE_ID_1", "TORE_ID_2", "SAVETIME"})) {
      if (row.substr(0, 2) == id) return row.substr(3);
    }
    return "<none>";
  }

  // True when another workstation could lock record `recno` of `table`.
  bool FreeElsewhere(const std::string& table, plat::table::RecNo recno) {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / (table + ".DBF");
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    if (!area.ok()) return false;
    plat::Result<bool> locked = (*area)->LockRecord(recno);
    return locked.ok() && *locked;
  }

  TonePlayer player_;
  std::vector<double> tones_;
  int recomputed_ = 0;
};

TEST_F(ErgebnisEintragTest, TheRunningScoreIsWrittenAndSavedWithAWinner) {
  // Game "01" (teams 01-02) has number 01; "06" is next in the order of play.
  auto entry = Open("01");
  EXPECT_EQ(entry->Team_Name(1), "Team 1:");
  EXPECT_EQ(Jetzt(), "01|02");
  plat::os::SetTestClock(
      {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 10, .minute = 12, .second = 5});
  EXPECT_TRUE(entry->Ergebnis_PlusMinus(1, +1));
  EXPECT_TRUE(entry->Ergebnis_PlusMinus(1, +1));
  EXPECT_TRUE(entry->Ergebnis_PlusMinus(2, +1));
  EXPECT_EQ(Game("01"), "2|1|10:12:05");
  EXPECT_TRUE(entry->Geaendert());
  EXPECT_EQ(entry->Ergebnis_Speichern([this] { ++recomputed_; }),
            ErgebnisEintrag::Ende::kSchliessen);
  EXPECT_EQ(recomputed_, 1);
  EXPECT_EQ(Jetzt(), "00|02");
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 1));
  EXPECT_TRUE(FreeElsewhere("KJETZT", 1));
}

TEST_F(ErgebnisEintragTest, CountsStayBetweenZeroAndNinetyNine) {
  auto entry = Open("02");
  EXPECT_FALSE(entry->Ergebnis_PlusMinus(2, -1));
  EXPECT_EQ(Game("02"), "0|0|        ");
  entry->Check_Input(1, 99);
  EXPECT_FALSE(entry->Ergebnis_PlusMinus(1, +1));
  EXPECT_EQ(tones_, (std::vector<double>{100, 100}));
  entry->Check_Input(2, -5);
  EXPECT_EQ(entry->Tore(2), 0);
  EXPECT_EQ(Game("02").substr(0, 4), "99|0");
  entry->ReleaseLocks();
}

TEST_F(ErgebnisEintragTest, SavingAnOpenGameUnchangedWritesNothing) {
  auto entry = Open("01");
  EXPECT_EQ(entry->Ergebnis_Speichern({}), ErgebnisEintrag::Ende::kSchliessen);
  EXPECT_EQ(Game("01"), "0|0|        ");
  // The first open game in the order of play: this same one.
  EXPECT_EQ(Jetzt(), "00|01");
}

TEST_F(ErgebnisEintragTest, ALevelScoreAsksForAWinner) {
  auto entry = Open("03");
  for (int i = 0; i < 3; ++i) {
    entry->Ergebnis_PlusMinus(1, +1);
    entry->Ergebnis_PlusMinus(2, +1);
  }
  responder_.AnswerKey(13);  // "Ergebnis korrigieren?" Ja: stays open
  EXPECT_EQ(entry->Ergebnis_Speichern({}), ErgebnisEintrag::Ende::kBleibtOffen);
  EXPECT_FALSE(FreeElsewhere("KSPIEL", 3));
  responder_.AnswerKey(27);  // Nein: closes with 3 : 3 stored
  EXPECT_EQ(entry->Ergebnis_Speichern({}), ErgebnisEintrag::Ende::kSchliessen);
  EXPECT_EQ(Game("03").substr(0, 3), "3|3");
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Ergebnis ungültig:", "Es muss einen Sieger geben!",
                                      "Ergebnis korrigieren?"}));
}

TEST_F(ErgebnisEintragTest, ClearingAPlayedResultAsksFirst) {
  Result("04", 5, 3);
  auto entry = Open("04");
  entry->Check_Input(1, 0);
  entry->Check_Input(2, 0);
  // The record holds 0 : 0 already: no question, the game is open again.
  EXPECT_EQ(entry->Ergebnis_Speichern({}), ErgebnisEintrag::Ende::kSchliessen);
  EXPECT_EQ(Game("04").substr(0, 3), "0|0");
}

TEST_F(ErgebnisEintragTest, UndoPutsTheOpeningGoalsBackAndTheCloseFreesTheLocks) {
  Result("05", 4, 2);
  auto entry = Open("05");
  entry->Ergebnis_PlusMinus(1, +1);
  entry->Ergebnis_PlusMinus(2, -1);
  EXPECT_EQ(Game("05").substr(0, 3), "5|1");
  entry->Ergebnis_Undo();
  EXPECT_EQ(Game("05").substr(0, 3), "4|2");
  EXPECT_FALSE(entry->Geaendert());
  // Still the game now; the window's close lets go of everything.
  const std::string jetzt = Jetzt();
  entry->ReleaseLocks();
  EXPECT_EQ(Jetzt(), jetzt);
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 5));
  EXPECT_TRUE(FreeElsewhere("KJETZT", 1));
}

TEST_F(ErgebnisEintragTest, ASecondWorkstationCannotTakeTheSameGameOrKjetzt) {
  auto entry = Open("03");
  std::vector<std::string> refused;
  std::thread other([&] {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    responder_.AnswerKey(kKeyReturn);
    if (!Spiel_Sperren("03")) refused = LastMeldung();
    // Another game works, but KJETZT stays with the first workstation.
    ASSERT_TRUE(Spiel_Sperren("06"));
    ErgebnisEintrag second;
    second.Write_Actual_Game();
    second.ReleaseLocks();
    (void)plat::table::CurrentTableContext().CloseAll();
  });
  other.join();
  EXPECT_EQ(refused, (std::vector<std::string>{"Konflikt SatzSperre(KSPIEL_S)!",
                                               "...da ist schon jemand dran!"}));
  EXPECT_EQ(Jetzt().substr(0, 2), Records("KSPIEL", 1, {"SPIEL_NR"})[2]);
  entry->ReleaseLocks();
  EXPECT_FALSE(Spiel_Sperren("99"));
}

TEST_F(ErgebnisEintragTest, ThePickerOpensNearTheFirstOpenGame) {
  EXPECT_EQ(SpielAuswahlZeilen(), 6);
  EXPECT_EQ(SpielAuswahlStart(), "01");
  // All played: the fourth-last game in the order of play.
  for (const char* id : {"01", "02", "03", "04", "05", "06"}) Result(id, 2, 1);
  EXPECT_EQ(SpielAuswahlStart(), "03");
}

// Up to four played games stand above; the cursor starts on the next game
// to play, never on one already played.
TEST_F(ErgebnisEintragTest, ThePickerStartsOnTheNextGameToPlay) {
  struct Case {
    int played;  // the first games in the order of play
    SpielAuswahlStelle expected;
  };
  const Case cases[] = {
      {0, {"01", 0}}, {2, {"01", 2}}, {5, {"02", 4}}, {6, {"03", 3}},  // all: on the last
  };
  const std::vector<std::string> order = Records("KSPIEL", 4, {"SPIEL_ID"});
  ASSERT_EQ(order.size(), 6u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    for (int i = 0; i < 6; ++i) Result(order[static_cast<size_t>(i)], i < c.played ? 1 : 0, 0);
    EXPECT_EQ(GetSpielAuswahlStelle(), c.expected);
  }
}

}  // namespace
}  // namespace juv::kicker
