#pragma once
// The stock exchange file between the two Quistar sites: plain text, code
// page 1252, every line (the last one too) ended by CR LF, fields separated
// by one TAB.
//   line 1:     "Lagerbestand Zivo" TAB export date (DD.MM.YYYY)
//   lines 2..n: ARTNR_FFM at its full width TAB the stock, a whole number
//               without blanks or separators, "-" in front when negative
// Vienna writes it, Frankfurt reads it. The reader checks the whole file
// before the import writes anything: a refused file names its line.
//
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

inline constexpr std::string_view kStockFileTitle = "Lagerbestand Zivo";
inline constexpr std::string_view kWrongStockFile = "FALSCHE Datei vom FTP-Server kopiert???";
inline constexpr std::string_view kStockFileCut =
    "Datei unvollständig: letzte Zeile ohne Zeilenende";
inline constexpr std::string_view kBadStock = "Bestand fehlerhaft";

// Line 1 without its line end.
std::string StockFileHeader(std::string_view date_text);
// One data line without its line end; `artnr_ffm` as stored, the stock
// (BESTAND_1 + BESTAND_2) rounded to a whole number.
std::string StockFileLine(std::string_view artnr_ffm, double stock);
// The same line appended to `out`: a writer of many lines reuses one buffer.
void AppendStockFileLine(std::string& out, std::string_view artnr_ffm, double stock);

struct StockFileLineData {
  int line = 0;         // its number in the file, from 2
  std::string edition;  // field 1 as read, trailing blanks kept
  long long stock = 0;  // field 2
};

struct StockFileContent {
  std::string date_text;  // field 2 of line 1, as it stood
  std::vector<StockFileLineData> lines;
};

struct StockFileCheck {
  bool ok = false;
  std::string message;  // why it was refused (one of the texts above)
  int line = 0;         // the line at fault
  StockFileContent content;
};

// Reads the whole file `bytes` (1252, already converted as the tables hold
// text). `stock_digits`: how many digits the stock field takes (a "-"
// counts as one).
StockFileCheck ParseStockFile(std::string_view bytes, int stock_digits);

}  // namespace juv
