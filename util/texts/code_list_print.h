#pragma once
// The print of one kind of the standard-text editor: the codes of the kind
// as a list through a report project of the forms folder, with the kind's
// name for the list head. The editor derives from this class, so the
// designer button (DruckStandard::Layout) finds the same hooks.
//
// REQUIRES: the read alias STEXTE is open (order 1 on ART + KZ), soft seek on.
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>

#include "framework/print/druck_standard.h"
#include "framework/print/pre_druck.h"

namespace juv {

class StexteDruck : public DruckStandard {
 public:
  // The print button: the pre-print dialog, then the list.
  void Drucken();
  // The pre-print dialog's callback: variables and fields on its job.
  void Druck_Dummy(int job);
  // Prints `cForm` (a name in cFRMPath, or a full path) `nCopies` times,
  // each copy as a job of its own.
  void Druck_Schleife(std::string_view cForm, int nCopies = 1, bool lPrinterChoice = true,
                      bool lPreview = false);
  // "START": the first code of the kind; anything else: the next one. True
  // when there is no (further) code of the kind.
  bool Next_Record(std::string_view cMode = {});
  void DefineVariablen(bool lDesign) override;
  void DefineFelder(bool lDesign, std::string_view cModus = {}) override;
  void Des_DefineFelder() override;

  // The pre-print dialog; tests put their own answer here.
  std::function<PreDruckErgebnis(const PreDruckArgs&)> bPreDruck = JUV_PRE_DRUCK;

 protected:
  // The kind shown in the kind field, three characters.
  virtual std::string Druck_Art() = 0;
  // Disables (false) and enables the window while the pre-print dialog is open.
  virtual void Druck_Fenster(bool enable) { (void)enable; }
};

}  // namespace juv
