#pragma once
// The individual ranking's windows bound to the menu "Kicker (Einzel)": the
// main window KICKEREINZEL, the monitor KICKEREINZEL_MONITOR, and the result
// entry that the main window opens on the registry row it shares with the
// team league's.
//
// Thread safety: UI thread only.

namespace juv {

class Kickerturnier_Einzel_JUV_GetDialog;

void KICKEREINZEL();
void KICKEREINZEL_MONITOR();
// The result entry on the caller's current, locked game; false when no
// window opened (an entry of either tournament is open already).
bool KICKEREINZEL_ERGEBNISEINTRAG(Kickerturnier_Einzel_JUV_GetDialog* caller);

void RegisterEinzelFunctions();

}  // namespace juv
