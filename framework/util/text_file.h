#pragma once
// Text files read and written whole, and records read one by one from an open
// file: parameter files, INI files, import and exchange files.
//
// Reading (JUV_READFILE): the file's bytes in one piece, converted from
// UTF-16LE when they begin with its byte-order mark (FF FE, not FF FE 00 00),
// from UTF-8 or to the OEM code page on request, then split into lines at one
// line end for the whole file: the caller's, or CR LF when the file holds one
// anywhere, else LF, else CR. A line end at the very end gives no empty last
// line. A missing file is an empty result without a message; a file that
// cannot be opened asks whether to try again, and no ends the program.
//
// Writing (JUV_CREATEFILE): lines joined by CR LF (after the last one only on
// request), unconverted, without byte-order mark; an existing file is replaced
// after a question (or at once with `replace`), and the new content appears as
// a whole: readers never see half a file.
//
// Records (LOWLEVEL_SATZ_LESEN): from an open handle (low_level_file.h), read
// ahead in chunks of 5000 bytes; a record longer than a chunk is read on, and
// a last record without its record end is returned too.
//
// Thread safety: any thread; messages block the calling thread until answered.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct ReadFileOptions {
  std::optional<std::string> line_end{};  // found in the file when absent
  // The caption of a progress control: "Zeilen: 1.200" every 100 lines, "" at the end.
  std::function<void(std::string_view caption)> progress{};
  bool from_utf8 = false;                 // content is UTF-8
  bool to_oem = false;                    // convert from 1252 to the OEM code page
};

// Splitting each line into fields (the field form of JUV_READFILE).
struct FieldSplit {
  std::string separator;   // also inside double quotes; a single separator at
                           // the end of a line gives no further field
  int field_count = 0;     // rows shorter than this are padded with ""
  bool unquote = false;    // "x""y" becomes x"y
};

std::vector<std::string> JUV_READFILE(std::string_view file, const ReadFileOptions& options = {});
std::vector<std::vector<std::string>> JUV_READFILE(std::string_view file, const FieldSplit& split,
                                                   const ReadFileOptions& options = {});

// The whole file unchanged; "" when it is missing or the user gives up opening it.
std::string JUV_BINARYREADFILE(std::string_view file);

// Writes `lines` to a new file and returns 0. An existing file is replaced
// after the question "Soll die bestehende Datei ersetzt werden?" (at once with
// `replace`); answering no, or a file that cannot be made, ends the program.
int JUV_CREATEFILE(std::string_view file, const std::vector<std::string>& lines,
                   bool replace = false, bool last_line_end = false);
// Creates the file empty and returns its open handle; the caller writes and closes.
int JUV_CREATEFILE(std::string_view file, bool replace = false);

struct RecordOptions {
  std::optional<std::string> separator{};  // split into fields; none: one element
  bool to_oem = false;                     // 1252 -> OEM
  bool to_ansi = false;                    // OEM -> 1252 (after to_oem)
  std::string record_end = "\r\n";         // "" counts as CR LF
};

// The next record of an open file, the file left at the start of the record
// after it; nullopt at the end of the file. Without a separator the record is
// the one element (an empty record: one ""); with one, a trailing separator
// gives no empty last field and an empty record no field at all.
std::optional<std::vector<std::string>> LOWLEVEL_SATZ_LESEN(int handle,
                                                            const RecordOptions& options = {});

// "\r\n" when the first 5000 bytes from the current position hold CR LF, else
// "\n" when they hold LF, else "\r\n"; the file is left at its start.
std::string GET_CSATZENDEZEICHEN(int handle);

// The splitting steps, for callers that already hold the text.
std::vector<std::string> SplitLines(std::string_view text, std::string_view line_end);
std::vector<std::string> SplitFields(std::string_view line, const FieldSplit& split);

}  // namespace juv
