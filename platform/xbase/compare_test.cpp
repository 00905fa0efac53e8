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
