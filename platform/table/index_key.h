#pragma once
// Key bytes of an index entry from the value of its key expression.
//   C  the text padded with blanks or cut to the key length
//   N  NTX: the decimal text of the key length with the key's decimals (the
//      header's, for a field and an expression alike), leading blanks as
//      '0'; a negative number with its '-' as '0' and every digit d as the
//      byte 0x2C - d (-925.08 in 10 bytes with 2 decimals: ",,,,#*'.,$"),
//      as other NTX writers keep it, so that the bytes sort in numeric
//      order; CDX: the 8-byte CdxNumericKey
//   D  NTX: DTOS text; CDX: CdxNumericKey of the Julian day number
//   L  "T" or "F"
// A seek key is encoded the same way except that text is not padded, so
// a shorter text matches by prefix.
// Pure functions; any thread.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/value.h"

namespace plat::table {

enum class IndexFormat { kNtx, kCdx };

struct KeySpec {
  IndexFormat format = IndexFormat::kNtx;
  char type = 'C';  // of the expression's value
  int length = 0;
  int decimals = 0;
};

// The key of `value` for an index entry. A value of another type than the
// key's type is InvalidArgument.
Result<std::string> MakeIndexKey(const Value& value, const KeySpec& key_spec);
// The key to seek `value` with (text unpadded).
Result<std::string> MakeSeekKey(const Value& value, const KeySpec& key_spec);
// The same as a view: of the value's own text where it needs no encoding,
// else of `storage`, which then holds the key.
Result<std::string_view> EncodedSeekKey(const Value& value, const KeySpec& key_spec,
                                        std::string& storage);
inline Result<std::string_view> SeekKeyView(const Value& value, const KeySpec& key_spec,
                                            std::string& storage) {
  if (!value.IsChar()) return EncodedSeekKey(value, key_spec, storage);
  // The common case: the text itself, cut to the key.
  const std::string& s = value.AsString();
  return std::string_view(s.data(), std::min(s.size(), static_cast<size_t>(key_spec.length)));
}

// memcmp's answer (its sign) for keys: eight bytes at a time in line. The
// searches compare keys of a few dozen bytes that mostly differ early, and
// the call cost as much as the comparison.
inline int CompareKeyWords(uint64_t x, uint64_t y) {
  if constexpr (std::endian::native == std::endian::little) {
    x = __builtin_bswap64(x);
    y = __builtin_bswap64(y);
  }
  return x < y ? -1 : 1;
}

inline int CompareKeyBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  uint64_t x, y;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return CompareKeyWords(x, y);
  }
  if (i == n) return 0;
  if (n >= 8) {
    // The last eight bytes, overlapping bytes found equal already: the
    // first difference among them is the first of the tail.
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y ? 0 : CompareKeyWords(x, y);
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace plat::table
