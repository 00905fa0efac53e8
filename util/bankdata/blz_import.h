#pragma once
// The bank-code import: rebuilds SBLZ (open EXCLUSIVE under the alias SBLZ)
// from the Bundesbank's bank-code file, fixed records of 168 characters.
//
// The file is outside input, so it is read twice. The check pass reads it
// whole (CR LF or LF line ends, a last line without line end included)
// and refuses it before anything is written when a line is not 168
// characters long, when it holds no line at all, when it is larger than
// kMaxImportBytes, or when one bank code would get more than 1000 names;
// the message names the file and the line. Only then is SBLZ emptied and
// filled. Its files are copied aside before the zap: a write that fails
// during the import puts the copies back, so the old table survives.
//
// Thread safety: UI thread; works on the calling thread's work areas.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "util/bankdata/import_file.h"

namespace juv {

inline constexpr int kBlzRecordLength = 168;
inline constexpr int kMaxNamesPerBankCode = 1000;

// {lines read, rows written}.
using ImportCounter = std::array<long, 2>;

enum class ImportEnd {
  kDeclined,  // "Import starten?" answered no: nothing written
  kRefused,   // missing, unreadable or refused file: nothing written
  kDone,      // "Dateiimport Fehlerfrei beendet..."
  kRestored,  // a write failed; the table is as it was before the run
  kFailed,    // a write failed and the old table could not be put back
};

struct BlzImportArgs {
  std::string file;           // as the field holds it; trimmed here
  bool import_swift = false;  // SBLZ has SWIFT_BIC
  // Refreshes the form (every 50 lines and at the end).
  std::function<void()> show{};
};

ImportEnd BlzImport(const BlzImportArgs& args, ImportCounter& counter);

// The short name of columns 108-134 as SBLZ stores it: umlauts and ß
// transcribed, upper case, 27 characters, in the tables' code page.
std::string BlzShortName(std::string_view record);

}  // namespace juv
