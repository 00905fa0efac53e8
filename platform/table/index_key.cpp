#include "platform/table/index_key.h"

#include <algorithm>
#include <cstdio>

#include "platform/table/cdx_index.h"
#include "platform/table/field_codec.h"

namespace plat::table {
namespace {

// The number right-aligned in the key's width, asterisks when it does not
// fit. The width comes from an index header or a text order, so it may be
// wider than any buffer here: the digits are formatted alone and padded.
std::string NumberText(double number, const KeySpec& key_spec) {
  const size_t width = static_cast<size_t>(std::max(key_spec.length, 0));
  const int decimals = std::max(key_spec.decimals, 0);
  const double rounded = RoundHalfAway(number, decimals);
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  if (n < 0 || static_cast<size_t>(n) > width) return std::string(width, '*');
  std::string out(width - static_cast<size_t>(n), ' ');
  if (static_cast<size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<size_t>(n));
  } else {
    // Longer than the buffer (a huge number or many decimals) but within
    // the width: format again into the text itself.
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, "%.*f", decimals, rounded);
    out.pop_back();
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
    if (key_spec.format == IndexFormat::kCdx) return CdxNumericKey(v.AsNumber());
    return NumberText(v.AsNumber(), key_spec);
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

}  // namespace plat::table
