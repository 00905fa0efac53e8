#pragma once
// The team league's result entry of one game: the two teams with a goal
// input each, plus and minus picture buttons beside them, "Speichern" and
// undo (ErgebnisDialog). Every accepted change is written into the game
// record at once (the monitors show the running score). The window
// disables only the tournament window that opened it; every way out gives
// back the game's lock and KJETZT's.
//
// Thread safety: UI thread only.

#include "util/tournament/ergebnis_eintrag.h"
#include "util/tournament/windows/ergebnis_dialog.h"

namespace juv {

class Kickerturnier_JUV_GetDialog;

class NAME_JUVGetDialog
    : public ErgebnisDialog<kicker::ErgebnisEintrag, Kickerturnier_JUV_GetDialog> {
 public:
  NAME_JUVGetDialog(plat::gui::Object* parent, plat::gui::Size size,
                    Kickerturnier_JUV_GetDialog* caller);

 protected:
  void Team_Punkte_Berechnen() override;
  void Ergebnis_Zuruecksetzen() override;
};

// Builds and shows the entry on the current, locked game of KSPIEL_S, with
// the focus in the first goal input, and writes the game now and next.
NAME_JUVGetDialog* MakeErgebnisForm(Kickerturnier_JUV_GetDialog* caller);

}  // namespace juv
