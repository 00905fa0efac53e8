#include "platform/table/field_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/base/digit_pairs.h"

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

[[gnu::always_inline]] inline std::string_view CodecTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

struct PlainNumber {
  double value;
  __int128 units;  // value * 10^places, exact
  int places;
};

// The usual numeric field ("  -1234.56"): a sign, at most 38 digits and
// one point. Its digits are kept; its double is, for at most 2^53 as an
// integer of all its digits, one division by an exact power of ten, which
// gives the correctly rounded value as strtod would (and strtod for more).
// nullopt for anything else.
std::optional<PlainNumber> ParsePlainNumber(std::string_view s) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kNarrowDigits = 19;  // always fit uint64_t
  constexpr int kWideDigits = 38;    // always fit __int128
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++i;
  uint64_t narrow = 0;
  int digits = 0;
  int point_at = -1;  // digits before the point, -1 before it
  // Up to 19 digits in 64 bits, the usual field; the rest in 128.
  for (; i < s.size() && digits < kNarrowDigits; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      narrow = narrow * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
    } else if ((c == '.' || c == ',') && point_at < 0) {
      point_at = digits;
    } else {
      return std::nullopt;
    }
  }
  unsigned __int128 magnitude = narrow;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (++digits > kWideDigits) return std::nullopt;
      magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    } else if ((c == '.' || c == ',') && point_at < 0) {
      point_at = digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  const int places = point_at < 0 ? 0 : digits - point_at;
  double v = 0;
  if (magnitude <= (uint64_t{1} << 53) && places <= 22) {
    v = static_cast<double>(static_cast<uint64_t>(magnitude)) / kPow10[places];
  } else {
    std::string t(s);
    for (char& c : t) {
      if (c == ',') c = '.';
    }
    v = std::fabs(std::strtod(t.c_str(), nullptr));
  }
  const auto units = static_cast<__int128>(magnitude);
  return PlainNumber{negative ? -v : v, negative ? -units : units, places};
}

unsigned __int128 Pow10Wide(int n) {
  unsigned __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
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

// A number is written as the other programs write it: with at most 16
// significant digits, correctly rounded, the places after them zeros (a
// double holds no more, and its binary expansion beyond, …78867 for
// …78870, would change a field read and written back unchanged). Where
// the decimals end before the 16th digit, they round half away from zero
// on the shortest decimal that reads back as the same double (866.305,
// held as 866.30499999999995, gives 866.31).
constexpr int kMostDigits = 16;

std::string DecimalNumberText(double value, int width, int decimals) {
  // Exact enough for the 16th digit: a double's expansion holds no run of
  // 24 zeros or nines before a last digit.
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.40e", std::fabs(value));
  if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return std::string();
  std::string_view sci(buffer, static_cast<size_t>(n));
  int exponent = std::atoi(buffer + sci.find('e') + 1);  // of the first digit
  int keep = kMostDigits;
  if (exponent + 1 + decimals < kMostDigits) {
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                                 std::chars_format::scientific);
    if (r.ec != std::errc()) return std::string();
    sci = std::string_view(buffer, static_cast<size_t>(r.ptr - buffer));
    exponent = std::atoi(std::string(sci.substr(sci.find('e') + 1)).c_str());
    keep = exponent + 1 + decimals;
  }
  const size_t e = sci.find('e');
  if (e == std::string_view::npos) return std::string();
  std::string digits;
  for (const char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // Keeps the first `keep` digits, the next one rounding them half up.
  const auto round_at = [&](int keep) {
    if (keep < 0) {
      digits.clear();
      return;
    }
    if (keep >= static_cast<int>(digits.size())) return;
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) {
      digits[static_cast<size_t>(i)] = '0';
    }
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      ++exponent;
    }
  };
  round_at(keep);
  const auto digit = [&](int power) {  // the digit for 10^power
    const int at = exponent - power;
    return at >= 0 && at < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(at)] : '0';
  };
  std::string text;
  // "-0.00" of a tiny negative value reads as zero to every program.
  if (value < 0 && digits.find_first_not_of('0') != std::string::npos) text += '-';
  for (int power = std::max(exponent, 0); power >= 0; --power) {
    text += digit(power);
    if (static_cast<int>(text.size()) > width) return std::string();
  }
  if (decimals > 0) text += '.';
  for (int power = -1; power >= -decimals; --power) text += digit(power);
  if (static_cast<int>(text.size()) > width) return std::string();
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// Whether a number's product with a power of ten (at most 15 digits of it)
// may lie on the other side of a half than its shortest decimal does, or
// holds more digits: then DecimalNumberText decides.
bool NearAHalf(double scaled) {
  const double magnitude = std::fabs(scaled);
  return magnitude >= 1e15 ||
         std::fabs(magnitude - std::floor(magnitude) - 0.5) <= 1e-9 + magnitude * 1e-15;
}

}  // namespace

double RoundHalfAway(double value, int decimals) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (!std::isfinite(value)) return value;
  if (decimals < 0) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double nudge = RoundingNudge(scaled);
    return std::round(scaled + (scaled < 0 ? -nudge : nudge)) / scale;
  }
  // As FormatNumber writes it (DecimalNumberText), read back.
  if (decimals <= 9) {
    const double scaled = value * kPow10[decimals];
    if (!NearAHalf(scaled)) return std::round(scaled) / kPow10[decimals];
  }
  const std::string text = DecimalNumberText(value, 400, decimals);
  return text.empty() ? value : std::strtod(text.c_str(), nullptr);
}

namespace {

enum class PlainFit { kWritten, kTooWide, kLongWay };

// FormatNumber's usual case, straight into `out` (`width` bytes, untouched
// unless written): at most nine decimals, at most 15 digits not near a half,
// where the product rounded is the answer. kLongWay: DecimalNumberText
// decides (the product is off by a bit near a half, or holds more digits).
PlainFit FormatPlainNumberInto(double value, int width, int decimals, char* out) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (!std::isfinite(value) || width < 1 || decimals < 0) return PlainFit::kTooWide;
  if (decimals > 9) return PlainFit::kLongWay;
  const double scaled = value * kPow10[decimals];
  // NearAHalf and llround by hand, on the magnitude: below 1e15 its whole
  // part converts exactly, and the fraction is exact too.
  const double magnitude = std::fabs(scaled);
  if (magnitude >= 1e15) return PlainFit::kLongWay;
  const auto whole = static_cast<unsigned long long>(magnitude);
  const double fraction = magnitude - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= 1e-9 + magnitude * 1e-15) return PlainFit::kLongWay;
  unsigned long long u = whole + (fraction > 0.5 ? 1 : 0);
  const bool negative = scaled < 0 && u != 0;
  // Right to left, two digits a step.
  char digits[48];
  int pos = sizeof digits;
  int places = decimals;
  for (; places >= 2; places -= 2) {
    pos -= 2;
    PutDigitPair(digits + pos, static_cast<unsigned>(u % 100));
    u /= 100;
  }
  if (places == 1) {
    digits[--pos] = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  if (decimals > 0) digits[--pos] = '.';
  for (; u >= 100; u /= 100) {
    pos -= 2;
    PutDigitPair(digits + pos, static_cast<unsigned>(u % 100));
  }
  if (u >= 10) {
    pos -= 2;
    PutDigitPair(digits + pos, static_cast<unsigned>(u));
  } else {
    digits[--pos] = static_cast<char>('0' + u);
  }
  // "-0.00" of a tiny negative value reads as zero to every program.
  if (negative) digits[--pos] = '-';
  const int length = static_cast<int>(sizeof digits) - pos;
  if (length > width) return PlainFit::kTooWide;
  std::memset(out, ' ', static_cast<size_t>(width - length));
  std::memcpy(out + (width - length), digits + pos, static_cast<size_t>(length));
  return PlainFit::kWritten;
}

}  // namespace

std::string FormatNumber(double value, int width, int decimals) {
  // Integer digits by hand: this runs for every numeric field written.
  if (!std::isfinite(value) || width < 1 || decimals < 0) return std::string();
  std::string out(static_cast<size_t>(width), ' ');
  switch (FormatPlainNumberInto(value, width, decimals, out.data())) {
    case PlainFit::kWritten:
      return out;
    case PlainFit::kTooWide:
      return std::string();
    case PlainFit::kLongWay:
      break;
  }
  return DecimalNumberText(value, width, decimals);
}

std::string FormatStoredNumber(const StoredNumber& number, int width, int decimals) {
  constexpr int kWidest = 38;  // places __int128 can scale by
  if (width < 1 || decimals < 0) return std::string();
  if (number.blank) return std::string(static_cast<size_t>(width), ' ');
  const bool negative = number.units < 0;
  unsigned __int128 u = negative ? 0 - static_cast<unsigned __int128>(number.units)
                                 : static_cast<unsigned __int128>(number.units);
  int places = std::max(number.places, 0);
  if (decimals < places) {  // half away from zero, on the exact digits
    const int drop = places - decimals;
    if (drop > kWidest) {
      u = 0;
    } else {
      const unsigned __int128 scale = Pow10Wide(drop);
      const unsigned __int128 rest = u % scale;
      u /= scale;
      if (rest >= scale - rest) ++u;
    }
    places = decimals;
  }
  const bool minus = negative && u != 0;  // never "-0.00"
  // A point needs a digit before it.
  if (width > 400 || (decimals > 0 && decimals + 2 > width)) return std::string();
  // Right to left into one buffer: the zeros past the stored places, the
  // places, the point, the whole digits (at most 39), the sign.
  char buffer[448];
  int pos = sizeof buffer;
  for (int i = places; i < decimals; ++i) buffer[--pos] = '0';
  for (int i = 0; i < places; ++i) {
    buffer[--pos] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  }
  if (decimals > 0) buffer[--pos] = '.';
  do {
    buffer[--pos] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  if (minus) buffer[--pos] = '-';
  const int length = static_cast<int>(sizeof buffer) - pos;
  if (length > width) return std::string();
  std::string out(static_cast<size_t>(width - length), ' ');
  out.append(buffer + pos, static_cast<size_t>(length));
  return out;
}

std::string FormatNumberOf(const Value& v, int width, int decimals) {
  if (const std::optional<StoredNumber> stored = v.Stored()) {
    return FormatStoredNumber(StoredNumber{.units = stored->units, .places = stored->places},
                              width, decimals);
  }
  return FormatNumber(v.AsNumber(), width, decimals);
}

Value DecodeField(const FieldDescriptor& f, std::string_view b) {
  switch (f.type) {
    case 'N':
    case 'F': {
      const std::string_view trimmed = CodecTrim(b);
      if (trimmed.empty()) return Value::MakeStored(0.0, StoredNumber{.blank = true});
      if (const std::optional<PlainNumber> plain = ParsePlainNumber(trimmed)) {
        return Value::MakeStored(plain->value,
                                 StoredNumber{.units = plain->units, .places = plain->places});
      }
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

namespace {

// EncodeField for every type and value, refusals included.
[[gnu::noinline]] Status EncodeAnyField(const FieldDescriptor& f, const Value& v, char* out) {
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
      // Digits a field gave are written as they are, not as their double.
      const std::optional<StoredNumber> stored = v.Stored();
      std::string s;
      if (stored) {
        s = FormatStoredNumber(*stored, f.length, f.decimals);
      } else {
        // The usual number goes straight into the record.
        const PlainFit fit = FormatPlainNumberInto(v.AsNumber(), f.length, f.decimals, out);
        if (fit == PlainFit::kWritten) return Status::Ok();
        if (fit == PlainFit::kLongWay) s = DecimalNumberText(v.AsNumber(), f.length, f.decimals);
      }
      if (s.empty()) {
        const std::string shown = stored ? FormatStoredNumber(*stored, 60, stored->places)
                                         : std::to_string(v.AsNumber());
        return Status::InvalidArgument("field " + f.name + ": " +
                                       std::string(CodecTrim(shown)) + " does not fit " +
                                       std::to_string(f.length) + "," +
                                       std::to_string(f.decimals));
      }
      std::memcpy(out, s.data(), width);
      return Status::Ok();
    }
    case 'D': {
      if (!v.IsDate() && !v.IsNil()) return TypeMismatch(f, v);
      v.AsDate().DtosTo(out);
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

}  // namespace

Status EncodeField(const FieldDescriptor& f, const Value& v, char* out) {
  // The usual fields and values without the frame the others need.
  switch (f.type) {
    case 'C':
      if (v.IsChar()) {
        const std::string& s = v.AsString();
        const size_t width = static_cast<size_t>(f.length);
        const size_t n = std::min(s.size(), width);
        std::memcpy(out, s.data(), n);
        std::memset(out + n, ' ', width - n);
        return Status::Ok();
      }
      break;
    case 'N':
    case 'F':
      if (v.IsNumeric() && !v.HasStored() &&
          FormatPlainNumberInto(v.AsNumber(), f.length, f.decimals, out) == PlainFit::kWritten) {
        return Status::Ok();
      }
      break;
    case 'D':
      if (v.IsDate()) {
        v.AsDate().DtosTo(out);
        return Status::Ok();
      }
      break;
    default:
      break;
  }
  return EncodeAnyField(f, v, out);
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
