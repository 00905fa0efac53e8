#pragma once
// The individual ranking's result entry of one game, without widgets: the
// running score, written into the game record at every accepted change (so
// the monitors show it), the game now and next in EJETZT, undo, and the
// save that asks for a winner. A final 0 : 0 opens the game again (no
// flags, no save time). The game is the current record of ETGAME_S,
// locked by Spiel_Sperren; every way out releases the game and EJETZT
// (ReleaseLocks), so no lock stays behind with a closed window.
//
// Thread safety: the UI thread, on the main window's work areas.

#include <functional>
#include <string>

#include "platform/table/work_area.h"

namespace juv::einzel {

// Ergebnis_Eintragen before its window opens: seeks the game `spiel_id` in
// ETGAME_S and locks it (one attempt). False when the game is not there
// (silently) or another workstation enters its result (with a warning).
bool Spiel_Sperren(const std::string& spiel_id);

class EinzelErgebnis {
 public:
  // Reads the pairs' names and the goals at opening from the game record.
  EinzelErgebnis();

  // "Anna & Bernd": the label text (the mask labels show "&" as it is).
  const std::string& Team_Name(int team) const { return names_[team - 1]; }
  int Tore(int team) const { return goals_[team - 1]; }
  const std::string& Spiel_Id() const { return spiel_id_; }

  // A button's change of one count: refused (a 100 Hz tone, nothing
  // written) when it would leave 0 to 99.
  bool Ergebnis_PlusMinus(int team, int change);
  // A count typed into a goal input: below 0 becomes 0; then written.
  void Check_Input(int team, int value);
  // Both counts and the time of day into the game record, committed.
  void Ergebnis_Update();
  // The goals of the opening written back and the figures recomputed; the
  // caller closes the window.
  void Ergebnis_Undo(const std::function<void()>& team_punkte_berechnen);

  enum class Ende { kBleibtOffen, kSchliessen };
  // Saves the result (asking before a 0 : 0 replaces goals and for a level
  // score), releases the game, recomputes the figures through
  // `team_punkte_berechnen` and writes the game now and next.
  Ende Ergebnis_Speichern(const std::function<void()>& team_punkte_berechnen);

  // EJETZT: the game now ("000" when `fertig`) and the first other game
  // without goals. Writes nothing when another workstation holds it.
  void Write_Actual_Game(bool fertig = false);

  bool Geaendert();

  // Unlocks the game record and EJETZT; every way out of the window.
  void ReleaseLocks();

 private:
  plat::table::WorkArea* Game();

  plat::table::RecNo game_ = 0;
  std::string spiel_id_;
  std::string names_[2];
  int goals_[2] = {0, 0};
  int old_[2] = {0, 0};
};

}  // namespace juv::einzel
