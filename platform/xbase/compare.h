#pragma once
// The two comparisons of xBase.
// Ordinary (=): with SET EXACT off, a text equals the right-hand text when it
// begins with it, so an empty right-hand text matches every text and "AB" =
// "ABC" is false; with SET EXACT on, both texts are compared whole with
// trailing blanks ignored. Other types compare by value.
// Exact (==): same type, same length, same bytes.
// Thread safety: the ordinary comparison reads the calling thread's settings.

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

}  // namespace plat::xbase
