#pragma once
// The manual table editor's table and record operations: open (shared or
// exclusive) with the index files found beside the table, close, append,
// flag and recall, the record pointer moves, the sort order, the history of
// the last 20 tables and its parameter file U_DBMANU.QPI.
//
// The editor's work area itself (find, select, close, the box of a refused
// write) is dbmanu_area.h, which the check, pack, field grid and search
// reach without these operations.
//
// This Datei_Operation is the editor's, not the create/copy tool's
// (dbcopy_operation.h): each lives in its own namespace.
//
// The history file is replaced line by line (JUV_QPI_UPDATE: temporary
// file, rename), never deleted first; a file that lacks the line gets it
// from JUV_PROG_INIT.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>

#include "util/tabletools/dbmanu_area.h"  // the editor's area, which every caller reaches too
#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

// Loads the history (JUV_PROG_INIT) and splits it into aDateinamen.
void LoadHistory(DbManuState& s);
// Appends the paths of cDateinamen to aDateinamen: ";" separates, a final
// ";" adds nothing, nothing is trimmed or dropped.
void QPI_AUSWERTUNG(DbManuState& s);
// The path the path field starts with: the first history entry that exists,
// else the first registered table that exists, else the first history entry.
std::string ProposedPath(const DbManuState& s);
// Puts `path` first in the history (at most kHistoryMax entries).
void UpdateHistory(DbManuState& s, const std::string& path);

// "SHARED", "EXCLUSIVE", "CLOSE", "CREATE", "DELETE", and the maintenance
// actions "CHECK", "PACKEN", "REINDEX", "DATEI LÖSCHEN".
void Datei_Operation(DbManuState& s, std::string_view cAction);
// "ANFANG", "ZURÜCK", "VOR", "ENDE"; "NEIN" only refreshes.
void SatzZeiger_Move(DbManuState& s, std::string_view cAction);
// The sort-order item `item` (1: no index; 0: nothing chosen) chosen.
void CheckComboBox(DbManuState& s, int item);
// The check when input field 1 (path) or 2 (record number) is left.
bool Check_Input(DbManuState& s, int nFeld);

// The program title the frame sets on every call.
std::string ProgramTitle();

}  // namespace juv::dbmanu
