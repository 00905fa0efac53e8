#pragma once
// The bank-data tools of the menus bound to the program: the two import
// windows behind their service gate and registry rows (WIN_BLZ_IMPORT on
// "Win_BLZ_Import", U_PLZ_Import on "Win_PLZ_Import"), and the service runs
// JUV_IBAN_Eintrag, JUV_KK_Verschluesseln and JUV_BANKDATENLOESCHEN.
//
// Thread safety: UI thread only.

namespace juv {

void WIN_BLZ_IMPORT();
void U_PLZ_Import();

// Makes the five runnable from the menu under the names its items call.
void RegisterBankdataFunctions();

}  // namespace juv
