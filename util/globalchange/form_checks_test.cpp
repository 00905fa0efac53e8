#include "util/globalchange/form_checks.h"

#include <gtest/gtest.h>

#include "util/globalchange/globalchange_test_fixture.h"

namespace juv {
namespace {

class FormChecksTest : public GlobalChangeTest {
 protected:
  void SetUp() override {
    GlobalChangeTest::SetUp();
    MakeSmat01({});
    OpenReadTables();
  }
};

TEST_F(FormChecksTest, Accounts) {
  struct Case {
    const char* typed;
    bool search;
    const char* value;
  };
  const Case cases[] = {
      {"18     ", false, "5000018"}, {"     18", false, "5000018"}, {"5000019", false, "5000019"},
      {"1234567", false, "       "},  // seven digits stay, and no such account
      {"20", false, "5000020"},      {"99", false, "       "},  // 5000099 is no account
      {"0      ", true, ""},         {"0000000", true, ""},         {"Meier  ", true, ""},
      {"       ", false, "       "},  // "0000000" is no account
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const KontoCheck check = CheckKonto(c.typed);
    EXPECT_EQ(check.search, c.search);
    if (!c.search) {
      EXPECT_EQ(check.value, c.value);
    }
  }
}

TEST_F(FormChecksTest, KindsAndPublishers) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  for (const Case& c :
       {Case{"K", "K"}, {"a", "a"}, {"w", "w"}, {" ", " "}, {"k", " "}, {"A", " "}, {"0", " "}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(CheckBetArt(c.typed), c.kept);
  }
  for (const Case& c :
       {Case{"ABC", "ABC"}, {"XYZ", "XYZ"}, {"   ", "   "}, {"QQQ", "   "}, {"abc", "   "}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(CheckVerlag(c.typed), c.kept);
  }
}

}  // namespace
}  // namespace juv
