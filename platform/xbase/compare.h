#pragma once
// The two comparisons of xBase.
// Ordinary (=): with SET EXACT off, a text equals the right-hand text when it
// begins with it, so an empty right-hand text matches every text and "AB" =
// "ABC" is false; with SET EXACT on, both texts are compared whole with
// trailing blanks ignored. Other types compare by value.
// Exact (==): same type, same length, same bytes.
// Relational (<, >, <=, >=): texts in byte order, which is the order of the
// indexes; with SET EXACT off only as much of the left text as the right one
// is long takes part, so "KDA" + CHR(255) bounds every text beginning with
// "KDA"; with SET EXACT on trailing blanks do not count. Numbers, dates and
// logicals (.F. before .T.) by value.
// Thread safety: the ordinary comparison reads the calling thread's settings.

#include <optional>
#include <string_view>

#include "platform/base/value.h"

namespace plat::xbase {

bool TextEquals(std::string_view left, std::string_view right);
bool TextEquals(std::string_view left, std::string_view right, bool exact_setting);
inline bool TextExactlyEquals(std::string_view left, std::string_view right) {
  return left == right;
}

// Values of different types are never equal (character and memo count as
// one type); nil equals only nil.
bool Equals(const Value& left, const Value& right);
inline bool ExactlyEquals(const Value& left, const Value& right) {
  return left.ExactlyEquals(right);
}

// Negative, 0 or positive as `left` sorts before, with or after `right`.
int CompareText(std::string_view left, std::string_view right, bool exact_setting);
// nullopt when the two cannot be ordered: different types, nil, arrays.
std::optional<int> Compare(const Value& left, const Value& right);
std::optional<int> Compare(const Value& left, const Value& right, bool exact_setting);

// False whenever the two cannot be ordered.
inline bool Less(const Value& left, const Value& right) {
  const std::optional<int> c = Compare(left, right);
  return c && *c < 0;
}
inline bool Greater(const Value& left, const Value& right) {
  const std::optional<int> c = Compare(left, right);
  return c && *c > 0;
}
inline bool LessOrEqual(const Value& left, const Value& right) {
  const std::optional<int> c = Compare(left, right);
  return c && *c <= 0;
}
inline bool GreaterOrEqual(const Value& left, const Value& right) {
  const std::optional<int> c = Compare(left, right);
  return c && *c >= 0;
}

}  // namespace plat::xbase
