#pragma once
// The pack of the manual table editor's table, written beside the table
// and renamed over it, never done in place: the table, its memo and its
// index files are copied into the folder <table>.PACK\ beside it, the copy
// is packed and its indexes rebuilt there, and the files are renamed back
// over the originals (table first) while the copy, still open EXCLUSIVE,
// holds the new files and the editor's area the old ones. A pack killed at
// any moment leaves the table as it was or packed, never a record twice; a
// folder left behind is removed by the next pack and never opened.
// Afterwards the editor's area is opened again on the packed files, in the
// same area and mode.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

// The table's own files: the DBF, its memo, its NTX files (of aKeys) and
// its CDX, those that exist, as system paths.
std::vector<std::string> TableFiles(const DbManuState& s);

// REQUIRES: the editor's table open EXCLUSIVE. Records the rebuild of the
// packed table's orders left out (their key cannot be made) are noted
// (NoteOrdersLeftOut) once the packed files are in place, and their lines
// put into `left_out`; it stays empty when there are none.
[[nodiscard]] plat::Status PackBeside(DbManuState& s, std::vector<std::string>& left_out);

// Test seam: called with each original's system path right after the
// packed file was renamed over it; empty to switch it off.
void SetAfterPackRename(std::function<void(const std::string&)> hook);

}  // namespace juv::dbmanu
