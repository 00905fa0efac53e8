#include "platform/xbase/compare.h"

#include <gtest/gtest.h>

#include "platform/base/thread_settings.h"

namespace plat::xbase {
namespace {

TEST(TextEqualsTest, PrefixRuleAndExactSetting) {
  struct Case {
    const char* left;
    const char* right;
    bool ordinary;
    bool exact_on;
    bool exact;
  };
  constexpr Case kCases[] = {
      {"ABC", "AB", true, false, false},  // left begins with right
      {"AB", "ABC", false, false, false},
      {"ABC", "", true, false, false},  // empty right side matches everything
      {"", "ABC", false, false, false},
      {"", "", true, true, true},
      {"ABC", "ABC", true, true, true},
      {"ABC  ", "ABC", true, true, false},  // EXACT ON ignores trailing blanks
      {"ABC", "ABC  ", false, true, false},
      {"abc", "ABC", false, false, false},  // case counts
      {" ABC", "ABC", false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.left << "\" vs \"" << c.right << '"');
    EXPECT_EQ(TextEquals(c.left, c.right, false), c.ordinary);
    EXPECT_EQ(TextEquals(c.left, c.right, true), c.exact_on);
    EXPECT_EQ(TextExactlyEquals(c.left, c.right), c.exact);
  }
}

TEST(ValueEqualsTest, TypesAndThreadSetting) {
  ThreadSettings saved = CurrentSettings();
  CurrentSettings().exact = false;
  EXPECT_TRUE(Equals(Value("ABC"), Value("AB")));
  EXPECT_TRUE(Equals(Value::MakeMemo("ABC"), Value("AB")));  // memo is text
  EXPECT_FALSE(ExactlyEquals(Value("ABC"), Value("AB")));
  EXPECT_TRUE(Equals(Value(5), Value(5.0)));
  EXPECT_FALSE(Equals(Value(5), Value("5")));
  EXPECT_TRUE(Equals(Value(), Value()));
  EXPECT_FALSE(Equals(Value(), Value("")));
  EXPECT_TRUE(Equals(Value(Date()), Value(Date())));
  CurrentSettings().exact = true;
  EXPECT_FALSE(Equals(Value("ABC"), Value("AB")));
  CurrentSettings() = saved;
}

}  // namespace
}  // namespace plat::xbase

namespace plat::xbase {
namespace {

TEST(CompareTest, TextsInByteOrderOverTheRightHandLength) {
  struct Case {
    std::string left;
    std::string right;
    int exact_off;
    int exact_on;
  };
  const std::string kda_top = std::string("KDA") + "\xFF\xFF";
  const Case kCases[] = {
      {"KDA001", "KDA", 0, 1},        // a prefix bound takes in every key that begins with it
      {"KDA001", kda_top, -1, -1},    // CHR(255) closes the range of the prefix
      {"KDB001", kda_top, 1, 1},
      {"KD", "KDA", -1, -1},          // a shorter left side sorts first
      {"AB  ", "AB", 0, 0},
      {"AB", "AB  ", -1, 0},          // EXACT ON drops the trailing blanks
      {"\xC4RGER", "ZZZ", 1, 1},     // byte order: the umlaut sorts after Z, as in the index
      {"abc", "ABC", 1, 1},           // case counts
      {"", "", 0, 0},
      {"ABC", "", 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.left << "\" vs \"" << c.right << '"');
    EXPECT_EQ(CompareText(c.left, c.right, false), c.exact_off);
    EXPECT_EQ(CompareText(c.left, c.right, true), c.exact_on);
  }
}

TEST(CompareTest, RelationsOfValues) {
  ThreadSettings saved = CurrentSettings();
  CurrentSettings().exact = false;
  EXPECT_TRUE(Less(Value(-5), Value(0)));
  EXPECT_FALSE(Less(Value(3), Value(0)));
  EXPECT_TRUE(GreaterOrEqual(Value(0), Value(0)));
  EXPECT_TRUE(Greater(Value(Date::FromYmd(2024, 12, 24)), Value(Date::FromYmd(2024, 1, 1))));
  EXPECT_TRUE(Less(Value(false), Value(true)));
  EXPECT_TRUE(LessOrEqual(Value("52000"), Value("59999")));
  EXPECT_TRUE(Greater(Value("61000"), Value("59999")));
  // Values of different types are not ordered: every relation is false.
  EXPECT_FALSE(Compare(Value("1"), Value(1)).has_value());
  EXPECT_FALSE(Less(Value("1"), Value(2)));
  EXPECT_FALSE(GreaterOrEqual(Value("1"), Value(2)));
  EXPECT_FALSE(Less(Value(), Value()));
  CurrentSettings().exact = true;
  EXPECT_TRUE(Less(Value("KDA001"), Value("KDA")) == false);
  EXPECT_TRUE(Greater(Value("KDA001"), Value("KDA")));
  CurrentSettings() = saved;
}

}  // namespace
}  // namespace plat::xbase
