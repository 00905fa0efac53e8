#pragma once
// The table maintenance windows of the menu "Datenpflege" bound to their
// window registry rows: WIN_U_DBMANU ("~1 Manuelle Dateibearbeitung", also a
// quick-start button), WIN_U_DBCOPY ("~2 Datei anlegen/kopieren", also a
// quick-start button) and Win_U_REINDEX ("~3 REINDEX Tonvera-Dateien").
// Each opens its one window or brings the open one to the front.
//
// Thread safety: UI thread only.

namespace juv {

void WIN_U_DBMANU();
void WIN_U_DBCOPY();
void Win_U_REINDEX();

// Makes both runnable from the menu and the quick-start bar.
void RegisterTableToolWindows();

}  // namespace juv
