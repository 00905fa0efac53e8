#pragma once
// How numbers are carried, the one rule every computation and every text of
// a number follows, as the other xBase programs on the same tables compute:
// a whole number stays exact while it fits 64 bits (at most 2^63 - 1, either
// sign):
// one read from a numeric field without decimals (a blank one as 0), an
// integer, a literal without a point, and what +, -, a unary minus, %,
// INT() and ROUND(x, 0) make of such numbers while the result fits; a
// product while it is below 2^53 (beyond, the other programs multiply in
// the double). Beyond
// that, and for every number with decimals, the double: a field of 2^63 and
// more is computed, compared, keyed and shown as the double the other
// programs read from its digits (ComputedDouble), though the value keeps its
// digits for writing it back and copying it (Value::Stored). The text of
// a number (STR(), TRANSFORM(), PADL(), a numeric NTX key) gives an exact
// whole number's own digits, any other number at most sixteen significant
// digits of its double.
// Pure functions; any thread.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace plat {

// The double a number is computed with: for a whole number of 2^63 and more
// that a field holds, its digits read as the other programs read them, in
// 64 bits as long as the next digit fits and from there one digit at a time
// through the double (69824119425180994765 is 69824119425180999680 there,
// one step of 2^13 above the nearest double); any other number's own.
inline double ComputedDouble(const Value& v);
// `v` as an expression computes with it: a whole number beyond 64 bits as
// its ComputedDouble, a number without stored digits; any other as it is.
inline Value ComputedValue(Value v);
double WideWholeDouble(const Value& v);  // REQUIRES: v.WideWhole()
// Decimal digits (no sign, no point) read so, as the other programs' VAL()
// reads them too. REQUIRES: only '0' to '9'.
double ReadWholeDigits(std::string_view digits);

// a + b, a - b, a * b, -a and a % b of two numbers (REQUIRES: both numeric).
// A % by 0 is 0; otherwise it takes the sign of a, as fmod does.
Value AddNumbers(const Value& a, const Value& b);
Value SubtractNumbers(const Value& a, const Value& b);
Value MultiplyNumbers(const Value& a, const Value& b);
Value NegateNumber(const Value& a);
Value RemainderOfNumbers(const Value& a, const Value& b);
// -1, 0 or 1: exact where both are whole numbers, else by their doubles.
int CompareNumbers(const Value& a, const Value& b);
// INT(): a whole number as it is, any other the double cut toward zero.
Value IntOfNumber(const Value& a);

// `n` right-aligned in `width` places with `decimals` zeros after a point,
// as STR() and a numeric field write it; empty when it does not fit.
std::string WholeNumberText(int64_t n, int width, int decimals);

// The text of a number of 2^63 and more that is not an exact whole number
// (a field of such digits, a result beyond 64 bits) goes through its
// double, which the other programs turn into digits by a conversion of
// their own, differing now and then from the correctly rounded digits from
// the sixteenth on. A key holding such digits is one we cannot vouch for,
// unless the double is exactly a number of at most fifteen significant
// digits, or the text is asterisks (too wide for every conversion). Every
// maker of a number's text for a key notes it here, on its thread; the key
// maker compares the count around a key and refuses the key when it moved.
inline thread_local uint64_t unvouched_number_texts = 0;
bool VouchedWideText(double n, std::string_view text);
// `v` was shown as `text`.
inline void NoteNumberText(const Value& v, std::string_view text) {
  int64_t whole = 0;
  if (v.ExactWhole(&whole)) return;
  const double n = ComputedDouble(v);
  if (std::fabs(n) < 0x1p63) return;
  if (!VouchedWideText(n, text)) ++unvouched_number_texts;
}
inline uint64_t UnvouchedNumberTexts() { return unvouched_number_texts; }

inline double ComputedDouble(const Value& v) {
  return v.WideWhole() ? WideWholeDouble(v) : v.AsNumber();
}
inline Value ComputedValue(Value v) {
  if (v.WideWhole()) return Value(WideWholeDouble(v));
  return v;
}

}  // namespace plat
