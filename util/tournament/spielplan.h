#pragma once
// The team league's game plan and ranking, over the tournament window's
// work areas (KTEAMS_S, KSPIEL_S shared; KTEAMS, KSPIEL read-only):
//
//   Spielplan_Berechnen    one game per pair of registered teams: keeps the
//                          records and results of pairs that still exist,
//                          appends new pairs, deletes the rest; then the
//                          ranking and the numbering.
//   Spielplan_Schreiben    the order of play: played games first in their
//                          present order, then the open games one by one,
//                          the teams with the fewest games first.
//   Team_Punkte_Berechnen  every team's totals from the played games; a
//                          team whose stored totals are right is not
//                          written.
//
// A game is played when its goal sum is not 0. Every record is written
// under its own lock and committed before the next; the plan computation
// and the ranking wait for a lock through the conflict message, the
// numbering stops at one.
//
// Thread safety: the UI thread of the tournament window.

#include <functional>
#include <string>
#include <vector>

namespace juv::kicker {

// What the window does around the computations (each may be empty).
struct KickerHooks {
  std::function<void()> show_statics{};     // refresh the ranking shown
  std::function<void()> druck_spielplan{};  // the game-plan print
  std::function<void()> focus_ergebnis{};   // focus to "~Ergebnis eintragen"
};

void Spielplan_Berechnen(const KickerHooks& hooks);

// False when the numbering stopped early (a lock refused, a game gone, or
// no open game left).
bool Spielplan_Schreiben(const KickerHooks& hooks);

void Team_Punkte_Berechnen(const KickerHooks& hooks);

// One open game as the numbering scores it.
struct OpenGame {
  std::string spiel_id{};
  std::string team_1{};
  std::string team_2{};
};

// The index into `open` of the game to play next: the highest score
// 1000 - games of team 1 - games of team 2, the first of equal ones.
// `games_of` gives a team's games so far (0 for an unknown team).
size_t NextOpenGame(const std::vector<OpenGame>& open,
                    const std::function<int(const std::string&)>& games_of);

}  // namespace juv::kicker
