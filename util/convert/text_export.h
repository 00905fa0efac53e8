#pragma once
// The table-to-text export: each registered table into its own file of the
// table text format (table_text_format.h), "<TABLE>.TXT" in the table's
// export folder, the table's folder with the data root replaced by the
// export root ("F:\ALLGEM\DATEN\" -> "C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\").
//
// The source is opened shared and read by record number, deleted records
// included, so that each record goes out once while others change its key;
// the export changes nothing in the tables but that it first finishes or
// undoes a swap of the NTX-to-CDX conversion a kill interrupted. A table
// whose memo file stands in two spellings, neither its own, is left out. The text file is
// written under a temporary name, owner-only (it holds a whole table), and
// renamed over the old file only when it is complete: a failure or a kill
// leaves the old file as it was. Every value that an import of the file
// would not give back as stored goes into the run's log (export_log.h).
//
// Thread safety: the UI thread.

#include <string>
#include <string_view>

#include "util/convert/convert_run.h"
#include "util/convert/export_log.h"
#include "util/convert/table_text_format.h"

namespace juv::convert {

inline constexpr char kExportRoot[] = R"(C:\Tonvera\_TXT_Export_\)";

struct ExportOptions {
  std::string cZielPfad = kExportRoot;
  CodePage code_page = CodePage::kNone;
  // The run's log of values the file cannot carry unchanged; none: not
  // looked for. Not owned; lives through the call.
  ExportLog* log = nullptr;
};

// The export folder of a table folder: upper-cased, every occurrence of the
// upper-cased data root replaced by `export_root`, one "\" at the seam.
std::string ExportFolder(std::string_view folder, std::string_view data_root,
                         std::string_view export_root);

// Convert_File of the export: true when the file was written or PKUND was
// left out; false after a message when the table was not written.
bool ExportTable(const std::string& table, int position, const ExportOptions& options,
                 ConvertState& state, const ConvertDisplay& display);

// The export run over aJUVTables (RunOverTables) with its log of changed
// values, "<export root>\__TXT_Export.LOG"; the end message adds their
// count and the log's name. A log that cannot be written is reported.
RunCounts RunExport(ConvertState& state, const ConvertDisplay& display, CodePage option,
                    const std::string& export_root = kExportRoot);

}  // namespace juv::convert
