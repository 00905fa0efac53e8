#pragma once
// The table text format: one whole table, structure and records, in one
// plain text file, so that the table can be rebuilt from it elsewhere.
//
// Layout (every line ends with CR LF, items separated by "]juv["):
//   [[Anzahl_Saetze]]]juv[<records, deleted ones included>
//   [[KEY<n>]]]juv[<key expression>             one per NTX file, n from 1
//   [[FELD<n>]]]juv[NAME]juv[T]juv[LEN]juv[DEC   one per field, n from 1
//   [[Ende Dateibeschreibung]]
//   <value>]juv[<value>]juv[...]juv[[AKTIV]      one per record ([GELOESCHT]
//                                                when deleted)
// Values, from the stored bytes (the rule of every type and class of
// stored bytes is in the README, "Whole-database converters"):
//   C, M  trimmed (a field whose name begins with KFZ as stored), with
//         "]umbruch:CR/LF[" and "]juv[" upper-cased inside them;
//   N, F  the stored digits as they stand, without the blanks around
//         them: never through a double, so 20 digits come back as stored;
//         empty for a blank field;
//   D     the program's date format, blanks for the empty date;
//   L     the stored letter (T t Y y F f N n ?), empty for a blank.
// Every CR LF of a finished record line becomes "]umbruch:CR/LF[". The
// code-page option converts each whole line, header lines included; the
// reader converts names, keys and texts back.
//
// The reader also takes the older form: numbers with 4 decimals whatever
// the field says (the zeros beyond the field's decimals are dropped), "T"
// and "F" and empty items for logicals. It refuses what it cannot take
// with a message naming the line (a status other than the two above
// included), and a file that is UTF-8 rather than a single-byte code page;
// it never guesses.
//
// The format carries less than a table holds: leading blanks of text
// fields, number bytes that are no number, a date or logical that is no
// valid one, and characters the other code page lacks do not come back as
// stored; a memo holding 0x1A (which a DBT memo cannot hold) does not come
// at all. CheckedRecordLine names each such value, so that the export can
// say so; CheckedHeader does the same for field names and refuses a
// structure the import could not build.
//
// Knows no window and no registry. Thread safety: one thread per object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"
#include "platform/os/file.h"

namespace plat::table {
class WorkArea;
}

namespace juv::convert {

inline constexpr std::string_view kTrenner = "]juv[";
inline constexpr std::string_view kUmbruch = "]umbruch:CR/LF[";
inline constexpr std::string_view kAnzahlTag = "[[Anzahl_Saetze]]";
inline constexpr std::string_view kKeyTag = "[[KEY";
inline constexpr std::string_view kFeldTag = "[[FELD";
inline constexpr std::string_view kEndeTag = "[[Ende Dateibeschreibung]]";
inline constexpr std::string_view kAktiv = "[AKTIV]";
inline constexpr std::string_view kGeloescht = "[GELOESCHT]";

// The largest memo a round trip is meant to carry: the table layer takes a
// memo file whose next free block lies more than 16 MiB past its end for
// damaged, so the tables it shares with other writers hold no larger one.
inline constexpr size_t kMaxMemoBytes = size_t{16} << 20;
// A line together with its CR LF may take at most this many bytes: a record
// with the largest memo and its other fields, with room for the markers of
// line breaks. The reader stops there rather than fill the memory with a
// file that has no line ends; the export never writes a longer line
// (CheckedRecordLine).
inline constexpr size_t kMaxLineBytes = 2 * kMaxMemoBytes;
// Index files are numbered with one digit.
inline constexpr int kMaxKeys = 9;
// An NTX header holds the key expression in 256 bytes with its closing NUL.
inline constexpr size_t kMaxKeyExpression = 255;
// The field descriptors (32 bytes each) that fit a DBF header of at most
// 65535 bytes beside its fixed part, end mark and a FoxPro backlink.
inline constexpr int kMaxFields = (65535 - 32 - 1 - 263) / 32;

// The code-page option of the converter window.
enum class CodePage { kNone, kToAnsi, kToOem };
std::string ConvertCodePage(std::string_view text, CodePage option);

// One field row of the header.
struct TextField {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  bool operator==(const TextField&) const = default;
};

// ---- Writing ----

std::string CountLine(uint64_t records);
std::string KeyLine(int number, std::string_view expression);
std::string FieldLine(int number, const TextField& field);

// The value text of one field (before the line's CR LF marking) from its
// stored bytes, or from the memo's text for M.
std::string ValueText(const TextField& field, std::string_view stored);

// The import's option that undoes the export's `option`.
CodePage InverseCodePage(CodePage option);

// Why a value would not come back byte for byte from the text file (one bit
// each; a value may have several).
enum Loss : unsigned {
  kLossCodePage = 1,      // a character the other code page lacks: a look-alike
  kLossBlanks = 2,        // leading blanks (memos: leading or trailing) dropped
  kLossAlignment = 4,     // a right-aligned code stored otherwise
  kLossSeparator = 8,     // separator or marker in the text: upper-cased
  kLossRounded = 16,      // more decimals than the field holds: rounded
  kLossNumber = 32,       // a number stored otherwise than right-aligned digits
  kLossDate = 64,         // no valid date: comes back empty
  kLossLogical = 128,     // no logical letter: comes back as F
  kLossOther = 256,       // any other difference
  kLossTooLong = 512,     // its record's line would pass kMaxLineBytes: written empty
  kLossNoNumber = 1024,   // bytes that are no number (stars, "nan", "1e99"): come back blank
  kLossEndMark = 2048,    // a memo holding 0x1A, which a DBT memo cannot hold: written empty
  kLossRefused = 4096,    // a value the import would refuse: written empty
  kLossMemoOutOfFile = 8192,  // a memo pointer or length past its file: written empty
};
// The losses that leave a value out of the file rather than change it: the
// run counts them as data left out.
inline constexpr unsigned kLeftOutLosses =
    kLossTooLong | kLossEndMark | kLossRefused | kLossMemoOutOfFile;
// The reasons of `losses` in words, joined by ", ".
std::string LossText(unsigned losses);

// A value of the record that the round trip changes: `field` indexes the
// field list, `losses` is a set of Loss bits.
struct LostValue {
  size_t field = 0;
  unsigned losses = 0;
  bool operator==(const LostValue&) const = default;
};

// The record line of the area's current record, without CR LF and before
// the code-page option: every field's value text and separator, then the
// status; CR LF pairs replaced by the marker. A field that cannot be read
// (a damaged memo) is the table layer's failure, never an empty value.
// `fields` are the area's fields in field order.
plat::Result<std::string> RecordLine(plat::table::WorkArea& area,
                                     const std::vector<TextField>& fields);

// The record line and every value of it that an import of the line (of
// table `table`, with the inverse of `option`) would not give back as the
// table holds it now. A line the import could not read (longer than
// kMaxLineBytes with its CR LF) has its longest text and memo values
// emptied, one after the other, until it fits; each is listed with
// kLossTooLong alone.
struct RecordText {
  std::string line;
  std::vector<LostValue> lost;
};
plat::Result<RecordText> CheckedRecordLine(plat::table::WorkArea& area,
                                           const std::vector<TextField>& fields,
                                           std::string_view table, CodePage option);

// The fields of an open table in field order.
std::vector<TextField> FieldsOf(plat::table::WorkArea& area);

// The header the export writes for `fields` and how the import, with the
// inverse of `option`, reads it back. A field name the import would read
// otherwise (a character the other code page lacks) or not at all (a name
// it refuses, a second field of the same name) is written as another
// name, and named in `renamed` with the reason. `error` (message lines)
// when the import would refuse the structure itself: a type or length it
// cannot build.
struct RenamedField {
  size_t field = 0;
  std::string reason;
};
struct CheckedHeaderResult {
  std::vector<TextField> written;   // the fields as the header lines hold them
  std::vector<TextField> imported;  // the fields as the import builds them
  std::vector<RenamedField> renamed;
  std::optional<std::vector<std::string>> error;
};
CheckedHeaderResult CheckedHeader(const std::vector<TextField>& fields,
                                  const std::vector<std::string>& keys, uint64_t count,
                                  CodePage option);

// Whether a file's bytes look like UTF-8 rather than a single-byte code
// page: at least one multi-byte sequence and no byte that breaks the
// rules of UTF-8. German text in 1252 or 858 next to never forms such
// sequences; fed line by line.
class Utf8Detector {
 public:
  void Feed(std::string_view line, long number);
  bool looks_like_utf8() const { return sequences_ > 0 && !broken_; }
  long first_line() const { return first_line_; }  // line of the first sequence
  // The message lines of a refused file, for the import's `option`.
  static std::vector<std::string> Refusal(CodePage option);

 private:
  long sequences_ = 0;
  bool broken_ = false;
  long first_line_ = 0;
};

// ---- Reading ----

// Items of a line: cut at every separator; the rest after the last one is
// an item only when it is not empty. An empty line has none.
std::vector<std::string> SplitItems(std::string_view line, std::string_view separator = kTrenner);

// Reads a file line by line; only CR LF ends a line. A last line without
// CR LF is delivered too.
class TextLineReader {
 public:
  enum class Outcome { kLine, kEnd, kTooLong, kReadError };

  explicit TextLineReader(plat::os::File& file) : file_(file) {}

  // The next line without its CR LF in `line`.
  Outcome Next(std::string& line);
  // Number of the line Next delivered last (from 1).
  long line_number() const { return line_number_; }

 private:
  bool Fill();

  plat::os::File& file_;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool read_error_ = false;
  long line_number_ = 0;
};

// Why a file was refused: the first lines of the message, and the line.
struct FormatError {
  std::vector<std::string> lines;
  long line = 0;
};

struct TextHeader {
  std::optional<uint64_t> count;  // unset: no count line (counts as 0)
  std::vector<std::string> keys;
  std::vector<long> key_lines;  // line number of each key line
  std::vector<TextField> fields;
};

// Reads the header up to and including its end line. Names and key
// expressions are converted with `option`. Each field row is checked
// (name, type C N F D L M, length and decimals for the type). Every line
// read goes to `detector` when one is given.
struct HeaderResult {
  TextHeader header;
  std::optional<FormatError> error;
};
HeaderResult ReadHeader(TextLineReader& reader, CodePage option = CodePage::kNone,
                        Utf8Detector* detector = nullptr);

// One record line turned into what each field stores (in field order): the
// field's bytes at its full width, the memo's text for M; and its deleted
// mark. `table` decides the right-aligned fields of some tables.
struct RecordValues {
  std::vector<std::string> fields;
  bool deleted = false;
};
struct RecordResult {
  RecordValues record;
  std::optional<std::vector<std::string>> error;  // message lines
};
RecordResult ParseRecordLine(std::string_view line, const std::vector<TextField>& fields,
                             std::string_view table, CodePage option);

}  // namespace juv::convert
