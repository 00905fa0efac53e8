#include "platform/xbase/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/base/whole_number.h"

namespace plat::xbase {
namespace {

// Beyond 2^52 a double holds no fraction: nothing left to round.
constexpr double kNoFraction = 4503599627370496.0;
constexpr double kSnapFreeBelow = 1e12;
constexpr double kSnapLow = 0.4;
constexpr double kSnapHigh = 0.6;
constexpr int kDefaultWidth = 10;
constexpr int kDefaultDecimals = 2;

// Reads the double back from its 15 significant digits, which drops the
// binary noise that makes 267.5 arrive as 267.49999999999997.
double SnapToDecimal(double x) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  double out = x;
  std::from_chars(buf, res.ptr, out);
  return out;
}

double PowerOfTen(int exp) {
  double p = 1.0;
  for (int i = 0; i < exp; ++i) p *= 10.0;
  return p;
}

}  // namespace

void LimitSignificantDigits(char* text, size_t size, double n) {
  constexpr int kMostDigits = 16;
  int significant = 0;
  for (size_t i = 0; i < size; ++i) {
    if ((text[i] >= '1' && text[i] <= '9') || (text[i] == '0' && significant > 0)) ++significant;
  }
  if (significant <= kMostDigits) return;
  char sci[40];
  const std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, std::fabs(n),
                                               std::chars_format::scientific, kMostDigits - 1);
  if (r.ec != std::errc()) return;
  std::string digits;
  const char* e = sci;
  for (; e < r.ptr && *e != 'e'; ++e) {
    if (*e != '.') digits += *e;
  }
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exponent);
  // The integer part's places end at the point (or the text's end).
  size_t point = 0;
  int integer_digits = 0;
  for (; point < size && text[point] != '.'; ++point) integer_digits += text[point] != '-';
  if (exponent >= integer_digits && integer_digits > 0 && n != 0 && std::fabs(n) >= 1) {
    return;  // rounded up into a place the text lacks (99…95): left as it is
  }
  for (size_t i = 0; i < size; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    const int power = i < point ? static_cast<int>(point - i) - 1 : -static_cast<int>(i - point);
    const int at = exponent - power;
    text[i] =
        at >= 0 && at < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(at)] : '0';
  }
}

double Round(double n, int decimals) {
  if (!std::isfinite(n)) return n;
  if (decimals > 15) decimals = 15;
  if (decimals < -15) decimals = -15;
  const double p = PowerOfTen(std::abs(decimals));
  double x = decimals >= 0 ? n * p : n / p;
  if (std::fabs(x) >= kNoFraction) return n;
  // Snapping moves x by a few units of its 15th digit; well below 10^12
  // that decides only a fraction close to one half, so the others skip the
  // costly round trip through text.
  const double fraction = std::fabs(x) - std::floor(std::fabs(x));
  if (std::fabs(x) >= kSnapFreeBelow || (fraction > kSnapLow && fraction < kSnapHigh)) {
    x = SnapToDecimal(x);
  }
  const double r = std::floor(std::fabs(x) + 0.5);
  if (r == 0.0) return 0.0;  // never a negative zero: it would print "-0.00"
  const double signed_r = x < 0 ? -r : r;
  return decimals >= 0 ? signed_r / p : signed_r * p;
}

double Int(double n) { return std::trunc(n); }

std::string Str(double n) {
  if (std::isfinite(n) && n == std::trunc(n)) return Str(n, kDefaultWidth, 0);
  return Str(n, kDefaultWidth + 1 + kDefaultDecimals, kDefaultDecimals);
}

std::string Str(double n, int len) { return Str(n, len, 0); }

std::string Str(double n, int len, int decimals) {
  if (len <= 0) return std::string();
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(n)) return std::string(len, '*');
  const double r = Round(n, decimals);
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return std::string(len, '*');
  const size_t used = static_cast<size_t>(res.ptr - buf);
  if (used > static_cast<size_t>(len)) return std::string(len, '*');
  LimitSignificantDigits(buf, used, r);
  return std::string(len - used, ' ') + std::string(buf, used);
}

std::string Str(const Value& n) {
  int64_t whole = 0;
  if (!n.ExactWhole(&whole)) return Str(ComputedDouble(n));
  return Str(n, kDefaultWidth, 0);
}

std::string Str(const Value& n, int len, int decimals) {
  int64_t whole = 0;
  if (!n.ExactWhole(&whole)) return Str(ComputedDouble(n), len, decimals);
  if (len <= 0) return std::string();
  std::string s = WholeNumberText(whole, len, std::max(decimals, 0));
  if (s.empty()) return std::string(static_cast<size_t>(len), '*');
  return s;
}

Value Round(const Value& n, int decimals) {
  int64_t whole = 0;
  if (decimals >= 0 && n.ExactWhole(&whole)) return n;
  return Value(Round(ComputedDouble(n), decimals));
}

std::string StrZero(double n, int len, int decimals) {
  std::string s = Str(n, len, decimals);
  if (s.empty() || s.front() == '*') return s;
  bool negative = false;
  for (char& c : s) {
    if (c == '-') negative = true;
    if (c == ' ' || c == '-') c = '0';
  }
  if (negative) s.front() = '-';
  return s;
}

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t start = i;
  bool point = false;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  std::string number(text.substr(start, i - start));
  if (number.back() == '.') number.pop_back();
  if (number.front() == '.') number.insert(number.begin(), '0');
  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return negative ? -value : value;
}

}  // namespace plat::xbase
