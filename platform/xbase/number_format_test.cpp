#include "platform/xbase/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plat::xbase {
namespace {

TEST(RoundTest, HalfAwayFromZeroOnTheDecimalValue) {
  struct Case {
    double n;
    int dec;
    double expected;
  };
  constexpr Case kCases[] = {
      {2.675, 2, 2.68},  // stored as 2.67499999...: the classic trap
      {-2.675, 2, -2.68},
      {1.005, 2, 1.01},
      {2.5, 0, 3.0},
      {-2.5, 0, -3.0},
      {0.5, 0, 1.0},
      {2.4999, 0, 2.0},
      {1234.5, -2, 1200.0},
      {1250.0, -2, 1300.0},
      {-0.004, 2, 0.0},
      {0.1 + 0.2, 1, 0.3},
      {123456789.125, 2, 123456789.13},
      {1234.5678, 2, 1234.57},  // far from one half: decided without snapping
      {-98765.4321, 2, -98765.43},
      {0.285, 2, 0.29},  // 28.499999...: snapped
      {12345678901.239, 2, 12345678901.24},  // beyond 10^12 after scaling: always snapped
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.n << " to " << c.dec);
    EXPECT_DOUBLE_EQ(Round(c.n, c.dec), c.expected);
  }
  EXPECT_FALSE(std::signbit(Round(-0.004, 2)));  // would print as "-0.00"
}

TEST(IntTest, CutsTowardZero) {
  EXPECT_EQ(Int(3.99), 3.0);
  EXPECT_EQ(Int(-3.99), -3.0);
  EXPECT_EQ(Int(1e15 + 0.5), 1e15);
}

TEST(StrTest, WidthsDecimalsAndOverflow) {
  struct Case {
    double n;
    int len;
    int dec;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {42, -1, -1, "        42"},  // default: 10 places
      {-42, -1, -1, "       -42"},
      {2.5, -1, -1, "         2.50"},  // fraction: 10 + point + 2 decimals
      {1234567890, -1, -1, "1234567890"},
      {12345678901.0, -1, -1, "**********"},
      {42, 5, -1, "   42"},
      {42.6, 5, -1, "   43"},
      {2.675, 6, 2, "  2.68"},
      {-2.675, 6, 2, " -2.68"},
      {-0.001, 5, 2, " 0.00"},  // no negative zero
      {12345, 4, -1, "****"},
      {-1000, 4, -1, "****"},  // the sign needs its place
      {-999, 4, -1, "-999"},
      {99.996, 5, 2, "*****"},  // rounding pushes it over
      {0.5, 1, -1, "1"},
      {7, 0, -1, ""},
      // At most 16 significant digits, zeros after them.
      {-267901232156.7887, 20, 5, " -267901232156.78870"},
      {1180591620717411303424.0, 25, -1, "   1180591620717411000000"},
      {0.1, 20, 18, "0.100000000000000000"},
      {123456789.0123456789, 24, 12, "  123456789.012345700000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.n << "," << c.len << "," << c.dec);
    std::string s = c.len < 0 ? Str(c.n) : c.dec < 0 ? Str(c.n, c.len) : Str(c.n, c.len, c.dec);
    EXPECT_EQ(s, c.expected);
  }
}

TEST(StrZeroTest, ZerosAndSign) {
  EXPECT_EQ(StrZero(5, 4), "0005");
  EXPECT_EQ(StrZero(-5, 4), "-005");
  EXPECT_EQ(StrZero(3.5, 6, 2), "003.50");
  EXPECT_EQ(StrZero(12345, 3), "***");
  EXPECT_EQ(StrZero(7), "0000000007");
}

TEST(ValTest, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double expected;
  };
  constexpr Case kCases[] = {
      {"12abc", 12}, {"   42", 42}, {"-3.5x", -3.5}, {"+7", 7},  {"1.2.3", 1.2},  // one point only
      {".5", 0.5},   {"5.", 5},     {"1,5", 1},  // a comma ends the number
      {"abc", 0},    {"", 0},       {"-", 0},        {"- 5", 0}, {"  0012.50  ", 12.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(Val(c.text), c.expected);
  }
}

}  // namespace
}  // namespace plat::xbase
