#include "framework/business/identifiers/ustid.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "framework/base/meldung.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

// Allowed lengths of the national number as a bit set (bit n: length n).
constexpr uint32_t Lengths(std::initializer_list<int> lengths) {
  uint32_t bits = 0;
  for (int n : lengths) bits |= uint32_t{1} << n;
  return bits;
}
constexpr uint32_t LengthRange(int from, int to) {
  uint32_t bits = 0;
  for (int n = from; n <= to; ++n) bits |= uint32_t{1} << n;
  return bits;
}

// Position rules, one character per position of the national number:
//   '9' a digit, '.' any character, '@' a capital letter A-Z,
//   '&' a letter A-Z or a-z, anything else that very character.
// An empty pattern asks for digits in every position.
struct UstidLayout {
  std::string_view prefix;
  uint32_t lengths;
  std::string_view pattern;
};

constexpr UstidLayout kLayouts[] = {
    {"BE", Lengths({9, 10}), ""},
    {"BG", Lengths({9, 10}), ""},
    {"DK", Lengths({8}), ""},
    {"DE", Lengths({9}), ""},
    {"EE", Lengths({9}), ""},
    {"EL", Lengths({9, 10}), ""},
    {"FI", Lengths({8}), ""},
    {"FR", Lengths({11}), "..999999999"},
    {"HR", Lengths({11}), ""},
    {"IE", Lengths({8}), "9.99999&"},
    {"IT", Lengths({11}), ""},
    {"LV", Lengths({11}), ""},
    {"LT", Lengths({9, 12}), ""},
    {"LU", Lengths({8}), ""},
    {"MT", Lengths({8}), ""},
    {"NL", Lengths({12}), ".........B.."},
    {"AT", Lengths({9}), "U........"},
    {"PL", Lengths({10}), ""},
    {"PT", Lengths({9}), ""},
    {"RO", LengthRange(0, 10), ""},
    {"SE", Lengths({12}), "999999999901"},
    {"SK", Lengths({10}), ""},
    {"SI", Lengths({8}), ""},
    {"ES", Lengths({9}), ".9999999."},
    {"CZ", LengthRange(8, 10), ""},
    {"HU", Lengths({8}), ""},
    {"GB", Lengths({9, 12}), ""},
    {"CY", Lengths({9}), "........@"},
};

bool Fits(char c, char rule) {
  switch (rule) {
    case '9':
      return c >= '0' && c <= '9';
    case '.':
      return true;
    case '@':
      return c >= 'A' && c <= 'Z';
    case '&':
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    default:
      return c == rule;
  }
}

bool Matches(const UstidLayout& layout, std::string_view number) {
  if (number.size() >= 32 || (layout.lengths & (uint32_t{1} << number.size())) == 0) return false;
  for (size_t i = 0; i < number.size(); ++i) {
    const char rule = layout.pattern.empty() ? '9' : layout.pattern[i];
    if (!Fits(number[i], rule)) return false;
  }
  return true;
}

}  // namespace

bool USTID_Check(std::string_view ustid, bool show_messages) {
  bool valid = false;
  if (ustid.size() >= 2) {
    const std::string_view prefix = ustid.substr(0, 2);
    const std::string number = plat::xbase::Trim(ustid.substr(2));
    for (const UstidLayout& layout : kLayouts) {
      if (layout.prefix == prefix) {
        valid = Matches(layout, number);
        break;
      }
    }
  }
  if (!valid && show_messages) {
    MELDUNG({.lines = {"Der Aufbau der Umsatzsteuer-ID ist ungültig!"},
             .title = "USt-ID Prüfung",
             .picture = kPictureWarning});
  }
  return valid;
}

}  // namespace juv
