#pragma once
// What the contact window can show of a stored contact memo (APARTNER): the
// widths its fields need, so that no stored value is cut, and whether the
// memo holds more than the 40 fields show (text outside the tag pairs, other
// tags, contacts above 10, a second pair of a tag), which a save would drop.
//
// Thread safety: plain functions, any thread.

#include <array>
#include <string_view>

namespace juv {

// Widths of name, function, telephone and e-mail: the longest stored value,
// at least 40, 40, 40 and 100.
std::array<int, 4> ContactFieldWidths(std::string_view memo);

// True when the memo holds anything beside the tag pairs the form reads.
bool ContactMemoHoldsMore(std::string_view memo);

}  // namespace juv
