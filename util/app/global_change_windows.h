#pragma once
// The global change windows of the menu "Hilfsprogramme" bound to their
// window registry rows: WIN_H_SMAT01 ("~2 Globale Werkstammänderung"),
// WIN_H_RBET_1 ("~3 Beteiligungen ändern (OEM)"), WIN_H_RBET_2 ("~4
// Beteiligungen ändern (Brelvan)") and WIN_H_EINART ("~5 Einnahmeart-Kz
// ändern"). Each opens its one window or brings the open one to the front.
//
// Thread safety: UI thread only.

namespace juv {

void WIN_H_SMAT01();
void WIN_H_RBET_1();
void WIN_H_RBET_2();
void WIN_H_EINART();

// Makes the four runnable from the menu.
void RegisterGlobalChangeWindows();

}  // namespace juv
