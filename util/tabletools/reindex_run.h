#pragma once
// The rebuild of all indexes: every table of the table registry (aJUVTables)
// in registry order is opened EXCLUSIVE, all its indexes are built anew from
// its records, and it is closed again.
//
// The table layer's exclusive rebuild writes each index file beside the old
// one and renames it over while the table is held, so a kill at any moment
// leaves every index file as it was or rebuilt; a CDX holding a tag kept
// as another program wrote it is rebuilt within the file instead. Copies "<file>_NEU" that runs
// of older versions left behind are removed.
// A table another program or window holds open is refused by the exclusive
// open and skipped after a question: it is never touched.
//
// The index files: with table type "NTX" the numbered files <T>K1.NTX ..
// <T>K<n>.NTX of the registry row; with "CDX" the table's own <T>.CDX with
// all its tags. An index file that is missing or damaged (an NTX file, or
// the table's CDX) is made anew from the keys of the table's description
// ("C:\CLDDF\<T>.DDF", else "<data root>\CLDDF\<T>.DDF"): a damaged file's
// own key is not to be trusted. Without a description the table is reported
// and skipped. A damaged CDX whose tag directory still names tags the
// description lacks (another program's) is not made anew: it is reported,
// naming them, and the table skipped.
// An order the table layer cannot build or follow (another program's key, a
// key length or NTX variant it cannot make, keys that disagree with ours) is
// kept as it stands, whatever the reason: the other orders are rebuilt, and a
// box and the error log name each kept order and why, as the closing message
// does; each counts as left out, and its table counts as partly rebuilt, not
// among the rebuilt ones. The closing message counts the tables that could
// not be rebuilt and is then a warning; each is noted as left out
// (framework/base/left_out.h).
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
  std::vector<std::string> aKeys;         // index names of the table in work, without extension
  int nAktuell_Index = 0;                 // position of the table in work in aJUVTables
  std::string cAktuell_Datei;             // its name
  int nFehlgeschlagen = 0;                // tables of the last run that were not rebuilt
  int nTeilweise = 0;  // tables of the last run rebuilt but for orders kept as they were
  std::vector<std::string> aNeuErstellt;  // index files the last run made from descriptions
  std::vector<std::string> aBehalten;     // orders the last run kept as they were: "file (name)"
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
// with its index files, ready to be rebuilt; a missing or unreadable one is
// made from the table's description (added to aNeuErstellt), or reported.
[[nodiscard]] OpenResult Datei_Open(ReindexState& state, std::string_view cDatei);

// Rebuilds the indexes of the table Datei_Open opened (cAktuell_Datei) and
// closes the table. False after a message when a rebuild failed (the old
// index files stay). A table with a kept order adds 1 to nTeilweise.
[[nodiscard]] bool RebuildOpenTable(ReindexState& state);

// The run over all registered tables; returns the count of tables whose
// orders were all rebuilt.
int All_Reindex(ReindexState& state, const ReindexHooks& hooks = {});

// The closing message of a run that rebuilt all orders of `count` tables.
std::vector<std::string> ClosingLines(int count, const ReindexState& state);

}  // namespace juv::reindex
