#pragma once
// The team league's windows bound to the menu "Kicker": the tournament
// window KICKERTURNIER, the monitor KICKERTURNIER_MONITOR, and the result
// entry that the tournament window opens, each on its registry row.
//
// Thread safety: UI thread only.

namespace juv {

class Kickerturnier_JUV_GetDialog;

void KICKERTURNIER();
void KICKERTURNIER_MONITOR();
// The result entry on the caller's current, locked game; false when no
// window opened.
bool KICKERTURNIER_ERGEBNISEINTRAG(Kickerturnier_JUV_GetDialog* caller);

void RegisterTournamentFunctions();

}  // namespace juv
