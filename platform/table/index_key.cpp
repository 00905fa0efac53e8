#include "platform/table/index_key.h"

#include <algorithm>
#include <optional>

#include "platform/base/whole_number.h"
#include "platform/table/cdx_index.h"
#include "platform/table/field_codec.h"

namespace plat::table {
namespace {

// An exact whole number keeps its digits, as the other NTX writers keep
// them; any other (2^63 and more among them) the digits of its double
// (whole_number.h).
std::string NumberDigits(const Value& number, int width, int decimals) {
  int64_t whole = 0;
  if (number.ExactWhole(&whole)) return WholeNumberText(whole, width, decimals);
  std::string text = FormatNumber(ComputedDouble(number), width, decimals);
  NoteNumberText(number, text);
  return text;
}

// The number right-aligned in the key's width, asterisks when it does not
// fit. Over a numeric NTX, as NTX writers keep it: leading blanks as '0',
// and for a negative number the '-' as '0' and then every digit d as the
// byte 0x2C - d, so that the bytes sort in numeric order. One allocation,
// the key itself, as for text.
std::string NumberText(const Value& number, const KeySpec& key_spec) {
  const int width = std::max(key_spec.length, 0);
  std::string out = NumberDigits(number, width, std::max(key_spec.decimals, 0));
  if (out.empty()) return std::string(static_cast<size_t>(width), '*');
  if (key_spec.type != 'N') return out;  // a text order sought with a number
  bool negative = false, nonzero = false;
  for (const char c : out) {
    negative |= c == '-';
    nonzero |= c > '0' && c <= '9';
  }
  if (!negative || !nonzero) {  // a "-0.00" of a tiny negative one is zero
    for (char& c : out) {
      if (c == ' ' || c == '-') c = '0';
    }
    return out;
  }
  for (char& c : out) {
    if (c == ' ' || c == '-') {
      c = ',';
    } else if (c >= '0' && c <= '9') {
      c = static_cast<char>(0x2C - (c - '0'));
    }
  }
  return out;
}

Result<std::string> Encode(const Value& v, const KeySpec& key_spec, bool pad) {
  if (v.IsChar()) {
    std::string s = v.AsString();
    if (s.size() > static_cast<size_t>(key_spec.length)) s.resize(key_spec.length);
    if (pad) s.resize(key_spec.length, ' ');
    return s;
  }
  if (v.IsNumeric()) {
    if (key_spec.format == IndexFormat::kCdx) return CdxNumericKey(ComputedDouble(v));
    return NumberText(v, key_spec);
  }
  if (v.IsDate()) {
    if (key_spec.format == IndexFormat::kCdx) return CdxNumericKey(v.AsDate().julian());
    return v.AsDate().Dtos();
  }
  if (v.IsLogical()) return std::string(v.AsLogical() ? "T" : "F");
  return Status::InvalidArgument(std::string("index key of type ") + v.type());
}

}  // namespace

Result<std::string> MakeIndexKey(const Value& value, const KeySpec& key_spec) {
  return Encode(value, key_spec, true);
}

Result<std::string> MakeSeekKey(const Value& value, const KeySpec& key_spec) {
  return Encode(value, key_spec, false);
}

Result<std::string_view> EncodedSeekKey(const Value& value, const KeySpec& key_spec,
                                        std::string& storage) {
  Result<std::string> key = Encode(value, key_spec, false);
  if (!key.ok()) return key.status();
  storage = std::move(*key);
  return std::string_view(storage);
}

}  // namespace plat::table
