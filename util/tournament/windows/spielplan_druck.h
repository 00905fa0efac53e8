#pragma once
// The game-plan print of the team league: every game in the order of play
// with its teams, goals and save time ("_Teil_Nr_" "1"), then the ranking
// ("2"), through a list project of <data root>\ALLGEM\FRM\LOCAX\Kickerturnier
// chosen in the pre-print dialog (TurnierDruck). Reads the window's KSPIEL
// and KTEAMS.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>

#include "util/tournament/windows/turnier_druck.h"

namespace juv::kicker {

class SpielplanDruck : public TurnierDruck {
 public:
  // Sets the folders, mask and title from the data root and workstation.
  SpielplanDruck();

  // "Turnier_Name" and the day of the print.
  void DefineVariablen(bool lDesigner) override;
  void DefineFelder(bool lDesigner, std::string_view cModus = {}) override;
  // A game line (place 0) of the current KSPIEL record, or the ranking line
  // of `place` from the current KTEAMS record.
  void DefineLine(bool lDesigner, int place);

 protected:
  // The ranking, best team first.
  bool Drucke_Tabellen(int job) override;
};

// A whole number three places wide, trimmed: "***" when it needs more.
std::string DruckZahl(double n);

}  // namespace juv::kicker
