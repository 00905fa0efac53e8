#pragma once
// The individual ranking's result entry of one game: the two pairs with a
// goal input each, plus and minus picture buttons beside them, "Speichern"
// and undo (ErgebnisDialog). Every accepted change is written into the game
// record at once (the monitors show the running score). The window
// disables only the main window that opened it; every way out gives back
// the game's lock and EJETZT's.
//
// Thread safety: UI thread only.

#include "util/tournament/einzel_ergebnis.h"
#include "util/tournament/windows/ergebnis_dialog.h"

namespace juv {

class Kickerturnier_Einzel_JUV_GetDialog;

class Kicker_Einzel_JUVGetDialog
    : public ErgebnisDialog<einzel::EinzelErgebnis, Kickerturnier_Einzel_JUV_GetDialog> {
 public:
  Kicker_Einzel_JUVGetDialog(plat::gui::Object* parent, plat::gui::Size size,
                             Kickerturnier_Einzel_JUV_GetDialog* caller);

 protected:
  void Team_Punkte_Berechnen() override;
  void Ergebnis_Zuruecksetzen() override;
};

// Builds and shows the entry on the current, locked game of ETGAME_S, with
// the focus in the first goal input, and writes the game now and next.
Kicker_Einzel_JUVGetDialog* MakeEinzelErgebnisForm(Kickerturnier_Einzel_JUV_GetDialog* caller);

}  // namespace juv
