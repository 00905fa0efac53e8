#pragma once
// The sales tools of the menu "~Hilfsprogramme" bound to the program: the
// archiving window behind its service question and registry row
// ("Archivierung_Vertrieb") and the order-statistics check
// CHK_VAUFT1_VSTATE.
//
// Thread safety: UI thread only.

namespace juv {

void Archivierung_Vertrieb();

// Makes both runnable from the menu under the names its items call.
void RegisterSalesFunctions();

}  // namespace juv
