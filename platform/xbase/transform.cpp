#include "platform/xbase/transform.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/base/whole_number.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace plat::xbase {
namespace {

using Functions = CompiledPicture::Functions;
using NumberLayout = CompiledPicture::NumberLayout;

// Splits a picture into its functions and its template (a view into `picture`).
std::string_view ParsePicture(std::string_view picture, Functions* f) {
  if (picture.empty() || picture.front() != '@') return picture;
  const size_t blank = picture.find(' ');
  const std::string_view functions =
      picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  for (char c : functions) {
    switch (c) {
      case 'E':
      case 'e':
        f->european = true;
        break;
      case 'Z':
      case 'z':
        f->zero_blank = true;
        break;
      case 'B':
      case 'b':
        f->left_align = true;
        break;
      case 'R':
      case 'r':
        f->raw_literals = true;
        break;
      case '!':
        f->upper = true;
        break;
      default:
        break;  // D, K, S and the like change nothing here
    }
  }
  return blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
}

bool IsDigitSlot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

std::string LeftAligned(const std::string& s) { return PadR(LTrim(s), static_cast<int>(s.size())); }

std::string SwapSeparators(std::string s) {
  for (char& c : s) {
    if (c == '.')
      c = ',';
    else if (c == ',')
      c = '.';
  }
  return s;
}

std::string NumberWithoutMask(const Value& v, const Functions& f) {
  const double n = ComputedDouble(v);
  std::string s = Str(v);
  if (f.zero_blank && Round(n, 2) == 0.0) return std::string(s.size(), ' ');
  if (f.european) s = SwapSeparators(s);
  if (f.left_align) s = LeftAligned(s);
  return s;
}

// The layout of a number that does not fit: digits and separators become "*".
void Asterisks(std::string_view mask, char decimal_mark, std::string& out) {
  const size_t point = mask.find('.');
  out.clear();
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    out.push_back(IsDigitSlot(c) || c == ',' ? '*' : (i == point ? decimal_mark : c));
  }
}

struct Digits {
  std::string_view integer;   // at least "0"
  std::string_view fraction;  // `decimals` digits
};

// The digits of `a` (>= 0, finite, already rounded to `decimals` places) as
// to_chars(fixed, decimals) writes them, in `buf`. False when they do not
// fit the buffer.
bool FixedDigits(double a, int decimals, char (&buf)[400], Digits* d) {
  static constexpr uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
  // Below 10^15 units the scaled value lies within a small fraction of its
  // integer, so rounding it gives exactly the digits to_chars would print.
  if (decimals >= 0 && decimals <= 9 && a * static_cast<double>(kPow10[decimals]) < 1e15) {
    uint64_t units = static_cast<uint64_t>(std::llround(a * static_cast<double>(kPow10[decimals])));
    char* end = buf + sizeof buf;
    char* p = end;
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + units % 10);
      units /= 10;
    }
    char* const fraction = p;
    do {
      *--p = static_cast<char>('0' + units % 10);
      units /= 10;
    } while (units != 0);
    d->integer = std::string_view(p, static_cast<size_t>(fraction - p));
    d->fraction = std::string_view(fraction, static_cast<size_t>(end - fraction));
    return true;
  }
  auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return false;
  LimitSignificantDigits(buf, static_cast<size_t>(res.ptr - buf), a);
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t dot = text.find('.');
  d->integer = text.substr(0, dot);
  d->fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  return true;
}

NumberLayout LayoutOf(std::string_view mask) {
  NumberLayout layout;
  layout.point = mask.find('.');
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!IsDigitSlot(mask[i])) continue;
    if (layout.point == std::string_view::npos || i < layout.point)
      ++layout.int_slots;
    else
      ++layout.frac_slots;
  }
  return layout;
}

// The digits of an exact whole number (whole_number.h), in `buf`: its own,
// beyond the sixteen of a double.
void WholeDigits(int64_t n, char (&buf)[400], Digits* d) {
  uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char* const end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  d->integer = std::string_view(p, static_cast<size_t>(end - p));
  d->fraction = {};  // the template's places are filled with zeros
}

void NumberWithMask(const Value& value, const Functions& f, std::string_view mask,
                    const NumberLayout& layout, std::string& out) {
  const size_t point = layout.point;
  const int int_slots = layout.int_slots;
  const int frac_slots = layout.frac_slots;
  char buf[400];
  Digits digits;
  int64_t whole = 0;
  const bool exact = value.ExactWhole(&whole);
  const double n = ComputedDouble(value);
  const double r = exact || !std::isfinite(n) ? n : Round(n, frac_slots);
  const bool negative = exact ? whole < 0 : r < 0;
  const bool zero = exact ? whole == 0 : r == 0.0;
  bool overflow = false;
  if (exact) {
    WholeDigits(whole, buf, &digits);
  } else {
    overflow = !std::isfinite(r) || !FixedDigits(std::fabs(r), frac_slots, buf, &digits);
  }
  if (!overflow) {
    if (digits.integer == "0" && int_slots == 0) digits.integer = {};
    overflow = static_cast<int>(digits.integer.size()) > int_slots;
  }

  const char decimal_mark = f.european ? ',' : '.';
  const char thousands_mark = f.european ? '.' : ',';
  if (overflow) return Asterisks(mask, decimal_mark, out);
  out.resize(mask.size());
  char* const o = out.data();
  // A minus sign takes the last blank place before the first digit.
  int sign_place = -1;
  bool digit_seen = false;
  const int leading = int_slots - static_cast<int>(digits.integer.size());
  int int_index = 0;
  size_t frac_index = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    const bool in_int = i < point;  // npos: no point, all of it
    if (IsDigitSlot(c) && in_int) {
      if (int_index < leading) {
        o[i] = c == '*' || c == '$' ? c : ' ';
        sign_place = static_cast<int>(i);
      } else {
        digit_seen = true;
        o[i] = digits.integer[static_cast<size_t>(int_index - leading)];
      }
      ++int_index;
    } else if (c == ',' && in_int) {
      if (digit_seen) {
        o[i] = thousands_mark;
      } else {
        o[i] = ' ';
        sign_place = static_cast<int>(i);
      }
    } else if (i == point) {
      digit_seen = true;
      o[i] = decimal_mark;
    } else if (IsDigitSlot(c)) {
      o[i] = frac_index < digits.fraction.size() ? digits.fraction[frac_index] : '0';
      ++frac_index;
    } else if (c == ',') {
      o[i] = thousands_mark;
    } else {
      o[i] = c;
    }
  }
  if (negative) {
    if (sign_place < 0) return Asterisks(mask, decimal_mark, out);  // no room for the sign
    o[sign_place] = '-';
  }
  if (f.zero_blank && zero) {
    out.assign(out.size(), ' ');
  } else if (f.left_align) {
    out = LeftAligned(out);
  }
}

bool IsCharacterSlot(char c) {
  switch (c) {
    case 'A':
    case 'N':
    case 'X':
    case '9':
    case '#':
    case 'L':
    case 'Y':
    case '!':
    case 'a':
    case 'n':
    case 'x':
    case 'l':
    case 'y':
      return true;
    default:
      return false;
  }
}

std::string CharacterWithMask(std::string_view text, const Functions& f, std::string_view mask) {
  std::string s = f.upper ? Upper(text) : std::string(text);
  if (mask.empty()) return f.left_align ? LTrim(s) : s;
  std::string out;
  size_t next = 0;
  for (char c : mask) {
    if (IsCharacterSlot(c)) {
      char taken = next < s.size() ? s[next] : ' ';
      if (c == '!') taken = Upper(std::string_view(&taken, 1))[0];
      out.push_back(taken);
      ++next;
    } else {
      out.push_back(c);
      if (!f.raw_literals) ++next;  // the literal covers a character of the value
    }
  }
  if (f.left_align) out = LeftAligned(out);
  return out;
}

// `layout`: LayoutOf(mask), for numbers.
void FormatValue(const Value& value, const Functions& f, std::string_view mask,
                 const NumberLayout& layout, std::string& out) {
  switch (value.type()) {
    case 'C':
    case 'M':
      out = CharacterWithMask(value.AsString(), f, mask);
      return;
    case 'N':
      if (mask.empty()) {
        out = NumberWithoutMask(value, f);
      } else {
        NumberWithMask(value, f, mask, layout, out);
      }
      NoteNumberText(value, out);
      return;
    case 'D':
      out = Dtoc(value.AsDate());
      return;
    case 'L': {
      const bool yes_no = !mask.empty() && (mask.front() == 'Y' || mask.front() == 'y');
      if (yes_no) {
        out = value.AsLogical() ? "Y" : "N";
      } else {
        out = value.AsLogical() ? "T" : "F";
      }
      return;
    }
    default:
      out.clear();
      return;
  }
}

}  // namespace

std::string Transform(const Value& value, std::string_view picture) {
  Functions f;
  const std::string_view mask = ParsePicture(picture, &f);
  std::string out;
  FormatValue(value, f, mask, value.IsNumeric() ? LayoutOf(mask) : NumberLayout(), out);
  return out;
}

CompiledPicture::CompiledPicture(std::string_view picture)
    : mask_(ParsePicture(picture, &functions_)), layout_(LayoutOf(mask_)) {}

void CompiledPicture::Format(const Value& value, std::string& out) const {
  FormatValue(value, functions_, mask_, layout_, out);
}

}  // namespace plat::xbase
