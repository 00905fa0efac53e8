#include "util/tournament/team_verwaltung.h"

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/password_hash.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "framework/util/stored_password.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

// A salted hash of the password (juv_secret_line); a line in clear is none.
constexpr char kTeamVerwaltungPasswortName[] = "KICKERTURNIER_HASH";
const std::vector<std::string> kTeamKeys = {"KTEAMSK1", "KTEAMSK2", "KTEAMSK3"};
const std::vector<std::string> kSpielKeys = {"KSPIELK1", "KSPIELK2", "KSPIELK3", "KSPIELK4"};

WorkArea* TeamVerwaltungArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string TeamVerwaltungText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

void TeamVerwaltungError(const std::string& line) {
  (void)MELDUNG({.lines = {line}, .picture = kPictureError});
}

int TeamVerwaltungAsk(std::vector<std::string> lines, std::vector<MessageButton> buttons) {
  return MELDUNG(
      {.lines = std::move(lines), .buttons = std::move(buttons), .picture = kPictureQuestion});
}

void WaitForLock(const char* alias, const std::function<bool()>& attempt) {
  while (!attempt()) {
    (void)MELDUNG(
        {.lines = {"Konflikt SatzSperre(" + std::string(alias) + ")!",
                   "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
         .picture = kPictureWarning});
    (void)TeamVerwaltungArea(alias);
  }
}

std::string Folder() { return PublicVars().Tonvera + "\\ALLGEM\\DATEN\\"; }

int CountTeams() {
  int count = 0;
  if (WorkArea* teams = TeamVerwaltungArea(kTeams); teams != nullptr && teams->SetOrder(1).ok()) {
    for (plat::Status s = teams->GoTop(); s.ok() && !teams->eof(); s = teams->Skip()) ++count;
  }
  return count;
}

// Appends the team under the file lock: the highest id ever given (deleted
// records too) plus one. False when no id is left.
bool AppendTeam(const std::string& name) {
  WorkArea* teams = TeamVerwaltungArea(kTeamsWrite);
  if (teams == nullptr) return false;
  WaitForLock(kTeamsWrite, [teams] {
    plat::Result<bool> locked = teams->LockFile();
    return locked.ok() && *locked;
  });
  plat::ThreadSettings& settings = plat::CurrentSettings();
  const bool hidden = settings.deleted_hidden;
  settings.deleted_hidden = false;
  int highest = 0;
  if (teams->SetOrder(1).ok() && teams->GoBottom().ok() && !teams->eof()) {
    highest = static_cast<int>(plat::xbase::Val(TeamVerwaltungText(*teams, "TEAM_ID")));
  }
  settings.deleted_hidden = hidden;
  if (highest >= 99) {
    (void)teams->Unlock();
    TeamVerwaltungError("Keine Team-ID mehr frei!");
    return false;
  }
  AppendOrQuit(kTeamsWrite);
  (void)teams->Put("TEAM_ID", TwoDigits(highest + 1));
  (void)teams->Put("TEAM_NAME", name);
  (void)CommitAndUnlock(kTeamsWrite);
  return true;
}

void OpenOrQuit(const char* table, const char* alias, const std::vector<std::string>& keys,
                const char* mode, const std::string& message) {
  if (JUV_USE(table, alias, keys, mode, Folder())) return;
  TeamVerwaltungError(message);
  APPQUIT();
}

}  // namespace

bool CheckPasswort() {
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  const std::optional<plat::Secret> passwort =
      secrets.ok() ? StoredPasswordHash(*secrets, kTeamVerwaltungPasswortName) : std::nullopt;
  if (!passwort) {
    TeamVerwaltungError("Kein Turnier-Passwort eingerichtet!");
    return false;
  }
  const plat::Value typed =
      JUV_CD_INPUT({.lines = {"Zur Vermeidung von möglichen Sapotageakten durch betrunkene",
                              "Berliner Chaoten ist diese Funktion Passwort-geschützt!"},
                    .label = "Passwort:",
                    .xInputVar = std::string(10, ' '),
                    .title = "Passwort-Check",
                    .hidden = true});
  if (typed.IsChar() && VerifyPasswordHash(passwort->Reveal(), xb::AllTrim(typed.AsString()))) {
    return true;
  }
  TeamVerwaltungError("Falsches Passwort!");
  return false;
}

bool Team_Neu(const AdminHooks& hooks) {
  const std::vector<std::string> lines = {
      "Neues Team eintragen:", "Teams können jederzeit nachgemeldet werden, der Spielplan",
      "wird neu berechnet..."};
  bool added = false;
  while (true) {
    Ampel("ROT", "Prüfe Teams...");
    const int count = CountTeams();
    Ampel("GRÜN");
    if (count >= kMaxTeams) {
      TeamVerwaltungError("Die maximale Anzahl Teams (14) wurde bereits eingetragen!");
      break;
    }
    const plat::Value name = JUV_CD_INPUT({.lines = lines,
                                           .label = "Team-Name:",
                                           .xInputVar = std::string(40, ' '),
                                           .title = "Teameintrag",
                                           .fixed_font = false});
    if (!name.IsChar()) break;
    // A team without a name could not be told apart in the ranking or the plan.
    if (xb::AllTrim(name.AsString()).empty()) {
      TeamVerwaltungError("Team-Name ist leer - unzulässig!");
      continue;
    }
    if (TeamVerwaltungAsk({"Neues Team anlegen?", "Name: " + name.AsString()},
                          {{13, "Ja"}, {27, "Nein"}}) != 13) {
      continue;
    }
    if (!AppendTeam(name.AsString())) break;
    added = true;
    if (TeamVerwaltungAsk({"Ein weiteres Team anlegen?"}, {{13, "Ja"}, {27, "Nein"}}) != 13) break;
  }
  if (!added) return false;
  (void)MELDUNG(
      {.lines = {"Der Spielplan wird neu berechnet/korrigiert!"}, .picture = kPictureInfo});
  Spielplan_Berechnen(hooks.plan);
  return true;
}

bool Team_Name_Aendern(const AdminHooks& hooks) {
  const std::string id = hooks.team_auswahl ? hooks.team_auswahl() : std::string();
  if (id.size() != 2 || !LESEN(kTeamsWrite, 1, id)) return false;
  if (!CheckPasswort()) return false;
  WorkArea* teams = TeamVerwaltungArea(kTeamsWrite);
  if (teams == nullptr || !SATZSPERRE(kTeamsWrite)) {
    (void)MELDUNG(
        {.lines = {"Konflikt SatzSperre(KTEAMS_S)!", "Da ändert gerade jemand anderes(?\?\?)"},
         .picture = kPictureError});
    return false;
  }
  const plat::Value name = JUV_CD_INPUT({.lines = {"Team-Name korrigieren (Team " + id + ")"},
                                         .label = "Team-Name:",
                                         .xInputVar = TeamVerwaltungText(*teams, "TEAM_NAME"),
                                         .title = "Team-Name korrigieren",
                                         .fixed_font = false});
  if (name.IsChar() && xb::AllTrim(name.AsString()).empty()) {
    TeamVerwaltungError("Team-Name ist leer - unzulässig!");
  } else if (name.IsChar()) {
    (void)teams->Put("TEAM_NAME", name.AsString());
  }
  (void)CommitAndUnlock(kTeamsWrite);
  if (hooks.plan.show_statics) hooks.plan.show_statics();
  return true;
}

bool Team_Loeschen(const AdminHooks& hooks) {
  const std::string id = hooks.team_auswahl ? hooks.team_auswahl() : std::string();
  if (id.size() != 2 || !LESEN(kTeamsWrite, 1, id)) return false;
  if (!CheckPasswort()) return false;
  WorkArea* teams = TeamVerwaltungArea(kTeamsWrite);
  if (teams == nullptr) return false;
  if (TeamVerwaltungAsk({"Team und Ergebnisse wirklich löschen?",
                         "Name: " + xb::Trim(TeamVerwaltungText(*teams, "TEAM_NAME"))},
                        {{27, "Nein"}, {13, "Ja"}}) == 13) {
    (void)TeamVerwaltungArea(kTeamsWrite);
    WaitForLock(kTeamsWrite, [] { return SATZSPERRE(kTeamsWrite); });
    (void)teams->Delete();
    (void)CommitAndUnlock(kTeamsWrite);
    Spielplan_Berechnen(hooks.plan);
  }
  if (hooks.plan.focus_ergebnis) hooks.plan.focus_ergebnis();
  return true;
}

bool Turnier_Neu(const AdminHooks& hooks) {
  if (!CheckPasswort()) return false;
  if (hooks.stop_refresh) hooks.stop_refresh();
  Ampel("ROT", "bitte warten...");
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  for (const char* alias : {kTeams, kSpiele, kTeamsWrite, kSpieleWrite}) (void)tables.Close(alias);
  if (!JUV_USE(kTeams, kTeams, kTeamKeys, "EXCLUSIVE", Folder())) {
    TeamVerwaltungError("Tabellen sind im Zugriff und können nicht gelöscht werden(1)!");
  } else if (!JUV_USE(kSpiele, kSpiele, kSpielKeys, "EXCLUSIVE", Folder())) {
    TeamVerwaltungError("Tabellen sind im Zugriff und können nicht gelöscht werden(2)!");
  } else if (TeamVerwaltungAsk({"Aktuelle Spieltabellen wirklich löschen?"},
                               {{27, "Abbruch"}, {10, "Löschen"}}) == 10) {
    for (const char* alias : {kTeams, kSpiele}) {
      WorkArea* area = TeamVerwaltungArea(alias);
      if (area != nullptr && area->Zap().ok()) (void)area->Commit();
    }
  }
  (void)tables.Close(kTeams);
  (void)tables.Close(kSpiele);
  OpenOrQuit(kTeams, kTeamsWrite, kTeamKeys, "SHARED", "Fehler beim Öffnen KTEAMS_S - Abbruch!");
  OpenOrQuit(kTeams, kTeams, kTeamKeys, "READONLY", "Fehler beim Öffnen KTEAMS_S - Abbruch!");
  OpenOrQuit(kSpiele, kSpieleWrite, kSpielKeys, "SHARED", "Fehler beim Öffnen KSPIEL_S - Abbruch!");
  OpenOrQuit(kSpiele, kSpiele, kSpielKeys, "READONLY", "Fehler beim Öffnen KSPIEL_S - Abbruch!");
  if (hooks.start_refresh) hooks.start_refresh();
  if (hooks.plan.show_statics) hooks.plan.show_statics();
  Ampel("GRÜN");
  return true;
}

}  // namespace juv::kicker
