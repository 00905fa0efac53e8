#include "platform/text/case_858.h"

#include <gtest/gtest.h>

#include "platform/text/case_1252.h"
#include "platform/text/cp858.h"

namespace plat::text {
namespace {

// 858 bytes written as escapes: the sources are compiled to 1252.
TEST(Case858Test, GermanAndFrenchLettersPairUp) {
  struct Pair {
    const char* what;
    char lower;
    char upper;
  };
  const Pair kPairs[] = {
      {"a", 'a', 'A'},          {"ue", '\x81', '\x9A'}, {"ae", '\x84', '\x8E'},
      {"oe", '\x94', '\x99'},   {"e acute", '\x82', '\x90'}, {"a grave", '\x85', '\xB7'},
      {"c cedilla", '\x87', '\x80'}, {"n tilde", '\xA4', '\xA5'}, {"o slash", '\x9B', '\x9D'},
  };
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(UpperByte858(p.lower), p.upper);
    EXPECT_EQ(LowerByte858(p.upper), p.lower);
  }
  EXPECT_EQ(Upper858("M\x81ller"), "M\x9ALLER");
}

TEST(Case858Test, SignsBoxesAndUnpairedLettersStay) {
  // sharp s, y diaeresis (no capital in 858), euro, box drawing, digits.
  const std::string stay = "\xE1\x98\xD5\xB3\xC4\xDB" "0123456789 @[`{";
  EXPECT_EQ(Upper858(stay), stay);
  EXPECT_EQ(Lower858(stay), stay);
}

// Every change agrees with the 1252 case mapping of the same letter.
TEST(Case858Test, FollowsTheSameLettersAs1252) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const char up = UpperByte858(c);
    if (up != c) {
      EXPECT_EQ(Oem858ToCp1252(up), UpperByte1252(Oem858ToCp1252(c)));
    }
    EXPECT_EQ(UpperByte858(up), up);
  }
}

}  // namespace
}  // namespace plat::text
