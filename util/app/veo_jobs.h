#pragma once
// The VEO jobs of the menus "CWR" and "VEO Musik" bound to the program under
// the names their items call.
//
// Thread safety: UI thread only.

namespace juv {

// The window of the export of works without GEMA registration.
void VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR();

void RegisterVeoFunctions();

}  // namespace juv
