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
// Values: C and M trimmed (a field whose name begins with KFZ as stored),
// with "]umbruch:CR/LF[" and "]juv[" upper-cased inside them; D in the
// program's date format (blanks for the empty date); N with the field's own
// width and decimals, leading blanks dropped, empty when the width cannot
// show the value (stars, "nan", a number too wide); L "T" or "F". Every
// CR LF of a finished record line becomes "]umbruch:CR/LF[". The code-page
// option converts each whole line.
//
// The reader also takes the older form: numbers with 4 decimals whatever
// the field says, and empty L items (read as false). It refuses what it
// cannot take with a message naming the line (a status other than the two
// above included); it never guesses.
//
// The format carries less than a table holds: leading blanks of text
// fields, a blank number (written 0), a number the field's width cannot
// show (written empty, read as 0), a date or logical that is no valid
// one, and characters the other code page lacks do not come back as
// stored. CheckedRecordLine names each such value, so that the export can
// say so.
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

// The value text of one field value (before the line's CR LF marking).
std::string ValueText(const TextField& field, const plat::Value& value);

// The import's option that undoes the export's `option`.
CodePage InverseCodePage(CodePage option);

// Why a value would not come back byte for byte from the text file (one bit
// each; a value may have several).
enum Loss : unsigned {
  kLossCodePage = 1,      // a character the other code page lacks: a look-alike
  kLossBlanks = 2,        // leading blanks (memos: leading or trailing) dropped
  kLossAlignment = 4,     // a right-aligned code stored otherwise
  kLossSeparator = 8,     // separator or marker in the text: upper-cased
  kLossEmptyNumber = 16,  // an empty number: comes back as 0
  kLossNumber = 32,       // number bytes other than the table writes them
  kLossDate = 64,         // no valid date: comes back empty
  kLossLogical = 128,     // neither T nor F: comes back as one of them
  kLossOther = 256,       // any other difference, or a value the import refuses
  kLossTooLong = 512,     // its record's line would pass kMaxLineBytes: written empty
  kLossNoNumber = 1024,   // no number its width shows (written empty), or stars: comes back 0
};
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

// Reads the header up to and including its end line. Each field row is
// checked (name, type C N D L M, length and decimals for the type).
struct HeaderResult {
  TextHeader header;
  std::optional<FormatError> error;
};
HeaderResult ReadHeader(TextLineReader& reader);

// One record line turned into field values (in field order) and its
// deleted mark. `table` decides the right-aligned fields of some tables.
struct RecordValues {
  std::vector<plat::Value> values;
  bool deleted = false;
};
struct RecordResult {
  RecordValues record;
  std::optional<std::vector<std::string>> error;  // message lines
};
RecordResult ParseRecordLine(std::string_view line, const std::vector<TextField>& fields,
                             std::string_view table, CodePage option);

}  // namespace juv::convert
