#pragma once
// The text-to-table import: rebuilds each registered table and its NTX
// index files from its file of the table text format, read from the export
// tree ("C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\STEXTE.TXT" for a table in
// "F:\ALLGEM\DATEN\").
//
// Nothing half-built: the table, its memo file and its index files are
// written under temporary names in the target folder and renamed into place
// only after the count check and the index build, the table file last. A
// refused file, "~Abbruch" or a kill leaves no file of that table under its
// own name. An existing table is never replaced: it is kept as it is after
// a question, and the run counts and names it.
//
// A file the import cannot take refuses that table with a message naming
// the file and the line, never the program.
//
// Thread safety: the UI thread.

#include <string>

#include "util/convert/convert_run.h"
#include "util/convert/table_text_format.h"

namespace juv::convert {

struct ImportOptions {
  std::string cQuellPfad = R"(C:\Tonvera\_TXT_Export_)";
  CodePage code_page = CodePage::kNone;
};

// Convert_File of the import: converted when the table was rebuilt or PKUND
// was left out; kept when the table was there already; failed after a
// message when nothing was built.
StepEnd ImportTable(const std::string& table, int position, const ImportOptions& options,
                    ConvertState& state, const ConvertDisplay& display);

}  // namespace juv::convert
