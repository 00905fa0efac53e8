#pragma once
// The export of works without GEMA registration: a small form with the
// "Tonvera:" row (shown, read by nothing) and "~Start"/"~Abbruch". "~Start"
// lists every work of SMAT01 that has neither an SMATGM row nor a CWRWRK
// record under its publisher code and number in the Excel export table
// C:\temp\VEO_Werke.dbf, with the first of its tracks, and offers it in
// Excel. The counters add up over the runs of one window.
//
// The window function (registry row "VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR",
// SMAT01, SMATGM, CWRWRK and TARCE2 read-only) lives with the program's
// window registry; MakeWerkeOhneGemaForm is its half here.
//
// Thread safety: UI thread only.

#include <optional>
#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"

namespace juv {

inline constexpr char kWerkeOhneGemaRow[] = "VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR";

class Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog : public JUVGetDialog {
 public:
  // No `position`: centred in the main window's area.
  Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog(plat::gui::Object* parent,
                                              std::optional<plat::gui::Point> position,
                                              plat::gui::Size size);

  void Def_Eingabe();
  void Def_Buttons();
  bool Check_Input(int field);
  // The export ("~Start"). REQUIRES: the window's four tables open.
  void Verarbeitung();

  std::vector<JUVPushButton*> JUV_PushButtons;
  int yStartPos = 40;
  int nFensterBreite = 480;
  std::vector<long> aCounter = std::vector<long>(14, 0);  // [0] works read, [2] rows written
  std::string cZielDateiName = R"(C:\temp\VEO_Werke.dbf)";
  std::vector<std::string> aReplace_Row1;
  MaskRows cargo;
};

// Builds the form on the main window, shows it and gives the input row the
// focus.
Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog* MakeWerkeOhneGemaForm();

}  // namespace juv
