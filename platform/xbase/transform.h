#pragma once
// TRANSFORM(value, picture): a value as display text by an xBase picture.
//
// A picture is an optional function part, "@" and letters up to the first
// blank, then a template. Functions: E (decimal comma and thousands point;
// for numbers), Z (zero as blanks), B (left-aligned), R (template literals are
// inserted into character values instead of covering a character), ! (upper
// case), D (date in the thread's format). Edit-only functions (K, S...) are
// ignored.
//
// Numbers: 9 and # hold a digit, * and $ a digit with that character as the
// leading fill, the first "." is the decimal point, "," a thousands separator
// shown only after a digit; every other character is copied ("999.99%",
// "999,999 Byte"). The value is rounded to the template's decimals; a minus
// sign takes the place before the first digit. A number that does not fit
// shows "*" in every digit and separator place. Without a template a number
// is written as STR(n) writes it.
//
// Character values: A, N, X, 9, #, L, Y take one character each, ! takes one
// in upper case; the result is as long as the template. Without a template
// the text stands as it is.
//
// Dates are written as DTOC writes them; logicals as "T"/"F", or "Y"/"N" when
// the template starts with Y. Nil and arrays give "".
// Thread safety: dates read the calling thread's settings.

#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace plat::xbase {

std::string Transform(const Value& value, std::string_view picture);

// A picture read once for many values, as a column of a list formats every
// line: gives what Transform gives, written over a string whose buffer is
// kept, so formatting a number allocates nothing.
class CompiledPicture {
 public:
  CompiledPicture() = default;
  explicit CompiledPicture(std::string_view picture);

  void Format(const Value& value, std::string& out) const;

  // The parts of a picture; the template is the text after the functions.
  struct Functions {
    bool european = false;      // E
    bool zero_blank = false;    // Z
    bool left_align = false;    // B
    bool raw_literals = false;  // R
    bool upper = false;         // !
  };
  // Where a number template holds its digits.
  struct NumberLayout {
    size_t point = std::string_view::npos;  // of the decimal point
    int int_slots = 0;
    int frac_slots = 0;
  };

 private:
  Functions functions_;
  std::string mask_;
  NumberLayout layout_;
};

}  // namespace plat::xbase
