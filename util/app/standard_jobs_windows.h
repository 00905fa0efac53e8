#pragma once
// The standard and small-customer jobs bound to the menus: the
// transaction-data deletion window BREL_BEWDAT_Loeschen ("~Datei",
// "BREL-Version: Bewegungsdaten komplett löschen") on its registry row, and
// the carrier compression check ZM_CHECK_TTR_VERDICHT ("Zelmora").
//
// Thread safety: UI thread only.

namespace juv {

void BREL_BEWDAT_Loeschen();

// Makes the jobs runnable from the menu under the names its items call.
void RegisterStandardJobFunctions();

}  // namespace juv
