#include "platform/table/index_key.h"

#include <cstdio>

#include "platform/table/cdx_index.h"
#include "platform/table/field_codec.h"

namespace plat::table {
namespace {

Result<std::string> Encode(const Value& v, const KeySpec& spec, bool pad) {
  if (v.IsChar()) {
    std::string s = v.AsString();
    if (s.size() > static_cast<size_t>(spec.length)) s.resize(spec.length);
    if (pad) s.resize(spec.length, ' ');
    return s;
  }
  if (v.IsNumeric()) {
    if (spec.format == IndexFormat::kCdx) return CdxNumericKey(v.AsNumber());
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%*.*f", spec.length, spec.decimals,
                          RoundHalfAway(v.AsNumber(), spec.decimals));
    if (n < 0 || n > spec.length) return std::string(spec.length, '*');
    return std::string(buffer, n);
  }
  if (v.IsDate()) {
    if (spec.format == IndexFormat::kCdx) return CdxNumericKey(v.AsDate().julian());
    return v.AsDate().Dtos();
  }
  if (v.IsLogical()) return std::string(v.AsLogical() ? "T" : "F");
  return Status::InvalidArgument(std::string("index key of type ") + v.type());
}

}  // namespace

Result<std::string> MakeIndexKey(const Value& value, const KeySpec& spec) {
  return Encode(value, spec, true);
}

Result<std::string> MakeSeekKey(const Value& value, const KeySpec& spec) {
  return Encode(value, spec, false);
}

}  // namespace plat::table
