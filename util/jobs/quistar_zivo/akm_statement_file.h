#pragma once
// AKM statement files: fixed-length records, each followed by CR LF or LF
// alone (decided once from the first 5000 bytes). The record kind stands in
// column 1; its length is fixed by the kind (AkmSatzArten). All records of a
// file share the first record's length.
//
// Field positions (columns from 1):
//   kinds 6 and 9 (and kind 5 of 228 bytes): title 26-85, composer 86-125
//   kinds 1, 2, 3 and 5 of 233 bytes:        title 29-58, composer 59-72,
//                                            society 159-161 (kind 5 only)
//
// A statement file is outside input: ReadAkmStatementFile checks the whole
// file before the caller changes anything, and refuses it with report lines
// that name the file and the record. Files above kMaxAkmFileBytes are refused
// unread, so a hostile file cannot exhaust the memory.
//
// Thread safety: plain functions, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct AkmSatzArt {
  std::string kind;  // column 1, one digit
  int length = 0;    // without the record end
};

// The record-kind table of the supplement window, in its order.
const std::vector<AkmSatzArt>& AkmSatzArtenStandard();

// Real statement files hold a few 10 000 records of some 230 bytes.
inline constexpr int64_t kMaxAkmFileBytes = 256LL * 1024 * 1024;

// The fields the supplement reads from one record.
struct AkmSatzFelder {
  std::string title;
  std::string composer;
  std::optional<std::string> society;  // kind 5 of 233 bytes only
};

// A checked statement file: its kind (a kind 5 of 228 bytes is kind 9), its
// record length and record end, and its records without record end. Empty
// records after the last one are not among them.
struct AkmStatementFile {
  int kind = 0;
  int length = 0;
  std::string satz_ende = "\r\n";
  int64_t size = 0;
  std::vector<std::string> records;

  // REQUIRES: `record` is one of records.
  AkmSatzFelder Felder(const std::string& record) const;
};

// Why a file was refused: the report lines of the cause (ending with the
// file and the record), the errors they count (the break-off lines that
// follow count one more) and whether the file's break-off lines follow.
struct AkmFileFault {
  std::vector<std::string> lines;
  int errors = 0;
  bool break_off = true;
};

struct AkmReadResult {
  std::optional<AkmStatementFile> file;  // set when the file was accepted
  AkmFileFault fault;                    // otherwise the refusal
  int open_error = 0;                    // the platform's error of a failed open
};

// Reads and checks the statement file `path` (system path); `name` is the
// file's name as the report shows it. `handle` holds the open handle while
// the file is read (the window's nIDateiNr) and is closed before the return.
AkmReadResult ReadAkmStatementFile(std::string_view path, std::string_view name,
                                   const std::vector<AkmSatzArt>& kinds, int& handle);

// The statement number of a file name: the digits it begins with (leading
// blanks skipped) without leading zeros, "0" when there are none.
std::string AkmStatementNumber(std::string_view file_name);

// The amount text as a signed number: its leading number / 100, negative
// when the debit/credit text begins with "D".
double GetBetrag(std::string_view amount, std::string_view sign);

// The informative part of a statement file's name, padded or cut to `length`:
// "C:\AKM\0004711_Quistar_Zivo_2023.txt" gives "_Zivo_2023".
std::string GetInfoFromFileName(std::string_view name, int length);

}  // namespace juv
