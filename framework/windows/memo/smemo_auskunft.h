#pragma once
// SMEMO_AUSKUNFT: the user picks one standard memo of a kind from the table
// SMEMO (kind ART, code KZ, description BEZ, memo BEZMEMO) in the record
// picker, optionally after the pre-search dialog (by code or by
// description). Only records of the kind are shown.
//
// Thread safety: UI thread; the pre-search reads the calling thread's SMEMO
// work area, the picker opens its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/lookup/juv_db_pre.h"
#include "framework/lookup/picker_rows.h"
#include "platform/gui/object.h"

namespace juv {

// Where the picker starts: the order and the key of its first page.
struct SmemoStart {
  int order = 1;
  std::string key;
};

// The pre-search's two rows: by code (preset `code`), and by description,
// preset with the first 10 characters of BEZ of the record kind + code in
// order 1 of the caller's SMEMO, or 10 blanks when there is none. SMEMO is
// the current work area afterwards.
std::vector<DbPreSortRow> SmemoSortRows(std::string_view kind, std::string_view code);
// The start the pre-search's answer asks for: the chosen row's order, the
// kind followed by the typed value padded to the length of that row's
// preset. None when the pre-search was cancelled.
std::optional<SmemoStart> SmemoStartFrom(const DbPreResult& answer, std::string_view kind,
                                         const std::vector<DbPreSortRow>& rows);
// The picker's arguments over the kind's records.
JuvDbInfoArgs SmemoPickerArgs(std::string_view kind, const SmemoStart& start,
                              plat::gui::Object* focus);

// The record number of the chosen SMEMO record; 0 when none was chosen or
// the pre-search was cancelled. `focus`: none, the main window.
int SMEMO_AUSKUNFT(std::string_view kind, bool pre_search, std::string_view code = {},
                   plat::gui::Object* focus = nullptr);

}  // namespace juv
