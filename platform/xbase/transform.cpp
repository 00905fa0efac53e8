#include "platform/xbase/transform.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace plat::xbase {
namespace {

struct Picture {
  bool european = false;      // E
  bool zero_blank = false;    // Z
  bool left_align = false;    // B
  bool raw_literals = false;  // R
  bool upper = false;         // !
  std::string_view mask;      // the template
};

Picture ParsePicture(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture.front() != '@') {
    p.mask = picture;
    return p;
  }
  const size_t blank = picture.find(' ');
  const std::string_view functions =
      picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  if (blank != std::string_view::npos) p.mask = picture.substr(blank + 1);
  for (char c : functions) {
    switch (c) {
      case 'E':
      case 'e':
        p.european = true;
        break;
      case 'Z':
      case 'z':
        p.zero_blank = true;
        break;
      case 'B':
      case 'b':
        p.left_align = true;
        break;
      case 'R':
      case 'r':
        p.raw_literals = true;
        break;
      case '!':
        p.upper = true;
        break;
      default:
        break;  // D, K, S and the like change nothing here
    }
  }
  return p;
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

std::string NumberWithoutMask(double n, const Picture& p) {
  std::string s = Str(n);
  if (p.zero_blank && Round(n, 2) == 0.0) return std::string(s.size(), ' ');
  if (p.european) s = SwapSeparators(s);
  if (p.left_align) s = LeftAligned(s);
  return s;
}

// The layout of a number that does not fit: digits and separators become "*".
std::string Asterisks(std::string_view mask, char decimal_mark) {
  const size_t point = mask.find('.');
  std::string out;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    out.push_back(IsDigitSlot(c) || c == ',' ? '*' : (i == point ? decimal_mark : c));
  }
  return out;
}

std::string NumberWithMask(double n, const Picture& p) {
  const std::string_view mask = p.mask;
  const size_t point = mask.find('.');
  int int_slots = 0;
  int frac_slots = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!IsDigitSlot(mask[i])) continue;
    if (point == std::string_view::npos || i < point)
      ++int_slots;
    else
      ++frac_slots;
  }
  const double r = std::isfinite(n) ? Round(n, frac_slots) : n;
  const bool negative = r < 0;

  char buf[400];
  std::string_view int_digits;  // both point into buf
  std::string_view frac_digits;
  bool overflow = !std::isfinite(r);
  if (!overflow) {
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(r), std::chars_format::fixed, frac_slots);
    overflow = res.ec != std::errc();
    if (!overflow) {
      const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
      const size_t dot = text.find('.');
      int_digits = text.substr(0, dot);
      if (dot != std::string_view::npos) frac_digits = text.substr(dot + 1);
      if (int_digits == "0" && int_slots == 0) int_digits = {};
      overflow = static_cast<int>(int_digits.size()) > int_slots;
    }
  }

  const char decimal_mark = p.european ? ',' : '.';
  const char thousands_mark = p.european ? '.' : ',';
  if (overflow) return Asterisks(mask, decimal_mark);
  std::string out;
  out.reserve(mask.size());
  std::vector<bool> fill_slot;  // blank places before the first digit, open to a minus sign
  fill_slot.reserve(mask.size());
  int first_digit = -1;
  const int leading = int_slots - static_cast<int>(int_digits.size());
  int int_index = 0;
  size_t frac_index = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    const bool in_int = point == std::string_view::npos || i < point;
    if (IsDigitSlot(c) && in_int) {
      if (int_index < leading) {
        out.push_back(c == '*' || c == '$' ? c : ' ');
        fill_slot.push_back(true);
      } else {
        if (first_digit < 0) first_digit = static_cast<int>(out.size());
        out.push_back(int_digits[static_cast<size_t>(int_index - leading)]);
        fill_slot.push_back(false);
      }
      ++int_index;
    } else if (c == ',' && in_int) {
      const bool shown = first_digit >= 0;
      out.push_back(shown ? thousands_mark : ' ');
      fill_slot.push_back(!shown);
    } else if (i == point) {
      if (first_digit < 0) first_digit = static_cast<int>(out.size());
      out.push_back(decimal_mark);
      fill_slot.push_back(false);
    } else if (IsDigitSlot(c)) {
      out.push_back(frac_index < frac_digits.size() ? frac_digits[frac_index] : '0');
      ++frac_index;
      fill_slot.push_back(false);
    } else if (c == ',') {
      out.push_back(thousands_mark);
      fill_slot.push_back(false);
    } else {
      out.push_back(c);
      fill_slot.push_back(false);
    }
  }
  if (negative) {
    int place = -1;
    const int limit = first_digit < 0 ? static_cast<int>(out.size()) : first_digit;
    for (int i = limit - 1; i >= 0; --i) {
      if (fill_slot[static_cast<size_t>(i)]) {
        place = i;
        break;
      }
    }
    if (place < 0) return Asterisks(mask, decimal_mark);  // no room for the sign
    out[static_cast<size_t>(place)] = '-';
  }
  if (p.zero_blank && r == 0.0) return std::string(out.size(), ' ');
  if (p.left_align) out = LeftAligned(out);
  return out;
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

std::string CharacterWithMask(std::string_view text, const Picture& p) {
  std::string s = p.upper ? Upper(text) : std::string(text);
  if (p.mask.empty()) return p.left_align ? LTrim(s) : s;
  std::string out;
  size_t next = 0;
  for (char c : p.mask) {
    if (IsCharacterSlot(c)) {
      char taken = next < s.size() ? s[next] : ' ';
      if (c == '!') taken = Upper(std::string_view(&taken, 1))[0];
      out.push_back(taken);
      ++next;
    } else {
      out.push_back(c);
      if (!p.raw_literals) ++next;  // the literal covers a character of the value
    }
  }
  if (p.left_align) out = LeftAligned(out);
  return out;
}

}  // namespace

std::string Transform(const Value& value, std::string_view picture) {
  const Picture p = ParsePicture(picture);
  switch (value.type()) {
    case 'C':
    case 'M':
      return CharacterWithMask(value.AsString(), p);
    case 'N':
      return p.mask.empty() ? NumberWithoutMask(value.AsNumber(), p)
                            : NumberWithMask(value.AsNumber(), p);
    case 'D':
      return Dtoc(value.AsDate());
    case 'L': {
      const bool yes_no = !p.mask.empty() && (p.mask.front() == 'Y' || p.mask.front() == 'y');
      if (yes_no) return value.AsLogical() ? "Y" : "N";
      return value.AsLogical() ? "T" : "F";
    }
    default:
      return std::string();
  }
}

}  // namespace plat::xbase
