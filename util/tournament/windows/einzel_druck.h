#pragma once
// The individual ranking's game-plan print: every game with its pairs,
// players, goals and each player's running game number ("_Teil_Nr_" "1"),
// then the current ranking ("2") and the final table over complete rounds
// ("3"), each record with the same 22 fields, through a list project of
// <data root>\ALLGEM\FRM\LOCAX\Kickerturnier2 chosen in the pre-print
// dialog. Reads the main window's ETGAME and ETRANK.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/print/druck_standard.h"
#include "framework/print/pre_druck.h"
#include "util/tournament/einzel_plan.h"
#include "util/tournament/einzel_tabelle.h"

namespace juv::einzel {

class EinzelDruck : public DruckStandard {
 public:
  // Sets the folders, mask and title from the data root and workstation.
  explicit EinzelDruck(EinzelTurnier& turnier);

  // The pre-print dialog, then the runs. False when the plan is empty
  // ("Der Spielplan wurde noch nicht erstellt!") or nothing was chosen.
  bool Druck_Spielplan();
  void Druck_Schleife(std::string_view cFormular, int nAnzahl = 1, bool lDruckerwahl = true,
                      bool lPreview = false);
  void Druck_Dummy(int job);
  void DefineVariablen(bool lDesigner) override;
  void DefineFelder(bool lDesigner, std::string_view cModus = {}) override;
  void Des_DefineFelder() override;
  // A game record (both rows 0) from the current ETGAME record, else the
  // ranking record of row `aktuell` (part "2") or `ende` (part "3") of
  // aErgebnisTabelle, counted from 1.
  void DefineRecord(bool lDesigner, int aktuell, int ende);

  std::string cTurniername;
  std::vector<ErgebnisZeile> aErgebnisTabelle;
  std::function<void()> focus_ergebnis{};
  // The pre-print dialog; tests put their own answer here.
  std::function<PreDruckErgebnis(const PreDruckArgs&)> bPreDruck = JUV_PRE_DRUCK;

 private:
  EinzelTurnier& turnier_;
};

// "75,00": a percentage as the print passes it, the window's format.
std::string DruckProzent(double n);

}  // namespace juv::einzel
