#include "platform/table/index_key.h"

#include <cstdio>

#include "platform/table/cdx_index.h"
#include "platform/table/field_codec.h"

namespace plat::table {
namespace {

Result<std::string> Encode(const Value& v, const KeySpec& key_spec, bool pad) {
  if (v.IsChar()) {
    std::string s = v.AsString();
    if (s.size() > static_cast<size_t>(key_spec.length)) s.resize(key_spec.length);
    if (pad) s.resize(key_spec.length, ' ');
    return s;
  }
  if (v.IsNumeric()) {
    if (key_spec.format == IndexFormat::kCdx) return CdxNumericKey(v.AsNumber());
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%*.*f", key_spec.length, key_spec.decimals,
                          RoundHalfAway(v.AsNumber(), key_spec.decimals));
    if (n < 0 || n > key_spec.length) return std::string(key_spec.length, '*');
    return std::string(buffer, n);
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
