// The team league's administration: registering teams and their ids, the
// password gate, renaming, deleting with the games, and a new tournament,
// also while another workstation holds the tables.
#include "util/tournament/team_verwaltung.h"

#include "framework/access/record_primitives.h"
#include "framework/base/password_hash.h"
#include "util/tournament/kicker_test_fixture.h"

namespace juv::kicker {
namespace {

class TeamVerwaltungTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    Secrets({"KICKERTURNIER_HASH=" + MakePasswordHash("864", 1000)});
    OpenTables();
  }

  void Secrets(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::filesystem::path file = Put("config/tonvera/secrets.ini", text);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  AdminHooks Hooks() {
    return {
        .plan = {.show_statics = [this] { ++shown_; }, .focus_ergebnis = [this] { ++focused_; }},
        .team_auswahl = [this] { return chosen_; },
        .stop_refresh = [this] { ++stopped_; },
        .start_refresh = [this] { ++started_; }};
  }

  std::vector<std::string> TeamRows() { return Records("KTEAMS", 1, {"TEAM_ID", "TEAM_NAME"}); }

  // Answers for registering one team named `name` and saying whether
  // another follows.
  void Register(const std::string& name, bool another) {
    responder_.AnswerText(name);
    responder_.AnswerKey(13);
    responder_.AnswerKey(another ? 13 : 27);
  }

  // The plan computation's boxes after a change of teams.
  void PlanBoxes() {
    responder_.AnswerKey(kKeyReturn);  // "Der Spielplan wird neu berechnet/korrigiert!"
    responder_.AnswerKey(kKeyReturn);  // "Der Spielplan wurde erfolgreich ..."
  }

  std::unique_ptr<plat::table::WorkArea> Elsewhere(const std::string& table) {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / (table + ".DBF");
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok());
    return area.ok() ? std::move(*area) : nullptr;
  }

  std::string chosen_;
  int shown_ = 0, focused_ = 0, stopped_ = 0, started_ = 0;
};

TEST_F(TeamVerwaltungTest, TeamsAreRegisteredWithTheNextIdAndThePlanFollows) {
  Register("Die Roten", true);
  responder_.AnswerText("Blau");
  responder_.AnswerKey(27);  // "Nein" at "Neues Team anlegen?": the name again
  Register("Die Blauen", false);
  PlanBoxes();
  EXPECT_TRUE(Team_Neu(Hooks()));
  const std::vector<std::string> teams = TeamRows();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].substr(0, 12), "01|Die Roten");
  EXPECT_EQ(teams[1].substr(0, 13), "02|Die Blauen");
  EXPECT_EQ(Games(), std::vector<std::string>{"01|01|01|02|0|0"});
  // A cancelled name ends the registration; nothing added, no plan.
  const size_t boxes = FirstLines().size();
  responder_.AnswerCancel();
  EXPECT_FALSE(Team_Neu(Hooks()));
  EXPECT_EQ(FirstLines().size(), boxes);
}

// A name of blanks only is refused as a player's is, and asked for again;
// renaming to blanks keeps the old name.
TEST_F(TeamVerwaltungTest, ATeamWithoutANameIsRefused) {
  for (const char* blank : {"", "   "}) {
    SCOPED_TRACE(std::string("'") + blank + "'");
    const size_t boxes = FirstLines().size();
    responder_.AnswerText(blank);
    responder_.AnswerKey(kKeyReturn);  // "Team-Name ist leer - unzulässig!"
    responder_.AnswerCancel();         // the name asked again
    EXPECT_FALSE(Team_Neu(Hooks()));
    EXPECT_TRUE(TeamRows().empty());
    EXPECT_EQ(FirstLines().size(), boxes + 1);
    EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Team-Name ist leer - unzulässig!"});
  }
  Teams(1);
  chosen_ = "01";
  const std::string before = TeamRows()[0];
  responder_.AnswerText("864");
  responder_.AnswerText("  ");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_TRUE(Team_Name_Aendern(Hooks()));
  EXPECT_EQ(TeamRows()[0], before);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Team-Name ist leer - unzulässig!"});
}

TEST_F(TeamVerwaltungTest, IdsAreNotReusedAndRunOutAtNinetyNine) {
  Teams(5);
  ASSERT_TRUE(LESEN("KTEAMS_S", 1, plat::Value("05")));
  plat::table::WorkArea* teams = plat::table::CurrentTableContext().Find("KTEAMS_S");
  ASSERT_TRUE(*teams->LockRecord());
  ASSERT_TRUE(teams->Delete().ok());
  ASSERT_TRUE(teams->Unlock().ok());
  Register("Neu", false);
  PlanBoxes();
  EXPECT_TRUE(Team_Neu(Hooks()));
  EXPECT_EQ(TeamRows().back().substr(0, 2), "06");

  Add("KTEAMS_S", {{"TEAM_ID", "99"}});
  ASSERT_TRUE(teams->Unlock().ok());
  responder_.AnswerText("Zu viel");
  responder_.AnswerKey(13);
  responder_.AnswerKey(kKeyReturn);  // "Keine Team-ID mehr frei!"
  EXPECT_FALSE(Team_Neu(Hooks()));
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Keine Team-ID mehr frei!"});
  EXPECT_EQ(TeamRows().size(), 6u);
}

TEST_F(TeamVerwaltungTest, TheFifteenthTeamIsRefused) {
  Teams(14);
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(Team_Neu(Hooks()));
  EXPECT_EQ(LastMeldung(),
            std::vector<std::string>{"Die maximale Anzahl Teams (14) wurde bereits eingetragen!"});
}

TEST_F(TeamVerwaltungTest, PasswordIsTrimmedAndComparedExactly) {
  struct Case {
    std::optional<std::string> typed;
    bool ok;
  } cases[] = {
      {" 864      ", true}, {"864", true}, {"8645", false}, {"86", false}, {std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or("<cancelled>"));
    if (c.typed) {
      responder_.AnswerText(*c.typed);
    } else {
      responder_.AnswerCancel();
    }
    if (!c.ok) responder_.AnswerKey(kKeyReturn);
    EXPECT_EQ(CheckPasswort(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Falsches Passwort!"});
    }
  }
  // No password in the secrets file, or one kept in clear: refused without
  // asking.
  for (const char* line : {"Anderes=1", "Kickerturnier_Passwort=864", "KICKERTURNIER_HASH=864"}) {
    SCOPED_TRACE(line);
    Secrets({line});
    responder_.AnswerKey(kKeyReturn);
    EXPECT_FALSE(CheckPasswort());
    EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Kein Turnier-Passwort eingerichtet!"});
  }
}

TEST_F(TeamVerwaltungTest, RenamingNeedsThePasswordAndAFreeRecord) {
  Teams(2);
  chosen_ = "02";
  responder_.AnswerText("864");
  responder_.AnswerText("Umbenannt");
  EXPECT_TRUE(Team_Name_Aendern(Hooks()));
  EXPECT_EQ(TeamRows()[1].substr(0, 12), "02|Umbenannt");
  // A cancelled name leaves it and frees the record.
  responder_.AnswerText("864");
  responder_.AnswerCancel();
  EXPECT_TRUE(Team_Name_Aendern(Hooks()));
  EXPECT_EQ(TeamRows()[1].substr(0, 12), "02|Umbenannt");
  std::unique_ptr<plat::table::WorkArea> other = Elsewhere("KTEAMS");
  ASSERT_TRUE(*other->LockRecord(2));
  responder_.AnswerText("864");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(Team_Name_Aendern(Hooks()));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Konflikt SatzSperre(KTEAMS_S)!",
                                                     "Da ändert gerade jemand anderes(?\?\?)"}));
  // Nothing chosen: nothing asked.
  chosen_.clear();
  EXPECT_FALSE(Team_Name_Aendern(Hooks()));
}

TEST_F(TeamVerwaltungTest, DeletingTakesTheGamesAndNeinChangesNothing) {
  Teams(3);
  responder_.AnswerKey(kKeyReturn);
  Spielplan_Berechnen({});
  chosen_ = "03";
  responder_.AnswerText("864");
  responder_.AnswerKey(27);
  EXPECT_TRUE(Team_Loeschen(Hooks()));
  EXPECT_EQ(TeamRows().size(), 3u);
  EXPECT_EQ(focused_, 1);
  responder_.AnswerText("864");
  responder_.AnswerKey(13);
  responder_.AnswerKey(kKeyReturn);  // the plan's closing message
  EXPECT_TRUE(Team_Loeschen(Hooks()));
  EXPECT_EQ(TeamRows().size(), 2u);
  EXPECT_EQ(Games(), std::vector<std::string>{"01|01|01|02|0|0"});
  // A wrong password deletes nothing.
  responder_.AnswerText("000");
  responder_.AnswerKey(kKeyReturn);
  chosen_ = "01";
  EXPECT_FALSE(Team_Loeschen(Hooks()));
  EXPECT_EQ(TeamRows().size(), 2u);
}

TEST_F(TeamVerwaltungTest, NewTournamentEmptiesTheTablesOnlyWhenNobodyElseHasThem) {
  Teams(3);
  responder_.AnswerKey(kKeyReturn);
  Spielplan_Berechnen({});
  // "Abbruch": nothing deleted, the window's tables and thread are back.
  responder_.AnswerText("864");
  responder_.AnswerKey(27);
  EXPECT_TRUE(Turnier_Neu(Hooks()));
  EXPECT_EQ(TeamRows().size(), 3u);
  EXPECT_EQ(stopped_, 1);
  EXPECT_EQ(started_, 1);
  for (const char* alias : {"KTEAMS_S", "KTEAMS", "KSPIEL_S", "KSPIEL"}) {
    EXPECT_NE(plat::table::CurrentTableContext().Find(alias), nullptr) << alias;
  }
  // Another workstation (a monitor) has the teams open: refused.
  {
    std::unique_ptr<plat::table::WorkArea> monitor = Elsewhere("KTEAMS");
    responder_.AnswerText("864");
    responder_.AnswerKey(kKeyReturn);  // the table layer's open failure
    responder_.AnswerKey(kKeyReturn);  // "(1)"
    EXPECT_TRUE(Turnier_Neu(Hooks()));
    EXPECT_EQ(LastMeldung(), std::vector<std::string>{
                                 "Tabellen sind im Zugriff und können nicht gelöscht werden(1)!"});
    EXPECT_EQ(TeamRows().size(), 3u);
  }
  // "Löschen": both tables empty; the next team is "01" again.
  responder_.AnswerText("864");
  responder_.AnswerKey(10);
  EXPECT_TRUE(Turnier_Neu(Hooks()));
  EXPECT_TRUE(TeamRows().empty());
  EXPECT_TRUE(Games().empty());
  Register("Erste", false);
  responder_.AnswerKey(kKeyReturn);
  responder_.AnswerKey(kKeyReturn);  // "Das Spiel ist aus!" (one team)
  responder_.AnswerKey(kKeyReturn);
  EXPECT_TRUE(Team_Neu(Hooks()));
  EXPECT_EQ(TeamRows().front().substr(0, 2), "01");
}

}  // namespace
}  // namespace juv::kicker
