#pragma once
// What the manual table editor shows of its table and the current record:
// the value statics (ShowStatics), the field grid with its paging
// (Feld_Anzeige), the editing of one field of the current record under its
// record lock (Feld_Manipulation) and the table description on the
// clipboard (Dateibeschreibung).
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>

#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

// "DATEI": statics 1 to 4 from the table; "SATZ": statics 5 and 6 and the
// record number from the current record. Both end with the grid's refresh.
void ShowStatics(DbManuState& s, std::string_view cAction);

// "ANFANG", "SEITEZURÜCK", "ZURÜCK", "VOR", "SEITEVOR", "ENDE" move the
// grid's first field; any other text only redraws the grid.
void Feld_Anzeige(DbManuState& s, std::string_view cAction = {});

// Edits the field shown in grid row `n` (1 to 10) of the current record.
void Feld_Manipulation(DbManuState& s, int n);

// The description text: path, fields, indexes, lines ended by CR LF.
std::string DescriptionText(DbManuState& s);
// Puts the description on the clipboard and says so.
void Dateibeschreibung(DbManuState& s);

// The field's value in the current record as the grid shows it.
std::string ContentText(const plat::Value& value, const Feld& feld);

// The size of the table's own files: table, memo and index files.
double TableFilesSize(const DbManuState& s);

}  // namespace juv::dbmanu
