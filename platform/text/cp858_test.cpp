#include "platform/text/cp858.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"

namespace plat::text {
namespace {

TEST(Cp858Test, SharedCharactersBothWays) {
  struct Case {
    unsigned char oem;
    const char* ansi;  // as written in the source: one 1252 byte
  };
  const Case cases[] = {
      {0x81, "ü"}, {0x84, "ä"}, {0x94, "ö"}, {0x8E, "Ä"}, {0x99, "Ö"}, {0x9A, "Ü"},
      {0xE1, "ß"}, {0xD5, "€"}, {0x82, "é"}, {0x80, "Ç"}, {0x9F, "ƒ"}, {0xE5, "Õ"},
      {0x8D, "ì"}, {0xFF, "\xA0"}, {0xF8, "°"}, {0xE6, "µ"}, {0x9E, "×"}, {0x41, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.oem));
    const std::string oem(1, static_cast<char>(c.oem));
    EXPECT_EQ(Oem858ToCp1252(oem), c.ansi);
    EXPECT_EQ(Cp1252ToOem858(c.ansi), oem);
  }
  EXPECT_EQ(Oem858ToCp1252("M\x81ller \xD5"), "Müller €");
  EXPECT_EQ(Cp1252ToOem858("Müller €"), "M\x81ller \xD5");
}

// Checked against the 1252 decoder, which is written independently of the 858 tables.
TEST(Cp858Test, EveryByteThatBothHoldRoundTrips) {
  int shared = 0;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char oem = static_cast<char>(b);
    const char32_t cp = Oem858ToCodePoint(static_cast<unsigned char>(b));
    const char ansi = CodePointToCp1252(cp);
    if (ansi == '?' && cp != U'?') continue;
    ++shared;
    EXPECT_EQ(Oem858ToCp1252(oem), ansi);
    EXPECT_EQ(Cp1252ToOem858(ansi), oem);
  }
  EXPECT_EQ(shared, 128 + 98);
}

TEST(Cp858Test, LookAlikesForWhatOnlyOneSideHolds) {
  struct Case {
    unsigned char from;
    char to;
  };
  const Case oem_only[] = {
      {0xC5, '+'}, {0xDA, '+'}, {0xBC, '+'}, {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'},
      {0xBA, '|'}, {0xB0, '#'}, {0xDB, '#'}, {0xFE, '#'}, {0xF2, '_'},
  };
  for (const Case& c : oem_only) {
    SCOPED_TRACE(static_cast<int>(c.from));
    EXPECT_EQ(Oem858ToCp1252(static_cast<char>(c.from)), c.to);
  }
  const Case ansi_only[] = {
      {0x84, '"'}, {0x93, '"'}, {0x94, '"'}, {0x91, '\''}, {0x92, '\''}, {0x82, '\''},
      {0x96, '-'}, {0x97, '-'}, {0x85, '.'}, {0x8A, 'S'}, {0x9A, 's'}, {0x8E, 'Z'},
      {0x9E, 'z'}, {0x8C, 'O'}, {0x9C, 'o'}, {0x9F, 'Y'}, {0x99, 'T'}, {0x95, '\xFA'},
      {0x81, '?'}, {0x8D, '?'}, {0x8F, '?'}, {0x90, '?'}, {0x9D, '?'},
  };
  for (const Case& c : ansi_only) {
    SCOPED_TRACE(static_cast<int>(c.from));
    EXPECT_EQ(Cp1252ToOem858(static_cast<char>(c.from)), c.to);
  }
}

TEST(Cp858Test, NoUpperByteTurnsIntoAControl) {
  for (int b = 0x80; b < 0x100; ++b) {
    SCOPED_TRACE(b);
    EXPECT_GE(static_cast<unsigned char>(Oem858ToCp1252(static_cast<char>(b))), 0x20);
    EXPECT_GE(static_cast<unsigned char>(Cp1252ToOem858(static_cast<char>(b))), 0x20);
  }
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(Oem858ToCp1252(static_cast<char>(b)), static_cast<char>(b));
    EXPECT_EQ(Cp1252ToOem858(static_cast<char>(b)), static_cast<char>(b));
  }
}

}  // namespace
}  // namespace plat::text
