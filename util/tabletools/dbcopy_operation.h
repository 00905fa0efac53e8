#pragma once
// The create/copy tool's work: builds a new, empty table with its index
// files from a table description (ddf_reader.h) and, in mode "COPY", fills
// it with every record of a source table (deleted ones with their mark).
//
// The index kind follows the installation's table type (cADS_TableType):
// "CDX" makes one <table>.CDX with a tag per key and an FPT memo, anything
// else one <key name>.NTX per key and a DBT memo.
// Nothing existing is ever overwritten; key expressions are checked against
// the description's fields before anything is made; a copy is checked by
// its record count, and a failed one takes the files it made away again.
// Source and target are held EXCLUSIVE while they are worked on, so no
// other workstation changes them meanwhile.
//
// Knows no window: the caller hands the two inputs, the description to
// fill and the refresh of its display; questions and messages go through
// MELDUNG. Thread safety: one thread, on that thread's work areas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/tabletools/ddf_reader.h"

namespace juv::dbcopy {

// What the create/copy window holds in its two inputs.
struct DbCopyInputs {
  std::string ddf_file;     // description file name, perhaps padded
  std::string source_file;  // source table file name, perhaps padded
};

// The structure of the source table, {name, type, length, decimals} in field
// order; empty when it is missing or cannot be opened (reported only with
// `show_messages`).
std::vector<DdfField> DBF_STRUKTUR(std::string_view source_file, bool show_messages);

// mode "ANLAGE" (create) or "COPY" (create and copy). `description` ends as
// the description last read; `show_statics` refreshes the window's display
// after the description was read (may be empty).
void Datei_Operation(const DbCopyInputs& inputs, DdfDescription& description, std::string_view mode,
                     const std::function<void()>& show_statics = {});

// The file extensions of a table type: table, memo, index.
struct TableExtensions {
  std::string table;
  std::string memo;
  std::string index;
};
TableExtensions ExtensionsFor(std::string_view table_type);

}  // namespace juv::dbcopy
