#pragma once
// The individual ranking's game-plan print: every game with its pairs,
// players, goals and each player's running game number ("_Teil_Nr_" "1"),
// then the current ranking ("2") and the final table over complete rounds
// ("3"), each record with the same 22 fields, through a list project of
// <data root>\ALLGEM\FRM\LOCAX\Kickerturnier2 chosen in the pre-print
// dialog (TurnierDruck). Reads the main window's ETGAME and ETRANK.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "util/tournament/einzel_plan.h"
#include "util/tournament/einzel_tabelle.h"
#include "util/tournament/windows/turnier_druck.h"

namespace juv::einzel {

class EinzelDruck : public TurnierDruck {
 public:
  // Sets the folders, mask and title from the data root and workstation.
  explicit EinzelDruck(EinzelTurnier& turnier);

  void DefineFelder(bool lDesigner, std::string_view cModus = {}) override;
  // A game record (both rows 0) from the current ETGAME record, else the
  // ranking record of row `aktuell` (part "2") or `ende` (part "3") of
  // aErgebnisTabelle, counted from 1.
  void DefineRecord(bool lDesigner, int aktuell, int ende);

  std::vector<ErgebnisZeile> aErgebnisTabelle;

 protected:
  void Vor_Dem_Lauf() override;
  // The current ranking, then the final table over complete rounds.
  bool Drucke_Tabellen(int job) override;

 private:
  EinzelTurnier& turnier_;
};

// "75,00": a percentage as the print passes it, the window's format.
std::string DruckProzent(double n);

}  // namespace juv::einzel
