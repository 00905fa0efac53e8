#pragma once
// What the game-plan prints of both tournaments share: the pre-print
// dialog over the tournament's forms folder, and the runs of a list
// project: every game in the order of play ("_Teil_Nr_" "1"), then the
// tournament's tables, one engine job a copy. The tournaments differ in
// their tables, their fields and the games' order.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>

#include "framework/print/druck_standard.h"
#include "framework/print/pre_druck.h"
#include "platform/table/work_area.h"

namespace juv {

class TurnierDruck : public DruckStandard {
 public:
  struct Art {
    const char* spiele;  // alias of the games
    int order = 1;       // the games' order of play
    // Said when the plan holds no game.
    const char* leer = "";
  };

  // The pre-print dialog, then the runs. False when there was nothing to
  // print (`Art::leer`) or nothing was chosen.
  bool Druck_Spielplan();
  void Druck_Schleife(std::string_view cFormular, int nAnzahl = 1, bool lDruckerwahl = true,
                      bool lPreview = false);
  void Druck_Dummy(int job);
  // "Turnier_Name".
  void DefineVariablen(bool lDesigner) override;
  void Des_DefineFelder() override;

  std::string cTurniername;
  // The pre-print dialog; tests put their own answer here.
  std::function<PreDruckErgebnis(const PreDruckArgs&)> bPreDruck = JUV_PRE_DRUCK;
  // After the dialog, printed or not: the focus back to the result entry.
  std::function<void()> focus_ergebnis{};

 protected:
  explicit TurnierDruck(Art art);
  // Before each copy, the games at their first record.
  virtual void Vor_Dem_Lauf() {}
  // The tables after the games; false when the run ends.
  virtual bool Drucke_Tabellen(int job) = 0;

 private:
  bool Drucke_Spiele(int job);

  Art art_;
};

// Selects `alias` and gives its work area (null when it is not open).
plat::table::WorkArea* DruckArea(const char* alias);
// A text field of the current record, empty at the end of the table.
std::string DruckText(plat::table::WorkArea* area, const char* field);
// One record's LlPrintFields: a full page prints it again on the next one.
// False when the pass ends (cancelled, or an error after its message,
// which begins with `error_line`).
bool DruckeSatz(int job, const std::string& error_line);

}  // namespace juv
