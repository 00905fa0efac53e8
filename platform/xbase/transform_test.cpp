#include "platform/xbase/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/base/thread_settings.h"
#include "platform/xbase/number_format.h"

namespace plat::xbase {
namespace {

// Whole numbers keep their digits beyond a double's sixteen while they fit
// 64 bits, in TRANSFORM() and STR() alike; beyond, and with decimals, the
// double's sixteen digits.
TEST(TransformTest, WholeNumbersKeepTheirDigits) {
  struct Case {
    Value n;
    const char* picture;
    const char* transformed;
    const char* str20;  // STR(n, 20)
  };
  const Case kCases[] = {
      {Value(9223372036854775807LL), "@Z 99999999999999999999", " 9223372036854775807",
       " 9223372036854775807"},
      {Value(-999999999999999998LL), "99999999999999999999", " -999999999999999998",
       " -999999999999999998"},
      {Value(-812169493861181972LL), "@E 9,999,999,999,999,999,999,999",
       "     -812.169.493.861.181.972", " -812169493861181972"},
      {Value(0LL), "@Z 99999999999999999999", "                    ",
       "                   0"},
      {Value(1234567890123456789LL), "9999999999999999999.99", "1234567890123456789.00",
       " 1234567890123456789"},
      {Value(1234567890123456789LL), "999999999999999999", "******************",
       " 1234567890123456789"},
      // A double stays a double: sixteen digits.
      {Value(96814806962330630.0), "99999999999999999999", "   96814806962330620",
       "   96814806962330620"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.transformed);
    EXPECT_EQ(Transform(c.n, c.picture), c.transformed);
    EXPECT_EQ(Str(c.n, 20), c.str20);
  }
  EXPECT_EQ(Round(Value(-999999999999999999LL), 0).AsNumber(), -999999999999999999.0);
  int64_t whole = 0;
  EXPECT_TRUE(Round(Value(-999999999999999999LL), 0).ExactWhole(&whole));
  EXPECT_EQ(whole, -999999999999999999LL);
  EXPECT_EQ(Str(Value(123456789012LL)), "**********") << "ten places without a width";
}

TEST(TransformTest, Numbers) {
  struct Case {
    double n;
    const char* picture;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {1234567.891, "@E 999,999,999.99", "  1.234.567,89"},
      {1234.5, "@E 999,999.99", "  1.234,50"},
      {1234.5, "999,999.99", "  1,234.50"},
      {34.5, "@E 999,999.99", "     34,50"},  // no separator before the first digit
      {-34.5, "@E 999,999.99", "    -34,50"},
      {-1234.5, "999,999.99", " -1,234.50"},
      {2.675, "99.99", " 2.68"},
      {0.5, "99.99", " 0.50"},
      {0, "999", "  0"},
      {0, "@Z 999.99", "      "},
      {12.5, "@E 999.99%", " 12,50%"},
      {1536, "@E 999,999,999 Byte", "      1.536 Byte"},
      {1000, "999", "***"},  // does not fit
      {1234.5, "@E 999.99", "***,**"},
      {-5, "9", "*"},  // no place for the sign
      {-5, "99", "-5"},
      {12, "@B 9999", "12  "},
      {7, "@E 99", " 7"},
      {42, "", "        42"},  // no template: as STR writes it
      {2.5, "@E", "         2,50"},
      {123456, "@E 999,999", "123.456"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.picture);
    EXPECT_EQ(Transform(Value(c.n), c.picture), c.expected);
  }
}

TEST(TransformTest, Characters) {
  struct Case {
    const char* text;
    const char* picture;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {"müller", "@!", "MÜLLER"},
      {"abc", "!XX", "Abc"},
      {"abcdef", "XXX", "abc"},  // cut to the template
      {"ab", "XXXX", "ab  "},
      {"0301234567", "@R 9999/999999", "0301/234567"},  // R inserts literals
      {"0301234567", "9999/999999", "0301/34567 "},     // without R they cover a character
      {"abc", "", "abc"},
      {"abc", "@K!", "ABC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.picture);
    EXPECT_EQ(Transform(Value(c.text), c.picture), c.expected);
  }
}

TEST(TransformTest, DatesAndLogicals) {
  ThreadSettings saved = CurrentSettings();
  CurrentSettings().date_format = "dd.mm.yyyy";
  CurrentSettings().century = true;
  EXPECT_EQ(Transform(Value(Date::FromYmd(2025, 3, 5)), "@D"), "05.03.2025");
  EXPECT_EQ(Transform(Value(Date()), "@D"), "  .  .    ");
  CurrentSettings() = saved;
  EXPECT_EQ(Transform(Value(true), ""), "T");
  EXPECT_EQ(Transform(Value(false), "Y"), "N");
  EXPECT_EQ(Transform(Value(), "999"), "");
}

// A picture read once must give what Transform gives, for every value and
// however long the text it writes over was.
TEST(TransformTest, CompiledPictureGivesWhatTransformGives) {
  struct Case {
    double n;
    const char* picture;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {1234567.891, "@E 999,999,999.99", "  1.234.567,89"},
      {-1234567.891, "@E 999,999,999.99", " -1.234.567,89"},
      {-0.5, "@E 999,999,999.99", "         -0,50"},
      {-0.004, "@E 999,999,999.99", "          0,00"},  // rounds to zero: no sign
      {2.675, "@E 999,999,999.99", "          2,68"},
      {-2.675, "@E 999,999,999.99", "         -2,68"},
      {1.005, "999.99", "  1.01"},
      {0.125, "9.99", "0.13"},
      {999999999.995, "@E 999,999,999.99", "***********,**"},  // rounds past the template
      {-99999999.99, "@E 999,999,999.99", "-99.999.999,99"},
      {-999999999.99, "@E 999,999,999.99", "***********,**"},  // no place for the sign
      {0, "@EZ 999,999,999.99", "              "},
      {0.001, "@Z 999.99", "      "},
      {12.5, "@Z 999.99", " 12.50"},
      {1234.5, "@B 999,999.99", "1,234.50  "},
      {5, "*****.99", "****5.00"},
      {-5, "$$$.99", "$-5.00"},
      {0.5, ".99", ".50"},
      {3, "9", "3"},
      {1e20, "@E 999,999,999.99", "***********,**"},
      // 16 significant digits, then zeros: the double is 123456789012345.671875.
      {123456789012345.67, "999999999999999.99", "123456789012345.70"},
      {1.5, "9.9999999999", "1.5000000000"},
      {std::nan(""), "999.99", "***.**"},
      {42, "", "        42"},
      {-3.25, "@E", "        -3,25"},
  };
  std::string out(40, 'x');
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.picture);
    CompiledPicture picture(c.picture);
    picture.Format(Value(c.n), out);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(Transform(Value(c.n), c.picture), c.expected);
  }
  CompiledPicture text("@! XXX");
  text.Format(Value("müller"), out);
  EXPECT_EQ(out, "MÜL");
  CompiledPicture logical("Y");
  logical.Format(Value(true), out);
  EXPECT_EQ(out, "Y");
  CompiledPicture none;
  none.Format(Value(), out);
  EXPECT_EQ(out, "");
}

// A template of nines writes what STR writes, for numbers of every size, so
// the digits worked out by hand agree with the general ones.
TEST(TransformTest, NinesTemplateWritesWhatStrWrites) {
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-4, 16);
  struct Shape {
    const char* picture;
    int length;
    int decimals;
  };
  constexpr Shape kShapes[] = {{"99999999999999999.99", 20, 2},
                               {"9999999999999999999", 19, 0},
                               {"99999999.9999", 13, 4},
                               {"999999.999999999", 16, 9}};
  std::string out;
  for (const Shape& shape : kShapes) {
    const CompiledPicture picture(shape.picture);
    for (int i = 0; i < 20000; ++i) {
      double n = mantissa(rng) * std::pow(10.0, exponent(rng));
      if (i % 4 == 0) n = std::round(n * 1000.0) / 1000.0 + 0.005;  // halves in the last place
      const std::string expected = Str(n, shape.length, shape.decimals);
      if (expected.front() == '*') continue;
      picture.Format(Value(n), out);
      ASSERT_EQ(out, expected) << n << " " << shape.picture;
    }
  }
}

}  // namespace
}  // namespace plat::xbase
