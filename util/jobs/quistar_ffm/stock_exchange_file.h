#pragma once
// The stock exchange file between the two Quistar sites: plain text, code
// page 1252, every line (the last one too) ended by CR LF, fields separated
// by one TAB.
//   line 1:     "Lagerbestand Zivo" TAB export date (DD.MM.YYYY)
//   lines 2..n: ARTNR_FFM at its full width TAB the stock, a whole number
//               without blanks or separators, "-" in front when negative
// Vienna writes it, Frankfurt reads it. The reader checks the whole file
// before the import writes anything: a refused file names its line. A file
// larger than kMaxStockFileBytes is refused before it is read; an accepted
// one is held once and its lines are walked in place, so the import needs
// little more memory than the file.
//
// Thread safety: plain functions, any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace juv {

inline constexpr std::string_view kStockFileTitle = "Lagerbestand Zivo";
inline constexpr std::string_view kWrongStockFile = "FALSCHE Datei vom FTP-Server kopiert???";
inline constexpr std::string_view kStockFileCut =
    "Datei unvollständig: letzte Zeile ohne Zeilenende";
inline constexpr std::string_view kBadStock = "Bestand fehlerhaft";
// Some ten thousand articles of 20 bytes a line make under 1 MB; this leaves
// room for growth and stops a file that cannot be an exchange file.
inline constexpr int64_t kMaxStockFileBytes = 16 * 1024 * 1024;
inline constexpr std::string_view kStockFileTooBig = "Quelldatei ist zu groß (mehr als 16 MB)!";
// Every data line may cost a log entry and a protocol line: far more lines
// than any article master holds are refused before one is applied.
inline constexpr int kMaxStockFileLines = 500000;
inline constexpr std::string_view kStockFileTooManyLines =
    "Quelldatei hat zu viele Zeilen (mehr als 500000)!";

// Line 1 without its line end.
std::string StockFileHeader(std::string_view date_text);
// Whether `artnr_ffm` can stand in a data line: a TAB or a line break in it
// would add a field or a line of its own.
bool IsExportableArtnr(std::string_view artnr_ffm);
// One data line without its line end; `artnr_ffm` as stored, the stock
// (BESTAND_1 + BESTAND_2) rounded to a whole number.
// REQUIRES: IsExportableArtnr(artnr_ffm).
std::string StockFileLine(std::string_view artnr_ffm, double stock);
// The same line appended to `out`: a writer of many lines reuses one buffer.
void AppendStockFileLine(std::string& out, std::string_view artnr_ffm, double stock);

struct StockFileLineData {
  int line = 0;               // its number in the file, from 2
  std::string_view edition;   // field 1 as read, trailing blanks kept
  long long stock = 0;        // field 2
};

struct StockFileCheck {
  bool ok = false;
  std::string message;    // why it was refused (one of the texts above)
  int line = 0;           // the line at fault
  std::string date_text;  // field 2 of line 1, as it stood
  int data_lines = 0;     // lines after the title
};

// Checks the whole file `bytes` (1252 as sent). `stock_digits`: how many
// digits the stock field takes (a "-" counts as one).
StockFileCheck ParseStockFile(std::string_view bytes, int stock_digits);
// Calls `each` for every data line of a file ParseStockFile accepted with
// the same `stock_digits`, in file order; the edition views `bytes`.
void ForEachStockLine(std::string_view bytes, int stock_digits,
                      const std::function<void(const StockFileLineData&)>& each);

enum class StockFileRead { kOk, kUnreadable, kTooBig };
// Reads the file at `path` (system path) into `bytes`, refusing one larger
// than `limit` without reading it whole.
StockFileRead ReadStockFile(std::string_view path, std::string& bytes,
                            int64_t limit = kMaxStockFileBytes);

}  // namespace juv
