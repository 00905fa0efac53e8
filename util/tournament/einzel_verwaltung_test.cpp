// The individual ranking's administration: new players and their checks,
// ids under the file lock with two workstations adding at once, who plays
// through the chooser, and the start and end of a tournament behind the
// password, also when another workstation holds a player.
#include "util/tournament/einzel_verwaltung.h"

#include <set>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/base/password_hash.h"
#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

// A secrets line holding a hash of `password`, with a low count to keep the
// tests quick.
std::string HashLine(const char* name, const char* password) {
  return std::string(name) + "=" + MakePasswordHash(password, 1000);
}

class EinzelVerwaltungTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    Secrets({HashLine("KICKERTURNIER2_HASH", "864")});
    OpenTables();
  }

  void Secrets(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::filesystem::path file = Put("config/tonvera/secrets.ini", text);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  EinzelHooks Hooks() {
    return {.show_statics = [this] { ++shown_; },
            .stop_refresh = [this] { ++stopped_; },
            .start_refresh = [this] { ++started_; },
            .spieler_auswahl =
                [this](std::vector<std::string>& aktiv, std::vector<std::string>& inaktiv) {
                  offered_aktiv_ = aktiv;
                  offered_inaktiv_ = inaktiv;
                  if (!chosen_) return false;
                  aktiv = *chosen_;
                  return true;
                }};
  }

  std::vector<std::string> PlayerRows() {
    return Records("ETRANK", 1, {"PLAY_ID", "NAME", "AKTIV_JN"});
  }

  static std::string Trimmed(std::string row) {
    while (row.find("  ") != std::string::npos) row.erase(row.find("  "), 1);
    return row;
  }

  std::vector<std::string> TrimmedPlayerRows() {
    std::vector<std::string> rows;
    for (std::string row : PlayerRows()) {
      const size_t bar = row.rfind('|');
      rows.push_back(plat::xbase::Trim(row.substr(0, bar)) + row.substr(bar));
    }
    return rows;
  }

  // Answers for one new player named `name`.
  void NewPlayer(const std::string& name) {
    responder_.AnswerKey(10);  // "Neu"
    responder_.AnswerText(name);
  }

  std::optional<std::vector<std::string>> chosen_;
  std::vector<std::string> offered_aktiv_, offered_inaktiv_;
  int shown_ = 0, stopped_ = 0, started_ = 0;
};

TEST_F(EinzelVerwaltungTest, NewPlayersGetTheNextIdAndBadNamesAreRefused) {
  NewPlayer("Anna");
  responder_.AnswerKey(13);  // "Neuen Spieler anlegen?"
  responder_.AnswerKey(13);  // "Weiteren Spieler anlegen?"
  struct Refusal {
    const char* name;
    const char* message;
  } refusals[] = {{"aNNA", "aNNA ist bereits angelegt - dann auswählen!"},
                  {"Be(rnd", "Be(rnd enthält Klammerzeichen - unzulässig!"},
                  {"Bernd)", "Bernd) enthält Klammerzeichen - unzulässig!"},
                  {"   ", " ist leer - unzulässig!"}};
  for (const Refusal& r : refusals) {
    NewPlayer(r.name);
    responder_.AnswerKey(kKeyReturn);
  }
  responder_.AnswerKey(10);
  responder_.AnswerCancel();  // the name input: back to the first question
  NewPlayer(" Bernd");
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);          // no further player
  responder_.AnswerKey(kKeyReturn);  // the re-planning: too few players
  EinzelTurnier turnier(Hooks());
  const size_t boxes = FirstLines().size();
  Spieler_Neu(turnier);
  EXPECT_EQ(TrimmedPlayerRows(), (std::vector<std::string>{"001|Anna|J", "002| Bernd|J"}));
  std::vector<std::string> errors;
  for (const TestResponder::Shown& box : responder_.shown()) {
    if (box.picture == kPictureError) errors.push_back(box.lines.front());
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"aNNA ist bereits angelegt - dann auswählen!",
                                              "Be(rnd enthält Klammerzeichen - unzulässig!",
                                              "Bernd) enthält Klammerzeichen - unzulässig!",
                                              " ist leer - unzulässig!",
                                              "Es müssen mindestens 4 Spieler ausgewählt sein!"}));
  EXPECT_GT(FirstLines().size(), boxes);
  EXPECT_GE(shown_, 1);
}

TEST_F(EinzelVerwaltungTest, NoAtTheConfirmationEndsTheDialogueWithoutAPlayer) {
  NewPlayer("Anna");
  responder_.AnswerKey(27);
  EinzelTurnier turnier(Hooks());
  Spieler_Neu(turnier);
  EXPECT_TRUE(PlayerRows().empty());
  EXPECT_EQ(shown_, 1);
}

TEST_F(EinzelVerwaltungTest, TheChooserDecidesWhoPlaysAndThePlanFollows) {
  for (int i = 1; i <= 6; ++i) Player({.id = ThreeDigits(i), .aktiv = i <= 2 ? "J" : "N"});
  EinzelTurnier turnier(Hooks(), SeededRandom(11));
  // Closed without saving: nothing changes, no plan.
  responder_.AnswerKey(13);
  Spieler_Neu(turnier);
  EXPECT_EQ(offered_aktiv_, (std::vector<std::string>{"Spieler 001 (001)", "Spieler 002 (002)"}));
  EXPECT_EQ(offered_inaktiv_.size(), 4u);
  EXPECT_TRUE(Games().empty());

  chosen_ = std::vector<std::string>{"Spieler 002 (002)", "Spieler 003 (003)", "Spieler 004 (004)",
                                     "Spieler 006 (006)"};
  responder_.AnswerKey(13);
  responder_.AnswerKey(kKeyReturn);  // the plan is made
  Spieler_Neu(turnier);
  std::vector<std::string> aktiv;
  for (const std::string& row : Records("ETRANK", 1, {"PLAY_ID", "AKTIV_JN"})) aktiv.push_back(row);
  EXPECT_EQ(aktiv,
            (std::vector<std::string>{"001|N", "002|J", "003|J", "004|J", "005|N", "006|J"}));
  EXPECT_GE(Games().size(), 10u);
  EXPECT_EQ(LastMeldung(),
            std::vector<std::string>{"Der Spielplan wurde erfolgreich erstellt/korrigiert!"});
}

TEST_F(EinzelVerwaltungTest, TwoWorkstationsAddingPlayersAtOnceNeverShareAnId) {
  Player({.id = "003"});
  // A deleted player's id is not given again.
  plat::table::WorkArea* players = plat::table::CurrentTableContext().Find("ETRANK_S");
  ASSERT_TRUE(*players->LockRecord());
  ASSERT_TRUE(players->Delete().ok());
  ASSERT_TRUE(CommitAndUnlock("ETRANK_S"));
  auto add = [this](const std::string& prefix) {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(NeuerSpieler(prefix + std::to_string(i)));
    (void)plat::table::CurrentTableContext().CloseAll();
  };
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  // On a loaded machine one thread may wait past the lock's patience: the
  // conflict box is then answered with its default, "OK" (wait again).
  TestResponder waiting(TestResponder::Policy::kTakeDefault);
  {
    ResponderScope scope(waiting);
    std::thread one(add, "A");
    std::thread other(add, "B");
    one.join();
    other.join();
  }
  for (const std::string& line : waiting.MessageLines()) {
    EXPECT_TRUE(line.starts_with("Konflikt SatzSperre(ETRANK_S)!") ||
                line.starts_with("Bitte klicken") || line.starts_with("mehr erscheint"))
        << line;
  }
  OpenTables();
  std::set<std::string> ids;
  for (const std::string& row : Records("ETRANK", 1, {"PLAY_ID"})) ids.insert(row);
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_EQ(*ids.begin(), "004");
  EXPECT_EQ(*ids.rbegin(), "053");
}

TEST_F(EinzelVerwaltungTest, NoIdAfterTheLast) {
  Player({.id = "999"});
  Oks(1);
  EXPECT_FALSE(NeuerSpieler("Zu viel"));
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Keine Spieler-ID mehr frei!"});
  EXPECT_EQ(PlayerRows().size(), 1u);
}

TEST_F(EinzelVerwaltungTest, ThePasswordComesFromTheSecretsFile) {
  struct Case {
    std::vector<std::string> secrets;
    const char* typed;  // nullptr: no input shown
    bool ok;
    const char* message;
  } cases[] = {
      {{HashLine("KICKERTURNIER2_HASH", "864")}, " 864 ", true, nullptr},
      {{HashLine("KICKERTURNIER2_HASH", "Abc")}, "abc", false, "Falsches Passwort!"},
      {{HashLine("KICKERTURNIER2_HASH", "864")}, "8640", false, "Falsches Passwort!"},
      {{"KICKERTURNIER2_HASH="}, nullptr, false, "Kein Turnier-Passwort eingerichtet!"},
      // A password in clear is no stored password, under either name.
      {{"KICKERTURNIER2_HASH=864"}, nullptr, false, "Kein Turnier-Passwort eingerichtet!"},
      {{"Kickerturnier2_Passwort=864"}, nullptr, false, "Kein Turnier-Passwort eingerichtet!"},
      {{HashLine("KICKERTURNIER_HASH", "864")}, nullptr, false,
       "Kein Turnier-Passwort eingerichtet!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secrets.front());
    Secrets(c.secrets);
    if (c.typed != nullptr) responder_.AnswerText(c.typed);
    if (c.message != nullptr) Oks(1);
    EXPECT_EQ(CheckPasswort(), c.ok);
    if (c.message != nullptr) {
      EXPECT_EQ(LastMeldung(), std::vector<std::string>{c.message});
    }
  }
}

TEST_F(EinzelVerwaltungTest, TheEndAddsTheCurrentFiguresToTheTotalsOnce) {
  auto player = [this](const std::string& id, int ttl_spiel, int ttl_win, int akt_spiel,
                       int akt_win) {
    Player({.id = id, .akt_runde = 4, .akt_spiel = akt_spiel, .akt_win = akt_win});
    plat::table::WorkArea* p = plat::table::CurrentTableContext().Find("ETRANK_S");
    ASSERT_TRUE(*p->LockRecord());
    ASSERT_TRUE(p->Put("TTL_SPIEL", ttl_spiel).ok());
    ASSERT_TRUE(p->Put("TTL_WIN", ttl_win).ok());
    ASSERT_TRUE(p->Put("TTL_TOURS", 2).ok());
    ASSERT_TRUE(p->Put("AKT_PUTS", 17).ok());
    ASSERT_TRUE(CommitAndUnlock("ETRANK_S"));
  };
  player("001", 7, 3, 3, 2);
  player("002", 5, 5, 0, 0);
  player("003", 0, 0, 3, 1);
  player("004", 0, 0, 3, 2);
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  // Another workstation holds player 003: the end stops there.
  std::unique_ptr<plat::table::WorkArea> elsewhere = Elsewhere("ETRANK");
  ASSERT_TRUE(elsewhere->Goto(3).ok());
  ASSERT_TRUE(*elsewhere->LockRecord());
  EinzelTurnier turnier(Hooks());
  responder_.AnswerText("864");
  responder_.AnswerKey(13);
  Oks(1);
  EXPECT_FALSE(Turnier_Ende(turnier));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Spieler: Spieler 003" + std::string(29, ' ') +
                                                         " kann nicht aktualisiert werden!",
                                                     "Turnier muss erneut neu gestartet werden!"}));
  EXPECT_EQ(stopped_, 1);
  EXPECT_EQ(started_, 1);  // the refresh runs again all the same
  ASSERT_TRUE(elsewhere->Close().ok());

  responder_.AnswerText("864");
  responder_.AnswerKey(13);
  EXPECT_TRUE(Turnier_Ende(turnier));
  EXPECT_EQ(
      Records("ETRANK", 1,
              {"PLAY_ID", "AKTIV_JN", "AKT_SPIEL", "AKT_WIN", "AKT_PUTS", "AKT_RUNDE", "TTL_SPIEL",
               "TTL_WIN", "TTL_PROZ", "TTL_TOURS"}),
      (std::vector<std::string>{"001|N|0|0|0|0|10|5|50.0000|3", "002|N|0|0|0|0|5|5|0.0000|2",
                                "003|N|0|0|0|0|3|1|33.3333|3", "004|N|0|0|0|0|3|2|66.6667|3"}));
  EXPECT_EQ(started_, 2);
  // The games stay for the print.
  EXPECT_EQ(Games().size(), 1u);
}

TEST_F(EinzelVerwaltungTest, ANewTournamentResetsThePlayersAndDeletesTheGames) {
  Players(4);
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("002", {"001", "003", "002", "004"});
  const std::string before = TableBytes("ETRANK") + TableBytes("ETGAME");
  EinzelTurnier turnier(Hooks());
  // Abbruch at the question, and a wrong password: nothing changes.
  responder_.AnswerText("864");
  responder_.AnswerKey(27);
  EXPECT_FALSE(Turnier_Neu(turnier));
  responder_.AnswerText("865");
  Oks(1);
  EXPECT_FALSE(Turnier_Neu(turnier));
  EXPECT_EQ(TableBytes("ETRANK") + TableBytes("ETGAME"), before);
  EXPECT_EQ(stopped_, 0);

  responder_.AnswerText("864");
  responder_.AnswerKey(13);
  EXPECT_TRUE(Turnier_Neu(turnier));
  EXPECT_TRUE(Games().empty());
  EXPECT_EQ(Records("ETRANK", 1, {"PLAY_ID", "AKTIV_JN", "TTL_PROZ"}),
            (std::vector<std::string>{"001|N|99.0000", "002|N|98.0000", "003|N|97.0000",
                                      "004|N|96.0000"}));
  EXPECT_EQ(stopped_, 1);
  EXPECT_EQ(started_, 1);
}

}  // namespace
}  // namespace juv::einzel
