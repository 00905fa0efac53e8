#pragma once
// The key values of the manual table editor's orders as values of their
// own type (text, number, date, logical), as the editor shows them and as
// the user types a start key for the key look-up.
// Key bytes stay the table layer's business: a typed value is handed to
// the work area's seek, which encodes it as its order stores keys (NTX as
// text, CDX numbers and dates as binary). Keys are compared as the bytes
// the order holds, never as values: an NTX order on a number sorts by its
// text, and a key of fewer decimals than its value holds equal keys for
// different numbers.
//
// Thread safety: the thread whose work areas it reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"
#include "platform/table/work_area.h"

namespace juv::dbmanu {

// The value of order `k`'s key expression for the record `area` stands on;
// nil at the end of the file, for an order `area` does not have, or when
// the record's data do not fit the expression.
plat::Value KeyExpressionValue(plat::table::WorkArea& area, int k);

// A key value as text: text as it stands; a number with the key's decimals
// (more when the value has more); a date in the thread's date format; a
// logical as "T" or "F"; "" for nil.
std::string KeyText(const plat::Value& key, const plat::table::KeySpec& key_spec);

// How many characters the key look-up lets the user type for a key of
// `key_spec`: the key's length for text, else room for any value's text.
int KeyInputLength(const plat::table::KeySpec& key_spec);

// A start key typed for an order whose key is of type `key_spec.type`.
// Blank input of a number, date or logical order starts at the order's
// first key (`value` is nil then). Input that is not of the key's type
// leaves `value` empty and gives the message lines.
struct TypedKey {
  std::optional<plat::Value> value{};  // nil: from the first key
  std::vector<std::string> message{};  // set when the input was refused
};
TypedKey KeyFromInput(std::string_view input, const plat::table::KeySpec& key_spec);

}  // namespace juv::dbmanu
