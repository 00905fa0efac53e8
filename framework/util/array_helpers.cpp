#include "framework/util/array_helpers.h"

#include "platform/xbase/compare.h"

namespace juv {

int JUV_SCAN_SUBARRAY(const plat::ValueArray& rows, const plat::Value& sought, int column) {
  if (column < 1) return 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const plat::Value& row = rows[i];
    if (!row.IsArray() || row.AsArray().size() < static_cast<size_t>(column)) continue;
    const plat::Value& cell = row.AsArray()[static_cast<size_t>(column) - 1];
    if (plat::xbase::Equals(cell, sought)) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace juv
