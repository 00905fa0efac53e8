#pragma once
// Temporary sort tables: a scratch table on the workstation with the
// caller's structure and up to five index keys, created fresh each time and
// left open, exclusively, under the caller's alias. The caller appends
// records and reads them in index order.
//
// Files, in the folder (default: the workstation temp folder):
//   NTX form: TABLE.DBF, its memo file, TABLEK1.NTX .. TABLEK5.NTX, one per
//             key given;
//   CDX form: TABLE.DBF, its memo file, TABLE.CDX with the tags TABLEK1 ..
//             TABLEK5; used when the folder is served by the server engine
//             and the server's tables are CDX.
// Only these files of the table are removed before it is made again; other
// files whose names begin with the same letters stay. A table still held
// open elsewhere cannot be replaced: that ends the program, as every other
// failure here does, after its message.
//
// Thread safety: any thread; the table opens in the calling thread.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/dbf_header.h"

namespace juv {

struct SortTableArgs {
  std::string table;  // name without folder and extension
  std::vector<plat::table::FieldDescriptor> structure;
  std::string key1;                                       // the K1 key expression
  std::optional<std::string> alias{};                     // default: the table name
  std::array<std::optional<std::string>, 4> more_keys{};  // K2 .. K5; empty texts are skipped
  std::optional<std::string> folder{};                    // default: JUV_Local_Temp
};

// Creates the table in the form the folder's engine asks for and leaves it
// open under the alias with K1 as the controlling order.
void SORTANLAGE(const SortTableArgs& args);
// The CDX form on its own.
void SORT_CDX_ANLAGE(const SortTableArgs& args);

}  // namespace juv
