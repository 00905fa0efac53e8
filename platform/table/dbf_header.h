#pragma once
// The header of a DBF file and its field descriptors.
// Layout (little-endian):
//   0  version: 0x03 dBASE III, 0x83 dBASE III with DBT memo,
//      0x30 Visual FoxPro, 0xF5 FoxPro with FPT memo
//   1  date of last update: year - 1900, month, day
//   4  uint32 record count
//   8  uint16 header length (descriptors, the 0x0D terminator and, for
//      Visual FoxPro 0x30, the 263-byte backlink area)
//  10  uint16 record length (deleted flag byte included)
//  28  table flags (FoxPro: 0x01 has a structural CDX, 0x02 has memo)
//  29  code-page mark
//  32  one 32-byte descriptor per field: name (11 bytes, NUL-padded),
//      type, 4 bytes FoxPro displacement, length, decimals, 14 bytes reserved
// Header values are kept as read; Encode() writes them back unchanged except
// for what the caller set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace plat::table {

inline constexpr int kDbfDescriptorSize = 32;
inline constexpr int kDbfFixedHeaderSize = 32;
inline constexpr int kFoxBacklinkSize = 263;
inline constexpr char kDbfHeaderEnd = 0x0D;
inline constexpr char kDbfEndOfFile = 0x1A;
inline constexpr uint8_t kDbfVersionDbase3 = 0x03;
inline constexpr uint8_t kDbfVersionDbase3Memo = 0x83;
inline constexpr uint8_t kDbfVersionVisualFox = 0x30;
inline constexpr uint8_t kDbfVersionFoxMemo = 0xF5;
inline constexpr uint8_t kDbfFlagStructuralCdx = 0x01;
inline constexpr uint8_t kDbfFlagMemo = 0x02;
inline constexpr int kMaxFieldNameLength = 10;

struct FieldDescriptor {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M, FoxPro F I B Y T
  int length = 0;
  int decimals = 0;
  int offset = 0;  // within the record, after the deleted flag
  uint8_t flags = 0;  // Visual FoxPro: 0x01 system field, 0x02 may be null
  std::string stored_name{};  // as the file holds it (name: its letters in upper case)
};

struct DbfHeader {
  uint8_t version = kDbfVersionDbase3;
  int update_year = 0;  // full year
  int update_month = 1;
  int update_day = 1;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 1;
  uint8_t flags = 0;
  uint8_t code_page = 0;
  std::vector<FieldDescriptor> fields;
  // Where the file held fewer records than its header counts (the count is
  // cut back to those): the header's count, and the bytes of a record cut
  // short after the last whole one. Zero otherwise.
  uint32_t header_record_count = 0;
  uint32_t partial_record_bytes = 0;

  bool is_fox() const {
    return version == kDbfVersionVisualFox || version == kDbfVersionFoxMemo || version == 0x31 ||
           version == 0x32;
  }
  // Index of the field named `name` (case-insensitive), or nullopt.
  std::optional<int> FindField(std::string_view name) const;
  bool has_memo() const;
};

// Parses the fixed header; the descriptors follow with ParseDbfFields.
Result<DbfHeader> ParseDbfFixedHeader(std::string_view bytes);
// Parses the descriptors from the bytes after the fixed header up to the
// header length, and computes field offsets. Corruption when the record
// length disagrees with the fields.
Status ParseDbfFields(std::string_view bytes, DbfHeader& header);
// The widths a stored field of `type` must have (D, B, Y, T: 8; I: 4; L: 1;
// M: 4 or 10); empty for the types of a range (C from 1, N and F from 1 to
// the widest number, with fewer decimals than the width; other letters from 1).
std::vector<int> AllowedStoredWidths(char type);
// The descriptors of `bytes` (as ParseDbfFields takes them) whose width the
// table layer refuses to read, as stored: for a message that names them.
std::vector<FieldDescriptor> RefusedStoredFields(std::string_view bytes, uint8_t version);

// Lays out a new header for `fields` (names, types, lengths, decimals):
// computes offsets, record and header length. `fox` picks 0x30/0xF5 with the
// backlink area over 0x03/0x83. Refuses unknown types and bad lengths.
Result<DbfHeader> MakeDbfHeader(std::vector<FieldDescriptor> fields, bool fox);

// The complete header bytes (fixed part, descriptors, terminator, backlink).
std::string EncodeDbfHeader(const DbfHeader& header);
// Only the first 12 bytes: version, date, count, lengths. What a record
// append rewrites.
std::string EncodeDbfHeaderPrefix(const DbfHeader& header);

}  // namespace plat::table
