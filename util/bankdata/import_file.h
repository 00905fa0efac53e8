#pragma once
// Reading an outside list for an import: the whole file, line by line, with
// CR LF or LF line ends (the CR before an LF is dropped; a last line
// without line end is read), through the low-level record reader. Files
// above kMaxImportBytes are refused before a byte is read, so a hostile
// file cannot exhaust the memory.
//
// Thread safety: any thread; messages through MELDUNG.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

// Import files above this size are refused: the real lists are a few MB.
inline constexpr int64_t kMaxImportBytes = 64LL * 1024 * 1024;
// Nor more lines than this: the real lists have some ten thousand, and a
// file of short lines would cost many times its size as lines in memory.
inline constexpr size_t kMaxImportLines = 500000;

// The lines of `file`, or none after the message (open failure: "Fehler
// beim Öffnen der Quelldatei!" with file and error number; too large or too
// many lines; a read error: "Fehler beim Lesen der Quelldatei!" with file
// and error number).
// `handle` receives the open handle while the file is read (the form's
// nIDateiNr); it is closed before the return.
std::optional<std::vector<std::string>> ReadImportLines(std::string_view file, int& handle);

// "Datei: " + file and "Zeile: " + number, for the refusal messages.
std::vector<std::string> FileAndLine(std::string_view file, long line);

}  // namespace juv
