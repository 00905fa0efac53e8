#include "platform/xbase/text_functions.h"

#include <gtest/gtest.h>

#include "platform/base/value.h"

namespace plat::xbase {
namespace {

TEST(SubStrTest, OneBasedAndTolerant) {
  struct Case {
    const char* s;
    int start;
    int count;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {"abcdef", 2, 3, "bcd"},  {"abcdef", 1, 100, "abcdef"},
      {"abcdef", 0, 2, "ab"},   // 0 counts as 1
      {"abcdef", 7, 1, ""},     // past the end
      {"abcdef", -2, 5, "ef"},  // from the end
      {"abcdef", -10, 2, "ab"}, {"abcdef", 3, 0, ""},
      {"abcdef", 3, -1, ""},    {"", 1, 1, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.s << "," << c.start << "," << c.count);
    EXPECT_EQ(SubStr(c.s, c.start, c.count), c.expected);
  }
  EXPECT_EQ(SubStr("abcdef", 4), "def");
  EXPECT_EQ(SubStr("abcdef", -1), "f");
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 9), "abc");
  EXPECT_EQ(Right("abc", 0), "");
}

TEST(PadTest, PadsOrCutsToTheWidth) {
  EXPECT_EQ(PadR("ab", 5), "ab   ");
  EXPECT_EQ(PadL("ab", 5), "   ab");
  EXPECT_EQ(PadC("ab", 5), " ab  ");
  EXPECT_EQ(PadR("ab", 4, '*'), "ab**");
  EXPECT_EQ(PadR("abcdef", 3), "abc");
  EXPECT_EQ(PadL("abcdef", 3), "abc");
  EXPECT_EQ(PadC("abcdef", 3), "abc");
  EXPECT_EQ(PadR("abc", 0), "");
  EXPECT_EQ(PadL("abc", -2), "");
}

TEST(TrimTest, BlanksOnly) {
  EXPECT_EQ(AllTrim("  a b  "), "a b");
  EXPECT_EQ(Trim("  a  "), "  a");
  EXPECT_EQ(LTrim("  a  "), "a  ");
  EXPECT_EQ(AllTrim("\ta\r\n"), "\ta\r\n");  // only code 32 is a blank here
  EXPECT_EQ(AllTrim("    "), "");
}

TEST(CaseTest, CodePage1252) {
  EXPECT_EQ(Upper("Müller straße äöü"), "MÜLLER STRAßE ÄÖÜ");
  EXPECT_EQ(Lower("ÉCOLE ÖL"), "école öl");
  EXPECT_EQ(Upper("šž"), "ŠŽ");
}

TEST(SearchTest, AtAndRat) {
  EXPECT_EQ(At("b", "abcabc"), 2);
  EXPECT_EQ(Rat("b", "abcabc"), 5);
  EXPECT_EQ(At("x", "abc"), 0);
  EXPECT_EQ(At("", "abc"), 0);
  EXPECT_EQ(Rat("", "abc"), 0);
  EXPECT_EQ(At("abcd", "abc"), 0);
}

TEST(StrTranTest, ReplacesFromStartForCount) {
  struct Case {
    const char* s;
    const char* search;
    const char* replace;
    int start;
    int count;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {"a-b-c-d", "-", "+", 1, -1, "a+b+c+d"}, {"a-b-c-d", "-", "", 1, -1, "abcd"},
      {"a-b-c-d", "-", "+", 2, -1, "a-b+c+d"}, {"a-b-c-d", "-", "+", 1, 1, "a+b-c-d"},
      {"a-b-c-d", "-", "+", 2, 1, "a-b+c-d"},  {"aaaa", "aa", "b", 1, -1, "bb"},  // no overlap
      {"abc", "", "x", 1, -1, "abc"},          {"abc", "abc", "xyz", 1, -1, "xyz"},
      {"a\r\nb", "\r\n", " ", 1, -1, "a b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(StrTran(c.s, c.search, c.replace, c.start, c.count), c.expected);
  }
}

TEST(EmptyTest, BlankTextsAgreeWithValue) {
  for (const char* s : {"", "   ", " \t\r\n", "a", "  .", "\x01"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Empty(s), Value(s).Empty());
  }
  EXPECT_TRUE(Empty(" \r\n"));
  EXPECT_FALSE(Empty(" x "));
}

TEST(RepeatTest, ReplicateAndSpace) {
  EXPECT_EQ(Replicate("ab", 3), "ababab");
  EXPECT_EQ(Replicate("ab", 0), "");
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(-1), "");
}

}  // namespace
}  // namespace plat::xbase
