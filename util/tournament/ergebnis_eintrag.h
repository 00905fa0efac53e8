#pragma once
// The result entry of one game, without widgets: the running score, written
// into the game record at every accepted change (so the monitors show it),
// the game now and next in KJETZT, undo, and the save that asks for a
// winner. The game is the current record of KSPIEL_S, locked by the caller.
// Every way out releases the game and KJETZT (ReleaseLocks), so no lock
// stays behind with a closed window.
//
// Thread safety: the UI thread, on the tournament window's work areas.

#include <functional>
#include <string>

#include "platform/table/work_area.h"

namespace juv::kicker {

// Ergebnis_Eintragen before its window opens: seeks the game `spiel_id` in
// KSPIEL_S and locks it (one attempt). False when the game is not there
// (silently) or another workstation enters its result (with a warning).
bool Spiel_Sperren(const std::string& spiel_id);

// The game picker's rows: the last game id (the number of games after a
// plan computation), at most 18; 20 for an empty plan.
int SpielAuswahlZeilen();
// Where the picker opens: the key of its top row, the game number four games
// before the first open game in the order of play (no further than the
// first game), and how many rows below it the cursor starts, on that open
// game (on the last game when all are played).
struct SpielAuswahlStelle {
  std::string key{};
  int rows_down = 0;
  bool operator==(const SpielAuswahlStelle&) const = default;
};
SpielAuswahlStelle GetSpielAuswahlStelle();
// Its key alone.
std::string SpielAuswahlStart();

class ErgebnisEintrag {
 public:
  // Reads the teams' names and the goals at opening from the game record.
  ErgebnisEintrag();

  const std::string& Team_Name(int team) const { return names_[team - 1]; }
  int Tore(int team) const { return goals_[team - 1]; }

  // A button's change of one count: refused (a 100 Hz tone, nothing
  // written) when it would leave 0 to 99.
  bool Ergebnis_PlusMinus(int team, int change);
  // A count typed into a goal input: below 0 becomes 0; then written.
  void Check_Input(int team, int value);
  // Both counts and the time of day into the game record, committed.
  void Ergebnis_Update();
  // The goals of the opening written back; the caller closes the window.
  void Ergebnis_Undo();

  enum class Ende { kBleibtOffen, kSchliessen };
  // Saves the result (asking before a 0 : 0 replaces goals and for a level
  // score), releases the game, recomputes the totals through
  // `team_punkte_berechnen` and writes the game now and next.
  Ende Ergebnis_Speichern(const std::function<void()>& team_punkte_berechnen);

  // KJETZT: the game now (none when `fertig`) and the first other open game
  // in the order of play. Writes nothing when another workstation holds it.
  void Write_Actual_Game(bool fertig = false);

  // True when the game record's goals differ from those at opening.
  bool Geaendert();

  // Unlocks the game record and KJETZT; every way out of the window.
  void ReleaseLocks();

 private:
  plat::table::WorkArea* Game();

  plat::table::RecNo game_ = 0;
  std::string spiel_nr_;
  std::string names_[2];
  int goals_[2] = {0, 0};
  int old_[2] = {0, 0};
};

}  // namespace juv::kicker
