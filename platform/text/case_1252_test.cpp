#include "platform/text/case_1252.h"

#include <gtest/gtest.h>

namespace plat::text {
namespace {

TEST(Case1252Test, PairsMapBothWays) {
  struct Pair {
    const char* upper;
    const char* lower;
  };
  const Pair pairs[] = {
      {"ABCXYZ", "abcxyz"}, {"ÄÖÜ", "äöü"}, {"ÀÉÈÊÇÑ", "àéèêçñ"},
      {"ÅÆØÞÐ", "åæøþð"},   {"Ÿ", "ÿ"},      {"Š", "š"},
      {"Œ", "œ"},           {"Ž", "ž"},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.upper);
    EXPECT_EQ(Upper1252(p.lower), p.upper);
    EXPECT_EQ(Lower1252(p.upper), p.lower);
  }
  EXPECT_EQ(Upper1252("ÿ"), "\x9F");
  EXPECT_EQ(Lower1252("\x9F"), "\xFF");
}

TEST(Case1252Test, NonLettersAndUnpairedLettersStay) {
  // ß, µ, ƒ, ª, º have no one-byte partner; × and ÷ are signs; digits, € and controls.
  const std::string stay = "ßµƒªº×÷0123456789 €\x81\x8D\x8F\x90\x9D@[`{";
  EXPECT_EQ(Upper1252(stay), stay);
  EXPECT_EQ(Lower1252(stay), stay);
}

TEST(Case1252Test, EveryByteIsStableAndLengthKept) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const char up = UpperByte1252(c);
    const char low = LowerByte1252(c);
    EXPECT_EQ(UpperByte1252(up), up);
    EXPECT_EQ(LowerByte1252(low), low);
    // A letter that changes comes back when mapped the other way.
    if (up != c) {
      EXPECT_EQ(LowerByte1252(up), c);
    }
    if (low != c) {
      EXPECT_EQ(UpperByte1252(low), c);
    }
    EXPECT_FALSE(up != c && low != c);
  }
  EXPECT_EQ(Upper1252(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(Case1252Test, EqualIgnoringCase) {
  EXPECT_TRUE(EqualIgnoringCase1252("Konto", "KONTO"));
  EXPECT_TRUE(EqualIgnoringCase1252("gr\xFC\xDF" "e", "GR\xDC\xDF" "E"));  // ü/Ü; ß has no partner
  EXPECT_FALSE(EqualIgnoringCase1252("KONTO", "KONTONR"));
  EXPECT_FALSE(EqualIgnoringCase1252("a", "b"));
  EXPECT_TRUE(EqualIgnoringCase1252("", ""));
}

TEST(Case1252Test, Alpha) {
  for (char c : std::string("aZäÖßÿŸšŒµ")) EXPECT_TRUE(IsAlpha1252(c)) << int(static_cast<unsigned char>(c));
  for (char c : std::string("0 ×÷€-_")) EXPECT_FALSE(IsAlpha1252(c)) << int(static_cast<unsigned char>(c));
}

}  // namespace
}  // namespace plat::text
