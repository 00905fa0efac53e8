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
// Import files (ImportFile): read as JUV_READFILE reads, but only up to a
// size and a line count the import gives, held once and walked line by line;
// a line is split into fields only when it is visited and into at most a
// bounded number of them. So a file of short lines or of separators alone
// costs little more than its own size.
//
// Thread safety: any thread; messages block the calling thread until answered.

#include <cstdint>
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
  int max_fields = 0;      // 0: no bound; else the last field keeps the rest
                           // of the line, separators included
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

// What an import accepts of one file.
struct ImportLimits {
  int64_t max_bytes = 0;  // a larger file is refused before a byte is read
  size_t max_lines = 0;   // a file of more lines is refused
  int max_fields = 1024;  // fields a line is split into at most (see FieldSplit)
};

// The bounds of the tab-separated exchange files the jobs import: far above
// the largest real export, far below what the program can hold.
inline constexpr ImportLimits kTextImportLimits{.max_bytes = 64LL * 1024 * 1024,
                                                .max_lines = 500000};

// One import file, read whole and checked against its limits before any of
// it is used, so an import sees either all of a file or none of it; then
// walked from its first line as often as the import needs (a check pass,
// an import pass).
class ImportFile {
 public:
  enum class Refusal { kNone, kTooBig, kTooManyLines };

  // Reads `file` as JUV_READFILE does: missing, it has no lines; one that
  // cannot be opened asks whether to try again, and no ends the program.
  static ImportFile Read(std::string_view file, const ImportLimits& limits,
                         const ReadFileOptions& options = {});
  // A text already held, split as Read splits a file's text.
  static ImportFile FromText(std::string text, std::string_view line_end = {});

  Refusal refusal() const { return refusal_; }
  // The refusal in the imports' words: "Quelldatei ist zu groß (mehr als
  // 64 MB)!" or "Quelldatei hat zu viele Zeilen (mehr als 500000)!"; "" when
  // the file is accepted.
  std::string RefusalText() const;
  // Lines of an accepted file (a refused one has none).
  size_t line_count() const { return line_count_; }
  bool empty() const { return line_count_ == 0; }

  // Back to the first line.
  void Rewind();
  // The next line, false after the last; `line` is valid until the next call.
  [[nodiscard]] bool Next(std::string_view& line);
  // The next line split as `split` says, with at most the limits' fields.
  [[nodiscard]] bool Next(const FieldSplit& split, std::vector<std::string>& row);
  // Number of the line Next gave last, from 1.
  size_t line_no() const { return line_no_; }
  // The first line holding a NUL byte (from 1): no text file.
  std::optional<size_t> FirstLineWithNul() const;

 private:
  ImportFile() = default;

  std::string text_;
  std::string line_end_;
  ImportLimits limits_{};
  Refusal refusal_ = Refusal::kNone;
  size_t line_count_ = 0;
  size_t pos_ = 0;      // start of the next line in text_
  size_t line_no_ = 0;  // lines given since Rewind
};

}  // namespace juv
