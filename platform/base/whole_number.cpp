#include "platform/base/whole_number.h"

#include <cmath>
#include <cstdio>

namespace plat {
namespace {
// -2^63 has no twin of the other sign: it goes through the double.
Value Whole(int64_t n) {
  if (n == INT64_MIN) return Value(static_cast<double>(n));
  return Value(static_cast<long long>(n));
}
}  // namespace

double WideWholeDouble(const Value& v) {
  const StoredNumber digits = *v.Stored();
  const bool negative = digits.units < 0;
  unsigned __int128 u = negative ? 0 - static_cast<unsigned __int128>(digits.units)
                                 : static_cast<unsigned __int128>(digits.units);
  char text[40];
  int count = 0;
  do {
    text[count++] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  char ordered[40];
  for (int i = 0; i < count; ++i) ordered[i] = text[count - 1 - i];
  const double x = ReadWholeDigits(std::string_view(ordered, static_cast<size_t>(count)));
  return negative ? -x : x;
}

bool VouchedWideText(double n, std::string_view text) {
  if (text.find_first_of("0123456789") == std::string_view::npos) return true;
  if (!std::isfinite(n)) return false;
  // A double of 2^63 and more is a whole number; its exact digits.
  char digits[400];
  const int count = std::snprintf(digits, sizeof digits, "%.0f", std::fabs(n));
  if (count <= 0 || static_cast<size_t>(count) >= sizeof digits) return false;
  int significant = count;
  while (significant > 0 && digits[significant - 1] == '0') --significant;
  return significant <= 15;
}

double ReadWholeDigits(std::string_view digits) {
  uint64_t whole = 0;
  size_t i = 0;
  for (; i < digits.size(); ++i) {
    const uint64_t d = static_cast<uint64_t>(digits[i] - '0');
    if (whole > (static_cast<uint64_t>(INT64_MAX) - d) / 10) break;
    whole = whole * 10 + d;
  }
  double x = static_cast<double>(whole);
  for (; i < digits.size(); ++i) x = x * 10 + (digits[i] - '0');
  return x;
}

Value AddNumbers(const Value& a, const Value& b) {
  int64_t x = 0, y = 0, r = 0;
  if (a.ExactWhole(&x) && b.ExactWhole(&y) && !__builtin_add_overflow(x, y, &r)) return Whole(r);
  return Value(ComputedDouble(a) + ComputedDouble(b));
}

Value SubtractNumbers(const Value& a, const Value& b) {
  int64_t x = 0, y = 0, r = 0;
  if (a.ExactWhole(&x) && b.ExactWhole(&y) && !__builtin_sub_overflow(x, y, &r)) return Whole(r);
  return Value(ComputedDouble(a) - ComputedDouble(b));
}

// The other programs multiply through the double: -999 999 999 999 999 999
// * 1 is -1e18 there. So a product stays whole only where the double's is
// exact anyway.
constexpr int64_t kExactProduct = int64_t{1} << 53;

Value MultiplyNumbers(const Value& a, const Value& b) {
  int64_t x = 0, y = 0, r = 0;
  if (a.ExactWhole(&x) && b.ExactWhole(&y) && !__builtin_mul_overflow(x, y, &r) &&
      r <= kExactProduct && r >= -kExactProduct) {
    return Whole(r);
  }
  return Value(ComputedDouble(a) * ComputedDouble(b));
}

Value NegateNumber(const Value& a) {
  int64_t x = 0, r = 0;
  if (a.ExactWhole(&x) && !__builtin_sub_overflow(int64_t{0}, x, &r)) return Whole(r);
  return Value(-ComputedDouble(a));
}

Value RemainderOfNumbers(const Value& a, const Value& b) {
  int64_t x = 0, y = 0;
  if (a.ExactWhole(&x) && b.ExactWhole(&y)) {
    if (y == 0 || y == -1) return Whole(0);  // -2^63 % -1 is 0, not a trap
    return Whole(x % y);
  }
  const double d = ComputedDouble(b);
  if (d == 0) return Value(0.0);
  return Value(std::fmod(ComputedDouble(a), d));
}

int CompareNumbers(const Value& a, const Value& b) {
  int64_t x = 0, y = 0;
  if (a.ExactWhole(&x) && b.ExactWhole(&y)) return x < y ? -1 : (x > y ? 1 : 0);
  const double p = ComputedDouble(a), q = ComputedDouble(b);
  return p < q ? -1 : (p > q ? 1 : 0);
}

Value IntOfNumber(const Value& a) {
  int64_t x = 0;
  if (a.ExactWhole(&x)) return Whole(x);
  return Value(std::trunc(ComputedDouble(a)));
}

std::string WholeNumberText(int64_t n, int width, int decimals) {
  if (width < 1 || decimals < 0 || (decimals > 0 && decimals + 2 > width)) return std::string();
  // Unsigned: -2^63 has no positive twin in 64 bits.
  uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  const int length = count + (n < 0 ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
  if (length > width) return std::string();
  std::string out(static_cast<size_t>(width), ' ');
  size_t pos = static_cast<size_t>(width - length);
  if (n < 0) out[pos++] = '-';
  while (count > 0) out[pos++] = digits[--count];
  if (decimals > 0) {
    out[pos++] = '.';
    for (int i = 0; i < decimals; ++i) out[pos++] = '0';
  }
  return out;
}

}  // namespace plat
