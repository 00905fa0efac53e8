#include "platform/table/dbf_header.h"

#include <algorithm>
#include <cstring>

namespace plat::table {
namespace {

uint32_t DbfGet32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t DbfGet16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}
void DbfPut32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void DbfPut16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Wider numbers than dBASE allows (20) come from other writers; beyond this
// a width is damage.
constexpr int kMaxStoredNumberWidth = 32;

char DbfAsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool NameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (DbfAsciiUpper(a[i]) != DbfAsciiUpper(b[i])) return false;
  }
  return true;
}

// Checks a field's length against its type; fixes the lengths a type implies.
Status CheckField(FieldDescriptor& f) {
  switch (f.type) {
    case 'C':
      if (f.length < 1 || f.length > 65535) break;
      return Status::Ok();
    case 'N':
    case 'F':
      if (f.length < 1 || f.length > 20 || f.decimals < 0 ||
          (f.decimals > 0 && f.decimals > f.length - 2)) {
        break;
      }
      return Status::Ok();
    case 'D':
      f.length = 8;
      f.decimals = 0;
      return Status::Ok();
    case 'L':
      f.length = 1;
      f.decimals = 0;
      return Status::Ok();
    case 'M':
      if (f.length != 4 && f.length != 10) f.length = 10;
      f.decimals = 0;
      return Status::Ok();
    case 'I':
      f.length = 4;
      f.decimals = 0;
      return Status::Ok();
    case 'B':
      f.length = 8;
      return Status::Ok();
    case 'Y':
      f.length = 8;
      f.decimals = 4;
      return Status::Ok();
    case 'T':
      f.length = 8;
      f.decimals = 0;
      return Status::Ok();
    default:
      return Status::InvalidArgument("field " + f.name + ": unknown type " +
                                     std::string(1, f.type));
  }
  return Status::InvalidArgument("field " + f.name + ": bad length " + std::to_string(f.length) +
                                 "," + std::to_string(f.decimals));
}

// Checks a field read from a file: the record codec relies on these widths
// (a binary or logical field reads its bytes without looking at the width,
// a memo pointer is written right-aligned into the field). Types this
// program does not know are read as text and need only a width.
Status CheckStoredField(const FieldDescriptor& f) {
  bool ok = false;
  switch (f.type) {
    case 'N':
    case 'F':
      ok = f.length >= 1 && f.length <= kMaxStoredNumberWidth &&
           (f.decimals == 0 || f.decimals < f.length);
      break;
    default: {
      const std::vector<int> widths = AllowedStoredWidths(f.type);
      ok = widths.empty() ? f.length >= 1
                          : std::find(widths.begin(), widths.end(), f.length) != widths.end();
      break;
    }
  }
  if (ok) return Status::Ok();
  return Status::Corruption("field " + f.name + " of type " + std::string(1, f.type) +
                            " has the impossible width " + std::to_string(f.length) + "," +
                            std::to_string(f.decimals));
}

// The descriptor at `at` of the descriptor bytes, as stored (no offset).
FieldDescriptor DecodeDescriptor(std::string_view b, size_t at, uint8_t version) {
  FieldDescriptor f;
  const char* name = b.data() + at;
  f.name.assign(name, strnlen(name, 11));
  f.stored_name = f.name;
  for (char& c : f.name) c = DbfAsciiUpper(c);
  f.type = DbfAsciiUpper(b[at + 11]);
  f.length = static_cast<unsigned char>(b[at + 16]);
  f.decimals = static_cast<unsigned char>(b[at + 17]);
  if (version == kDbfVersionVisualFox || version == 0x31 || version == 0x32) {
    f.flags = static_cast<uint8_t>(b[at + 18]);
  }
  if (f.type == 'C' && f.decimals > 0) {
    // Long character fields keep the high byte of the length here.
    f.length += f.decimals * 256;
    f.decimals = 0;
  }
  return f;
}

}  // namespace

std::optional<int> DbfHeader::FindField(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (NameEquals(fields[i].name, name)) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool DbfHeader::has_memo() const {
  for (const FieldDescriptor& f : fields) {
    if (f.type == 'M') return true;
  }
  return false;
}

Result<DbfHeader> ParseDbfFixedHeader(std::string_view b) {
  if (b.size() < kDbfFixedHeaderSize) return Status::Corruption("DBF header too short");
  DbfHeader h;
  h.version = static_cast<uint8_t>(b[0]);
  h.update_year = 1900 + static_cast<unsigned char>(b[1]);
  h.update_month = static_cast<unsigned char>(b[2]);
  h.update_day = static_cast<unsigned char>(b[3]);
  h.record_count = DbfGet32(b, 4);
  h.header_length = DbfGet16(b, 8);
  h.record_length = DbfGet16(b, 10);
  h.flags = static_cast<uint8_t>(b[28]);
  h.code_page = static_cast<uint8_t>(b[29]);
  const int level = h.version & 0x07;  // 3 dBASE III, 4 and 5 dBASE IV/V and FoxPro
  const bool known = level == 3 || level == 4 || level == 5 || h.version == kDbfVersionVisualFox ||
                     h.version == 0x31 || h.version == 0x32;
  if (!known) {
    return Status::Corruption("not a DBF file (version byte " + std::to_string(h.version) + ")");
  }
  if (h.header_length < kDbfFixedHeaderSize + 1 || h.record_length < 1) {
    return Status::Corruption("DBF header lengths out of range");
  }
  return h;
}

std::vector<int> AllowedStoredWidths(char type) {
  switch (type) {
    case 'D':
    case 'B':
    case 'Y':
    case 'T':
      return {8};
    case 'I':
      return {4};
    case 'L':
      return {1};
    case 'M':
      return {4, 10};
    default:  // C, N, F and the types read as text: a range
      return {};
  }
}

std::vector<FieldDescriptor> RefusedStoredFields(std::string_view b, uint8_t version) {
  std::vector<FieldDescriptor> refused;
  for (size_t at = 0; at + kDbfDescriptorSize <= b.size(); at += kDbfDescriptorSize) {
    if (b[at] == kDbfHeaderEnd) break;
    FieldDescriptor f = DecodeDescriptor(b, at, version);
    if (!CheckStoredField(f).ok()) refused.push_back(std::move(f));
  }
  return refused;
}

Status ParseDbfFields(std::string_view b, DbfHeader& h) {
  h.fields.clear();
  int offset = 1;
  for (size_t at = 0; at + kDbfDescriptorSize <= b.size(); at += kDbfDescriptorSize) {
    if (b[at] == kDbfHeaderEnd) break;
    FieldDescriptor f = DecodeDescriptor(b, at, h.version);
    Status s = CheckStoredField(f);
    if (!s.ok()) return s;
    f.offset = offset;
    offset += f.length;
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) return Status::Corruption("DBF has no fields");
  // Bytes past the last field (other writers leave room there) are kept
  // as they stand and read by no field; fields beyond the record are damage.
  if (offset > h.record_length) {
    return Status::Corruption("DBF record length " + std::to_string(h.record_length) +
                              " does not match its fields (" + std::to_string(offset) + ")");
  }
  return Status::Ok();
}

Result<DbfHeader> MakeDbfHeader(std::vector<FieldDescriptor> fields, bool fox) {
  if (fields.empty()) return Status::InvalidArgument("a table needs at least one field");
  DbfHeader h;
  int offset = 1;
  for (FieldDescriptor& f : fields) {
    for (char& c : f.name) c = DbfAsciiUpper(c);
    if (f.name.empty() || f.name.size() > kMaxFieldNameLength) {
      return Status::InvalidArgument("bad field name '" + f.name + "'");
    }
    if (!fox && f.type != 'C' && f.type != 'N' && f.type != 'D' && f.type != 'L' && f.type != 'M' &&
        f.type != 'F') {
      return Status::InvalidArgument("field " + f.name + ": type " + std::string(1, f.type) +
                                     " needs a FoxPro table");
    }
    Status s = CheckField(f);
    if (!s.ok()) return s;
    f.offset = offset;
    offset += f.length;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (fields[i].name == fields[j].name) {
        return Status::InvalidArgument("field " + fields[i].name + " twice");
      }
    }
  }
  if (offset > 65535) return Status::InvalidArgument("record too long");
  h.fields = std::move(fields);
  const bool memo = h.has_memo();
  if (fox) {
    h.version = memo ? kDbfVersionFoxMemo : kDbfVersionVisualFox;
    if (memo) h.flags |= kDbfFlagMemo;
  } else {
    h.version = memo ? kDbfVersionDbase3Memo : kDbfVersionDbase3;
  }
  h.code_page = 0x03;  // Windows ANSI (1252)
  h.record_length = static_cast<uint16_t>(offset);
  int header_length =
      kDbfFixedHeaderSize + kDbfDescriptorSize * static_cast<int>(h.fields.size()) + 1;
  if (h.version == kDbfVersionVisualFox) header_length += kFoxBacklinkSize;
  // The header's length is a 16-bit number.
  if (header_length > 65535) return Status::InvalidArgument("too many fields");
  h.header_length = static_cast<uint16_t>(header_length);
  return h;
}

std::string EncodeDbfHeaderPrefix(const DbfHeader& h) {
  std::string b(12, '\0');
  b[0] = static_cast<char>(h.version);
  b[1] = static_cast<char>(h.update_year - 1900);
  b[2] = static_cast<char>(h.update_month);
  b[3] = static_cast<char>(h.update_day);
  DbfPut32(b, 4, h.record_count);
  DbfPut16(b, 8, h.header_length);
  DbfPut16(b, 10, h.record_length);
  return b;
}

std::string EncodeDbfHeader(const DbfHeader& h) {
  std::string b(h.header_length, '\0');
  b.replace(0, 12, EncodeDbfHeaderPrefix(h));
  b[28] = static_cast<char>(h.flags);
  b[29] = static_cast<char>(h.code_page);
  size_t at = kDbfFixedHeaderSize;
  for (const FieldDescriptor& f : h.fields) {
    memcpy(&b[at], f.name.data(), std::min<size_t>(f.name.size(), 10));
    b[at + 11] = f.type;
    if (h.is_fox()) DbfPut32(b, at + 12, static_cast<uint32_t>(f.offset));
    if (f.type == 'C') {
      b[at + 16] = static_cast<char>(f.length & 0xFF);
      b[at + 17] = static_cast<char>(f.length >> 8);
    } else {
      b[at + 16] = static_cast<char>(f.length);
      b[at + 17] = static_cast<char>(f.decimals);
    }
    at += kDbfDescriptorSize;
  }
  b[at] = kDbfHeaderEnd;
  return b;
}

}  // namespace plat::table
