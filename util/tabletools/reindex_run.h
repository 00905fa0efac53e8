#pragma once
// The rebuild of all indexes: every table of the table registry (aJUVTables)
// in registry order is opened EXCLUSIVE, all its indexes are built anew from
// its records, and it is closed again.
//
// Rebuilds replace, never patch: each index is rebuilt in a copy beside it
// (NTX: "<name>.NTX_NEU", CDX: "<table>.CDX_NEU"), written to disk and
// renamed over the old file while the table is still held EXCLUSIVE. A kill
// at any moment leaves every index file as it was or rebuilt; a copy left
// behind is removed by the next rebuild and never opened as an index.
// A table another program or window holds open is refused by the exclusive
// open and skipped after a question: it is never touched.
//
// The index files: with table type "NTX" the numbered files <T>K1.NTX ..
// <T>K<n>.NTX of the registry row; with "CDX" the table's own <T>.CDX with
// all its tags.
//
// Knows no window: the display and the Esc poll are the caller's hooks;
// questions and messages go through MELDUNG.
// Thread safety: one thread, on that thread's work areas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace juv::reindex {

// The members of the reindex window that the run reads and writes.
struct ReindexState {
  std::string cDateiAlias = "REINDEX_X";
  std::vector<std::string> aKeys;  // index names of the table in work, without extension
  int nAktuell_Index = 0;          // position of the table in work in aJUVTables
  std::string cAktuell_Datei;      // its name
};

struct ReindexHooks {
  // "INIT" or "DATEI": refresh the display from the state (and the open area).
  std::function<void(std::string_view action)> show_statics{};
  // True when Esc was typed since the last poll.
  std::function<bool()> esc_pressed{};
};

// The outcome of opening one table.
enum class OpenResult {
  kOpen,           // open EXCLUSIVE under cDateiAlias, aKeys set
  kFailed,         // reported; skip question
  kNotRegistered,  // reported; the run ends
};

// Opens the registered table `cDatei` EXCLUSIVE under the state's alias
// with copies of its index files, ready to be rebuilt. Missing or unreadable
// files are reported.
[[nodiscard]] OpenResult Datei_Open(ReindexState& state, std::string_view cDatei);

// Rebuilds the indexes of the table Datei_Open opened (cAktuell_Datei) into their copies and
// renames the copies over the index files; closes the table. False after a message when a rebuild
// failed (the old index files stay).
[[nodiscard]] bool RebuildOpenTable(ReindexState& state);

// The run over all registered tables; returns the count of rebuilt tables.
int All_Reindex(ReindexState& state, const ReindexHooks& hooks = {});

}  // namespace juv::reindex
