#pragma once
// The result entry of one game: the two teams with a goal input each, plus
// and minus picture buttons beside them, "Speichern" and undo. Every
// accepted change is written into the game record at once (the monitors
// show the running score). The window disables only the tournament window
// that opened it; every way out gives back the game's lock and KJETZT's.
//
// Thread safety: UI thread only.

#include <memory>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/tournament/ergebnis_eintrag.h"

namespace juv {

class Kickerturnier_JUV_GetDialog;

class NAME_JUVGetDialog : public JUVGetDialog {
 public:
  NAME_JUVGetDialog(plat::gui::Object* parent, plat::gui::Size size,
                    Kickerturnier_JUV_GetDialog* caller);

  void Def_Eingabe();
  void Def_Statics();
  void Def_Buttons();
  void JUV_Enable();
  bool Check_Input(int team);
  void Ergebnis_PlusMinus(int team, int change);
  void Ergebnis_Undo();
  void Ergebnis_Speichern();
  void before_JUV_Close() override;
  // Shows the counts the entry holds.
  void ShowCounts();

  Kickerturnier_JUV_GetDialog* oCallWindow = nullptr;
  kicker::ErgebnisEintrag entry;
  MaskRows cargo;
  std::vector<JUVPushButton*> JUV_PushButtons;
  int yStartPos = 35;
  int nFensterBreite = 410;
};

// Builds and shows the entry on the current, locked game of KSPIEL_S, with
// the focus in the first goal input, and writes the game now and next.
NAME_JUVGetDialog* MakeErgebnisForm(Kickerturnier_JUV_GetDialog* caller);

}  // namespace juv
