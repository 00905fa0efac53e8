#pragma once
// The window of the transaction-data deletion: one button, "Bewegungsdaten
// löschen", that starts the run (bewdat_loeschen.h) on the window's 135
// tables, and a status line the run writes to. While the window is open the
// main menu and the other windows are disabled; its close gives back
// exactly those that were enabled.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"

namespace juv {

// The window's row of the window registry.
inline constexpr char kBewdatRegistryRow[] = "Brel_BEWDAT_Loeschen";

class BREL_BEWDAT__Loeschen_Class : public JUVGetDialog {
 public:
  BREL_BEWDAT__Loeschen_Class(plat::gui::Object* parent, plat::gui::Point position,
                              plat::gui::Size size);
  ~BREL_BEWDAT__Loeschen_Class() override;

  void before_JUV_Close() override { FensterSchliessen(); }

  void FensterSchliessen();
  void Def_Buttons();
  void Def_Statics();
  void Daten_Loeschen();

  std::vector<JUVPushButton*> JUV_PushButtons;
  std::vector<STD_QpStatic*> JUV_Statics;  // [0] the status line
  int yStartPos = 40;
  int nFensterBreite = 500;
  std::function<void()> bEnable_Other;
};

// Disables the menu and the other windows, builds the form on the main
// window, shows it with the focus on the button and returns it.
BREL_BEWDAT__Loeschen_Class* MakeBewdatForm();

}  // namespace juv
