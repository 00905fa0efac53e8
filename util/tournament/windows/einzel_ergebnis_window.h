#pragma once
// The individual ranking's result entry of one game: the two pairs with a
// goal input each, plus and minus picture buttons beside them, "Speichern"
// and undo. Every accepted change is written into the game record at once
// (the monitors show the running score). The window disables only the
// main window that opened it; every way out gives back the game's lock and
// EJETZT's.
//
// Thread safety: UI thread only.

#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/tournament/einzel_ergebnis.h"

namespace juv {

class Kickerturnier_Einzel_JUV_GetDialog;

class Kicker_Einzel_JUVGetDialog : public JUVGetDialog {
 public:
  Kicker_Einzel_JUVGetDialog(plat::gui::Object* parent, plat::gui::Size size,
                             Kickerturnier_Einzel_JUV_GetDialog* caller);

  void Def_Eingabe();
  void Def_Statics();
  void Def_Buttons();
  void JUV_Enable();
  bool Check_Input(int team);
  void Ergebnis_PlusMinus(int team, int change);
  void Ergebnis_Undo();
  void Ergebnis_Speichern();
  void before_JUV_Close() override;
  void ShowCounts();

  Kickerturnier_Einzel_JUV_GetDialog* oCallWindow = nullptr;
  einzel::EinzelErgebnis entry;
  MaskRows cargo;
  std::vector<JUVPushButton*> JUV_PushButtons;
  int yStartPos = 35;
  int nFensterBreite = 410;
};

// Builds and shows the entry on the current, locked game of ETGAME_S, with
// the focus in the first goal input, and writes the game now and next.
Kicker_Einzel_JUVGetDialog* MakeEinzelErgebnisForm(Kickerturnier_Einzel_JUV_GetDialog* caller);

}  // namespace juv
