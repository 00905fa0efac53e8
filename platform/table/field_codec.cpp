#include "platform/table/field_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace plat::table {
namespace {

constexpr int64_t kCurrencyScale = 10000;

int32_t CodecGetLe32(std::string_view b) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[i]);
  return static_cast<int32_t>(v);
}
int64_t GetLe64(std::string_view b) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[i]);
  return static_cast<int64_t>(v);
}
void PutLe(char* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(v >> (8 * i));
}

std::string_view CodecTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// The usual numeric field ("  -1234.56"): at most 2^53 as an integer of all
// its digits, so that one division by an exact power of ten gives the
// correctly rounded value, as strtod would. nullopt for anything else.
std::optional<double> ParsePlainNumber(std::string_view s) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++i;
  uint64_t mantissa = 0;
  int digits = 0;
  int decimals = -1;  // digits after the point, -1 before it
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 17) return std::nullopt;
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if ((c == '.' || c == ',') && decimals < 0) {
      decimals = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || mantissa > (uint64_t{1} << 53) || decimals > 22) return std::nullopt;
  const double v = static_cast<double>(mantissa) / kPow10[decimals < 0 ? 0 : decimals];
  return negative ? -v : v;
}

Status TypeMismatch(const FieldDescriptor& f, const Value& v) {
  return Status::InvalidArgument("field " + f.name + " (" + std::string(1, f.type) +
                                 "): cannot store a value of type " + std::string(1, v.type()));
}

}  // namespace

// What is added before rounding half away from zero. Relative, so that a
// binary fraction just below .5 rounds up; capped, so that it never changes a
// digit of a value with more than about eleven significant digits
// (123456789.12345 in N(15,5)).
namespace {
double RoundingNudge(double scaled) { return std::min(std::fabs(scaled) * 1e-12, 1e-4); }
}  // namespace

namespace {

// Numbers are written with at most 16 significant digits, the places after
// them as zeros, as the other programs write them: a double holds no more,
// and the binary expansion beyond (…78867 for …78870) would change a field
// read and written back unchanged.
constexpr int kMostDigits = 16;
constexpr double kMostDigitsValue = 1e16;

std::string LongNumberText(double value, int width, int decimals) {
  char buffer[400];
  double rounded = RoundHalfAway(value, decimals);
  if (!std::isfinite(rounded)) rounded = value;  // far beyond its decimals anyway
  if (rounded == 0) rounded = 0;                   // never "-0.00"
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  if (n < 0 || n > width || n >= static_cast<int>(sizeof buffer)) return std::string();
  std::string text(buffer, static_cast<size_t>(n));
  int significant = 0;
  for (const char c : text) {
    if ((c >= '1' && c <= '9') || (c == '0' && significant > 0)) ++significant;
  }
  if (significant > kMostDigits) {
    // The 16 digits, correctly rounded, and the exponent of the first.
    char digits[40];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, std::fabs(value),
                                                 std::chars_format::scientific, kMostDigits - 1);
    if (r.ec != std::errc()) return std::string();
    const std::string_view sci(digits, static_cast<size_t>(r.ptr - digits));
    const size_t e = sci.find('e');
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string mantissa;
    for (const char c : sci.substr(0, e)) {
      if (c != '.') mantissa += c;
    }
    auto digit = [&](int power) {  // the digit for 10^power
      const int at = exponent - power;
      return at >= 0 && at < static_cast<int>(mantissa.size()) ? mantissa[static_cast<size_t>(at)]
                                                                : '0';
    };
    text.clear();
    if (value < 0) text += '-';
    for (int power = std::max(exponent, 0); power >= 0; --power) text += digit(power);
    if (decimals > 0) text += '.';
    for (int power = -1; power >= -decimals; --power) text += digit(power);
    if (static_cast<int>(text.size()) > width) return std::string();
  }
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

double RoundHalfAway(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // A binary fraction a hair below .5 (866.305) still rounds up, as people expect.
  const double nudge = RoundingNudge(scaled);
  return std::round(scaled + (scaled < 0 ? -nudge : nudge)) / scale;
}

std::string FormatNumber(double value, int width, int decimals) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (!std::isfinite(value) || width < 1 || decimals < 0) return std::string();
  if (decimals > 9 || std::fabs(value) * kPow10[decimals] >= kMostDigitsValue) {
    return LongNumberText(value, width, decimals);
  }
  // Integer digits by hand: this runs for every numeric field written.
  const double scaled = value * kPow10[decimals];
  const double nudge = RoundingNudge(scaled);
  const long long units = std::llround(scaled + (scaled < 0 ? -nudge : nudge));
  unsigned long long u = units < 0 ? 0ULL - static_cast<unsigned long long>(units)
                                   : static_cast<unsigned long long>(units);
  char digits[48];
  int pos = sizeof digits;
  for (int i = 0; i < decimals; ++i) {
    digits[--pos] = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  if (decimals > 0) digits[--pos] = '.';
  do {
    digits[--pos] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  // "-0.00" of a tiny negative value reads as zero to every program.
  if (units < 0) digits[--pos] = '-';
  const int length = static_cast<int>(sizeof digits) - pos;
  if (length > width) return std::string();
  std::string out(static_cast<size_t>(width - length), ' ');
  out.append(digits + pos, static_cast<size_t>(length));
  return out;
}

Value DecodeField(const FieldDescriptor& f, std::string_view b) {
  switch (f.type) {
    case 'N':
    case 'F': {
      const std::string_view trimmed = CodecTrim(b);
      if (trimmed.empty()) return Value(0.0);
      if (std::optional<double> plain = ParsePlainNumber(trimmed)) return Value(*plain);
      std::string t(trimmed);
      for (char& c : t) {
        if (c == ',') c = '.';
      }
      return Value(std::strtod(t.c_str(), nullptr));
    }
    case 'D': {
      std::optional<Date> d = Date::FromDtos(b);
      return Value(d ? *d : Date());
    }
    case 'L':
      return Value(b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y');
    case 'I':
      return Value(static_cast<double>(CodecGetLe32(b)));
    case 'B': {
      const int64_t bits = GetLe64(b);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return Value(d);
    }
    case 'Y':
      return Value(static_cast<double>(GetLe64(b)) / kCurrencyScale);
    case 'T': {
      const int32_t day = CodecGetLe32(b.substr(0, 4));
      const int32_t ms = CodecGetLe32(b.substr(4, 4));
      if (day == 0) return Value(std::string());
      char time[16];
      std::snprintf(time, sizeof time, " %02d:%02d:%02d", ms / 3600000 % 24, ms / 60000 % 60,
                    ms / 1000 % 60);
      return Value(Date::FromJulian(day).Dtos() + time);
    }
    default:
      return Value(std::string(b));
  }
}

Status EncodeField(const FieldDescriptor& f, const Value& v, char* out) {
  const size_t width = static_cast<size_t>(f.length);
  switch (f.type) {
    case 'C': {
      if (!v.IsChar() && !v.IsNil()) return TypeMismatch(f, v);
      const std::string& s = v.AsString();
      const size_t n = std::min(s.size(), width);
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', width - n);
      return Status::Ok();
    }
    case 'N':
    case 'F': {
      if (!v.IsNumeric() && !v.IsNil()) return TypeMismatch(f, v);
      std::string s = FormatNumber(v.AsNumber(), f.length, f.decimals);
      if (s.empty()) {
        return Status::InvalidArgument("field " + f.name + ": " + std::to_string(v.AsNumber()) +
                                       " does not fit " + std::to_string(f.length) + "," +
                                       std::to_string(f.decimals));
      }
      std::memcpy(out, s.data(), width);
      return Status::Ok();
    }
    case 'D': {
      if (!v.IsDate() && !v.IsNil()) return TypeMismatch(f, v);
      std::string s = v.AsDate().Dtos();
      std::memcpy(out, s.data(), 8);
      return Status::Ok();
    }
    case 'L':
      if (!v.IsLogical() && !v.IsNil()) return TypeMismatch(f, v);
      out[0] = v.AsLogical() ? 'T' : 'F';
      return Status::Ok();
    case 'I': {
      if (!v.IsNumeric() && !v.IsNil()) return TypeMismatch(f, v);
      const double d = std::round(v.AsNumber());
      if (d < -2147483648.0 || d > 2147483647.0) {
        return Status::InvalidArgument("field " + f.name + ": out of range");
      }
      PutLe(out, static_cast<uint32_t>(static_cast<int32_t>(d)), 4);
      return Status::Ok();
    }
    case 'B': {
      if (!v.IsNumeric() && !v.IsNil()) return TypeMismatch(f, v);
      const double d = v.AsNumber();
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      PutLe(out, bits, 8);
      return Status::Ok();
    }
    case 'Y': {
      if (!v.IsNumeric() && !v.IsNil()) return TypeMismatch(f, v);
      const double scaled = std::round(v.AsNumber() * kCurrencyScale);
      if (std::fabs(scaled) > 9.2e18) {
        return Status::InvalidArgument("field " + f.name + ": out of range");
      }
      PutLe(out, static_cast<uint64_t>(static_cast<int64_t>(scaled)), 8);
      return Status::Ok();
    }
    case 'T': {
      if (v.IsDate() || v.IsNil()) {
        PutLe(out, static_cast<uint32_t>(v.AsDate().julian()), 4);
        PutLe(out + 4, 0, 4);
        return Status::Ok();
      }
      return TypeMismatch(f, v);
    }
    default:
      return Status::NotSupported("field " + f.name + ": cannot write type " +
                                  std::string(1, f.type));
  }
}

void EncodeMemoBlock(const FieldDescriptor& f, uint32_t block, char* out) {
  if (f.length == 4) {
    PutLe(out, block, 4);
    return;
  }
  std::memset(out, ' ', f.length);
  if (block == 0) return;
  std::string digits = std::to_string(block);
  std::memcpy(out + f.length - digits.size(), digits.data(), digits.size());
}

}  // namespace plat::table
