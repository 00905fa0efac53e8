#pragma once
// The team league's administration, over the tournament window's work
// areas: new teams (open to everybody), renaming, deleting a team with its
// games, and a new tournament (emptying teams and games). The last three
// ask for the administration password, which lives in the secrets file
// as a salted hash (KICKERTURNIER_HASH); without it they are refused.
//
// New team ids are the highest id ever given plus one, deleted records
// included, read and appended under the file lock of KTEAMS_S so that two
// workstations never take one id twice.
//
// Thread safety: the UI thread of the tournament window.

#include <functional>
#include <string>

#include "util/tournament/spielplan.h"

namespace juv::kicker {

inline constexpr int kMaxTeams = 14;

// What the administration needs of the window besides the plan's hooks.
struct AdminHooks {
  KickerHooks plan{};
  std::function<std::string()> team_auswahl{};  // the team picker: an id or ""
  std::function<void()> stop_refresh{};         // ends the refresh thread, waits for it
  std::function<void()> start_refresh{};        // a new refresh thread
};

// True when the typed password (trimmed) is the installation's. Shows
// "Kein Turnier-Passwort eingerichtet!" and answers false when the secrets
// file has none.
bool CheckPasswort();

// Each answers false when it stopped early (nothing chosen, refused).
bool Team_Neu(const AdminHooks& hooks);
bool Team_Name_Aendern(const AdminHooks& hooks);
bool Team_Loeschen(const AdminHooks& hooks);
bool Turnier_Neu(const AdminHooks& hooks);

}  // namespace juv::kicker
