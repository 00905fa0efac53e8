#pragma once
// The game-plan print of the team league: every game in the order of play
// with its teams, goals and save time ("_Teil_Nr_" "1"), then the ranking
// ("2"), through a list project of <data root>\ALLGEM\FRM\LOCAX\Kickerturnier
// chosen in the pre-print dialog. Reads the window's KSPIEL and KTEAMS.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>

#include "framework/print/druck_standard.h"
#include "framework/print/pre_druck.h"

namespace juv::kicker {

class SpielplanDruck : public DruckStandard {
 public:
  // Sets the folders, mask and title from the data root and workstation.
  SpielplanDruck();

  // The pre-print dialog, then the runs. False when there was nothing to
  // print ("Keine Mannschaften eingetragen!") or nothing was chosen.
  bool Druck_Spielplan();
  void Druck_Schleife(std::string_view cFormular, int nAnzahl = 1, bool lDruckerwahl = true,
                      bool lPreview = false);
  void Druck_Dummy(int job);
  void DefineVariablen(bool lDesigner) override;
  void DefineFelder(bool lDesigner, std::string_view cModus = {}) override;
  void Des_DefineFelder() override;
  // A game line (place 0) of the current KSPIEL record, or the ranking line
  // of `place` from the current KTEAMS record.
  void DefineLine(bool lDesigner, int place);

  std::string cTurniername;
  // The pre-print dialog; tests put their own answer here.
  std::function<PreDruckErgebnis(const PreDruckArgs&)> bPreDruck = JUV_PRE_DRUCK;
};

// A whole number three places wide, trimmed: "***" when it needs more.
std::string DruckZahl(double n);

}  // namespace juv::kicker
