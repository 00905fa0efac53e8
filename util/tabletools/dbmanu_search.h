#pragma once
// Finding records and tables in the manual table editor: the key look-up
// through the record picker (Wahl_Datensatz), the full-text search in one
// field that can be continued (Volltext_Suche) with its field choice
// (FeldAuswahl), and the three ways to fill the path field: the file
// dialog (Wahl_Datei), the history (HistoryWahl) and the table registry
// (Def_Wahl). None of the latter opens a table.
//
// Thread safety: UI thread only.

#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

// The record number chosen in the picker, or 0.
int Wahl_Datensatz(DbManuState& s);
void Volltext_Suche(DbManuState& s);
// The field number chosen, or 0.
int FeldAuswahl(DbManuState& s);

// Each true when a path was put into the path field.
bool Wahl_Datei(DbManuState& s);
bool HistoryWahl(DbManuState& s);
bool Def_Wahl(DbManuState& s);

// The history list's first column: the table name of a path, "???" without "\".
std::string HistoryName(const std::string& path);

}  // namespace juv::dbmanu
