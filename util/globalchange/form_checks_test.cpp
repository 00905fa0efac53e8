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
    const char* unknown = "";
  };
  const Case cases[] = {
      {"18     ", false, "5000018"},
      {"     18", false, "5000018"},
      {"5000019", false, "5000019"},
      {"1234567", false, "       ", "1234567"},  // seven digits stay, and no such account
      {"20", false, "5000020"},
      {"99", false, "       ", "5000099"},
      {"12345678", false, "       ", "12345678"},
      {"0      ", true, ""},
      {"0000000", true, ""},
      {"Meier  ", true, ""},
      {"       ", false, "       "},  // all accounts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const KontoCheck check = CheckKonto(c.typed);
    EXPECT_EQ(check.search, c.search);
    if (!c.search) {
      EXPECT_EQ(check.value, c.value);
      EXPECT_EQ(check.unknown, c.unknown);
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

TEST(SwitchRowsTest, SwitchesGovernTheirRowsAndPairsStayOpposite) {
  struct Case {
    const char* name;
    const SwitchLayout& layout;
    int row;
    bool ticked;
    std::vector<int> enabled_after;  // rows enabled afterwards
    std::vector<int> ticked_after;   // rows ticked afterwards
  };
  // Start: every pair on its second box ("ungesperrt"), nothing enabled.
  const Case cases[] = {
      {"block switch enables its pair", Smat01Switches(), 5, true, {6, 7}, {5, 7, 10}},
      {"internet switch enables its pair", Smat01Switches(), 8, true, {9, 10}, {7, 8, 10}},
      {"unticking keeps the pair", Smat01Switches(), 5, false, {}, {7, 10}},
      {"unticking ungesperrt ticks gesperrt", Smat01Switches(), 7, false, {}, {6, 10}},
      {"ticking gesperrt unticks ungesperrt", Smat01Switches(), 9, true, {}, {7, 9}},
      {"ticking ungesperrt", Smat01Switches(), 10, true, {}, {7, 10}},
      {"share switch enables its value", Rbet1Switches(), 8, true, {9}, {7, 8, 10}},
      {"last switch of the standard form", Rbet1Switches(), 18, true, {19}, {7, 10, 18}},
      {"billing from of the dated form", Rbet2Switches(), 16, true, {17}, {7, 10, 16}},
      {"author share of the dated form", Rbet2Switches(), 22, true, {23}, {7, 10, 22}},
      {"value rows are not checked", Rbet2Switches(), 17, true, {}, {7, 10}},
      {"row 20 is no switch of the standard form", Rbet1Switches(), 20, true, {}, {7, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> value(24, false);
    value[7] = value[10] = true;
    std::vector<bool> enabled(24, false);
    std::vector<bool> ticked = value;
    ticked[c.row] = c.ticked;
    CheckSwitchRow(c.layout, c.row, ticked, value, enabled);
    std::vector<int> enabled_rows;
    std::vector<int> ticked_rows;
    for (int n = 1; n < 24; ++n) {
      if (enabled[n]) enabled_rows.push_back(n);
      if (value[n]) ticked_rows.push_back(n);
    }
    EXPECT_EQ(enabled_rows, c.enabled_after);
    EXPECT_EQ(ticked_rows, c.ticked_after);
  }
}

TEST(SwitchRowsTest, UntickingASwitchKeepsItsPairAsItWas) {
  std::vector<bool> value(11, false);
  std::vector<bool> enabled(11, false);
  value[5] = value[6] = true;  // "gesperrt" chosen
  enabled[6] = enabled[7] = true;
  std::vector<bool> ticked = value;
  ticked[5] = false;
  CheckSwitchRow(Smat01Switches(), 5, ticked, value, enabled);
  EXPECT_FALSE(enabled[6]);
  EXPECT_FALSE(enabled[7]);
  EXPECT_TRUE(value[6]);
  EXPECT_FALSE(value[7]);
}

}  // namespace
}  // namespace juv
