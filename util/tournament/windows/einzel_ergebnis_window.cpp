#include "util/tournament/windows/einzel_ergebnis_window.h"

#include "util/tournament/einzel_plan.h"
#include "util/tournament/windows/einzel_window.h"

namespace juv {

Kicker_Einzel_JUVGetDialog::Kicker_Einzel_JUVGetDialog(plat::gui::Object* parent,
                                                       plat::gui::Size size,
                                                       Kickerturnier_Einzel_JUV_GetDialog* caller)
    : ErgebnisDialog(parent, size, caller,
                     {.heading = "Ergebnis eintragen: Zwischenstände werden übermittelt!",
                      .heading_font = 1.2,
                      .focus_event = kEventEinzelErgebnisFokus}) {}

void Kicker_Einzel_JUVGetDialog::Team_Punkte_Berechnen() {
  if (oCallWindow != nullptr) oCallWindow->turnier->Team_Punkte_Berechnen();
}

void Kicker_Einzel_JUVGetDialog::Ergebnis_Zuruecksetzen() {
  entry.Ergebnis_Undo([this] { Team_Punkte_Berechnen(); });
}

Kicker_Einzel_JUVGetDialog* MakeEinzelErgebnisForm(Kickerturnier_Einzel_JUV_GetDialog* caller) {
  return MakeErgebnisDialog<Kicker_Einzel_JUVGetDialog>(caller);
}

}  // namespace juv
