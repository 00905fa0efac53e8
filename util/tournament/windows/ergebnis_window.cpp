#include "util/tournament/windows/ergebnis_window.h"

#include "util/tournament/spielplan.h"
#include "util/tournament/windows/kickerturnier_window.h"

namespace juv {

NAME_JUVGetDialog::NAME_JUVGetDialog(plat::gui::Object* parent, plat::gui::Size size,
                                     Kickerturnier_JUV_GetDialog* caller)
    : ErgebnisDialog(parent, size, caller,
                     {.heading = "Ergebnis eintragen",
                      .heading_font = 1.5,
                      .focus_event = kEventKickerErgebnisFokus}) {}

void NAME_JUVGetDialog::Team_Punkte_Berechnen() {
  if (oCallWindow != nullptr) {
    kicker::Team_Punkte_Berechnen(oCallWindow->Hooks().plan);
  } else {
    kicker::Team_Punkte_Berechnen({});
  }
}

void NAME_JUVGetDialog::Ergebnis_Zuruecksetzen() { entry.Ergebnis_Undo(); }

NAME_JUVGetDialog* MakeErgebnisForm(Kickerturnier_JUV_GetDialog* caller) {
  return MakeErgebnisDialog<NAME_JUVGetDialog>(caller);
}

}  // namespace juv
