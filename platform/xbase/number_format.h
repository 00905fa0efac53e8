#pragma once
// Numbers as the xBase runtime writes and reads them: STR, STRZERO, VAL,
// ROUND and INT on doubles, and STR and ROUND of a Value, which keep an
// exact whole number exact (platform/base/whole_number.h).
// Rounding is half away from zero on the decimal value the user sees: the
// binary value is first read to 15 significant digits, so 2.675 (stored as
// 2.67499999...) rounds to 2.68 and -2.675 to -2.68.
// Text is produced and read without the C locale, so a Qt program that set
// a German locale still writes and reads a decimal point.
// Thread safety: plain functions, any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace plat::xbase {

// Rounds to `decimals` places (negative: to tens, hundreds, ...), half away
// from zero.
double Round(double n, int decimals);

// The integer part, cut toward zero.
double Int(double n);

// STR(n): whole numbers in 10 places; other numbers in 10 places for the
// integer part, a point and 2 decimals (the runtime's default of decimals).
std::string Str(double n);
// STR(n, len [, dec]): right-aligned in `len` places with `dec` decimals
// (default 0), rounded. A number that does not fit gives `len` asterisks.
std::string Str(double n, int len);
std::string Str(double n, int len, int decimals);

// The same of a value: an exact whole number (platform/base/whole_number.h)
// with its own digits, beyond the sixteen of a double; any other number as
// its double.
std::string Str(const Value& n);
std::string Str(const Value& n, int len, int decimals = 0);
// ROUND() of a value: an exact whole number at 0 or more places is itself,
// exact; any other number as Round of its double.
Value Round(const Value& n, int decimals);

// At most 16 significant digits, correctly rounded, and zeros after them,
// as every xBase program writes a number: a double holds no more, and its
// binary expansion beyond (…78867 for …78870) is noise. `text` is the
// fixed text of `n` (sign, digits, point), `size`
// bytes, changed in place; its length stays. Str and TRANSFORM write it so.
void LimitSignificantDigits(char* text, size_t size, double n);

// STRZERO: as Str, with leading zeros in place of blanks; a minus sign moves
// to the first place ("-005").
std::string StrZero(double n, int len = 10, int decimals = 0);

// VAL: the number at the start of the text: leading blanks, an optional sign,
// digits and at most one decimal point. The rest is ignored ("12abc" is 12);
// a text without digits is 0.
double Val(std::string_view text);

}  // namespace plat::xbase
