#pragma once
// Key bytes of an index entry from the value of its key expression.
//   C  the text padded with blanks or cut to the key length
//   N  NTX: right-aligned decimal text of the key length with the key's
//      decimals, as STR() gives it (negative numbers therefore sort by
//      their text, as in other NTX writers); CDX: the 8-byte CdxNumericKey
//   D  NTX: DTOS text; CDX: CdxNumericKey of the Julian day number
//   L  "T" or "F"
// A seek key is encoded the same way except that text is not padded, so
// a shorter text matches by prefix.
// Pure functions; any thread.

#include <string>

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

}  // namespace plat::table
