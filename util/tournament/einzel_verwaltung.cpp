#include "util/tournament/einzel_verwaltung.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/password_hash.h"
#include "framework/base/secrets_file.h"
#include "framework/util/stored_password.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

// A salted hash of the password (juv_secret_line); a line in clear is none.
constexpr char kPasswortName[] = "KICKERTURNIER2_HASH";

WorkArea* EinzelVerwaltungArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string EinzelVerwaltungText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

double EinzelVerwaltungNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

int EinzelVerwaltungWhole(WorkArea& area, const char* field) {
  return static_cast<int>(std::lround(EinzelVerwaltungNumber(area, field)));
}

void Error(const std::string& line) { (void)MELDUNG({.lines = {line}, .picture = kPictureError}); }

int Ask(std::vector<std::string> lines, std::vector<MessageButton> buttons) {
  return MELDUNG(
      {.lines = std::move(lines), .buttons = std::move(buttons), .picture = kPictureQuestion});
}

void Conflict() {
  (void)MELDUNG(
      {.lines = {"Konflikt SatzSperre(ETRANK_S)!",
                 "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
       .picture = kPictureWarning});
}

}  // namespace

std::optional<std::string> NeuerSpieler(const std::string& name) {
  WorkArea* players = EinzelVerwaltungArea(kPlayersWrite);
  if (players == nullptr) return std::nullopt;
  // Another workstation holds the file only for its own append: a few
  // quiet attempts before the user is asked to wait.
  for (int attempt = 1;; ++attempt) {
    plat::Result<bool> locked = players->LockFile();
    if (locked.ok() && *locked) break;
    if (attempt % 50 == 0)
      Conflict();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    players = EinzelVerwaltungArea(kPlayersWrite);
  }
  plat::ThreadSettings& settings = plat::CurrentSettings();
  const bool hidden = settings.deleted_hidden;
  settings.deleted_hidden = false;
  int highest = 0;
  if (players->SetOrder(1).ok() && players->GoBottom().ok() && !players->eof())
    highest = static_cast<int>(xb::Val(EinzelVerwaltungText(*players, "PLAY_ID")));
  settings.deleted_hidden = hidden;
  if (highest >= 999) {
    (void)players->Unlock();
    Error("Keine Spieler-ID mehr frei!");
    return std::nullopt;
  }
  AppendOrQuit(kPlayersWrite);
  const std::string id = ThreeDigits(highest + 1);
  (void)players->Put("PLAY_ID", id);
  (void)players->Put("NAME", name);
  (void)players->Put("AKTIV_JN", "J");
  (void)CommitAndUnlock(kPlayersWrite);
  return id;
}

namespace {

// The name check of a new player; false after its message.
bool NameValid(const std::string& name) {
  const std::string trimmed = xb::AllTrim(name);
  if (LESEN(kPlayers, 2, plat::Value(xb::PadR(xb::Upper(name), 40)))) {
    Error(trimmed + " ist bereits angelegt - dann auswählen!");
    return false;
  }
  bool valid = true;
  if (name.find_first_of("()") != std::string::npos) {
    Error(trimmed + " enthält Klammerzeichen - unzulässig!");
    valid = false;
  }
  if (trimmed.empty()) {
    Error(trimmed + " ist leer - unzulässig!");
    valid = false;
  }
  return valid;
}

// The activation pass: a player is wanted active when "(" and his id
// occur in the chosen list.
bool Aktivieren(const std::vector<std::string>& aktiv) {
  std::string joined;
  for (const std::string& item : aktiv) joined += item;
  bool changed = false;
  WorkArea* players = EinzelVerwaltungArea(kPlayersWrite);
  if (players == nullptr || !players->SetOrder(1).ok()) return false;
  for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
    const bool found =
        joined.find("(" + EinzelVerwaltungText(*players, "PLAY_ID")) != std::string::npos;
    const bool active = EinzelVerwaltungText(*players, "AKTIV_JN") == "J";
    if (active == found) continue;
    while (!SATZSPERRE(kPlayersWrite)) Conflict();
    (void)players->Put("AKTIV_JN", active ? "N" : "J");
    (void)CommitAndUnlock(kPlayersWrite);
    changed = true;
  }
  return changed;
}

// Current figures back to zero, player inactive; the record is locked.
void ResetCurrent(WorkArea& players) {
  (void)players.Put("AKTIV_JN", "N");
  for (const char* field :
       {"AKT_PROZ", "AKT_SPIEL", "AKT_WIN", "AKT_DIFF", "AKT_RUNDE", "AKT_PUTS", "AKT_GETS"})
    (void)players.Put(field, 0);
}

// Every player record in order 1, locked, changed by `change`, committed.
// False after the message when one is locked elsewhere.
template <typename Change>
bool EachPlayer(Change change) {
  WorkArea* players = EinzelVerwaltungArea(kPlayersWrite);
  if (players == nullptr || !players->SetOrder(1).ok()) return false;
  for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
    if (!SATZSPERRE(kPlayersWrite)) {
      (void)MELDUNG({.lines = {"Spieler: " + EinzelVerwaltungText(*players, "NAME") +
                                   " kann nicht aktualisiert werden!",
                               "Turnier muss erneut neu gestartet werden!"},
                     .picture = kPictureError});
      return false;
    }
    change(*players);
    (void)CommitAndUnlock(kPlayersWrite);
  }
  return true;
}

// Stops the window's refresh for `work` and starts it again however the
// work ends, with the light back on green.
template <typename Work>
bool WithoutRefresh(EinzelTurnier& turnier, Work work) {
  if (turnier.hooks().stop_refresh) turnier.hooks().stop_refresh();
  const bool done = work();
  if (turnier.hooks().start_refresh) turnier.hooks().start_refresh();
  if (turnier.hooks().show_statics) turnier.hooks().show_statics();
  Ampel("GRÜN");
  return done;
}

}  // namespace

std::string SpielerAuswahlText(const std::string& name, const std::string& play_id) {
  return xb::AllTrim(name) + " (" + play_id + ")";
}

void Spieler_Neu(EinzelTurnier& turnier) {
  bool done = false;
  bool replan = false;
  while (!done) {
    const int key = Ask({"Spieler auswählen/deaktivieren oder neu anlegen?",
                         "Achtung: Beim Deaktivieren eines Spielers, darf kein Spiel laufen!",
                         "Wenn gerade eins läuft: Pseudo-Ergebnis eintragen und nach der",
                         "Deaktivierung das Ergebnis korrigieren!"},
                        {{13, "Auswählen"}, {10, "Neu"}, {27, "Abbruch"}});
    if (key == 10) {
      const plat::Value name = JUV_CD_INPUT({.lines = {"Neuen Spieler anlegen"},
                                             .label = "Name:",
                                             .xInputVar = std::string(40, ' '),
                                             .title = "Neuer Spieler"});
      if (!name.IsChar() || !NameValid(name.AsString())) continue;
      if (Ask({"Neuen Spieler anlegen?", "Name: " + name.AsString()}, {{13, "Ja"}, {27, "Nein"}}) !=
          13) {
        done = true;
        continue;
      }
      if (!NeuerSpieler(name.AsString())) {
        done = true;
        continue;
      }
      replan = true;
      done = Ask({"Weiteren Spieler anlegen?"}, {{13, "Ja"}, {27, "Nein"}}) != 13;
    } else if (key == 13) {
      std::vector<std::string> aktiv;
      std::vector<std::string> inaktiv;
      for (const PlayerListRow& row : turnier.Get_AllPlayers()) {
        (row.aktiv_jn == "J" ? aktiv : inaktiv)
            .push_back(SpielerAuswahlText(row.name, row.play_id));
      }
      std::sort(aktiv.begin(), aktiv.end());
      std::sort(inaktiv.begin(), inaktiv.end());
      const auto& choose = turnier.hooks().spieler_auswahl;
      const bool saved = choose && choose(aktiv, inaktiv);
      if (turnier.hooks().show_statics) turnier.hooks().show_statics();
      if (saved && Aktivieren(aktiv)) replan = true;
      done = true;
    } else {
      done = true;
    }
  }
  if (replan) (void)turnier.Spielplan_Berechnen();
  if (turnier.hooks().show_statics) turnier.hooks().show_statics();
}

bool CheckPasswort() {
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  const std::optional<plat::Secret> passwort =
      secrets.ok() ? StoredPasswordHash(*secrets, kPasswortName) : std::nullopt;
  if (!passwort) {
    Error("Kein Turnier-Passwort eingerichtet!");
    return false;
  }
  const plat::Value typed = JUV_CD_INPUT({.lines = {"Diese Funktion ist Passwort-geschützt!"},
                                          .label = "Passwort:",
                                          .xInputVar = std::string(10, ' '),
                                          .title = "Passwort-Check",
                                          .hidden = true});
  if (typed.IsChar() && VerifyPasswordHash(passwort->Reveal(), xb::AllTrim(typed.AsString()))) {
    return true;
  }
  Error("Falsches Passwort!");
  return false;
}

bool Turnier_Neu(EinzelTurnier& turnier) {
  if (!CheckPasswort()) return false;
  if (Ask({"Achtung:", "Wurden die Ergebnisse des letzten Turniers für das", "Ranking akkumuiert?"},
          {{27, "Abbruch"}, {13, "Ja"}}) != 13) {
    return false;
  }
  return WithoutRefresh(turnier, [] {
    if (!EachPlayer(ResetCurrent)) return false;
    WorkArea* games = EinzelVerwaltungArea(kGamesWrite);
    if (games == nullptr || !games->SetOrder(1).ok()) return false;
    // Always the first game left; one locked elsewhere is offered again
    // after each confirmation until it can go.
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->GoTop()) {
      if (SATZSPERRE(kGamesWrite)) {
        (void)games->Delete();
        (void)CommitAndUnlock(kGamesWrite);
      } else {
        Error("Fehler Löschen Spiel (alt) Nr.: " + EinzelVerwaltungText(*games, "SPIEL_ID"));
      }
      games = EinzelVerwaltungArea(kGamesWrite);
    }
    return true;
  });
}

bool Turnier_Ende(EinzelTurnier& turnier) {
  if (!CheckPasswort()) return false;
  if (Ask({"Ergebnisse akkumulieren?"}, {{27, "Abbruch"}, {13, "Ja"}}) != 13) return false;
  return WithoutRefresh(turnier, [] {
    return EachPlayer([](WorkArea& players) {
      const int spiele = EinzelVerwaltungWhole(players, "AKT_SPIEL");
      if (spiele != 0) {
        const int games = EinzelVerwaltungWhole(players, "TTL_SPIEL") + spiele;
        const int wins =
            EinzelVerwaltungWhole(players, "TTL_WIN") + EinzelVerwaltungWhole(players, "AKT_WIN");
        (void)players.Put("TTL_SPIEL", games);
        (void)players.Put("TTL_WIN", wins);
        (void)players.Put("TTL_PROZ", xb::Round(wins * 100.0 / games, 4));
        (void)players.Put("TTL_TOURS", EinzelVerwaltungWhole(players, "TTL_TOURS") + 1);
      }
      ResetCurrent(players);
    });
  });
}

}  // namespace juv::einzel
