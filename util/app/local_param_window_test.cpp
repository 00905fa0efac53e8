#include "util/app/local_param_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

class LocalParamWindowTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    ASSERT_TRUE(variables_.Bind("cName", &text_).ok());
    ASSERT_TRUE(variables_.Bind("nTage", &number_).ok());
    ASSERT_TRUE(variables_.Bind("lAktiv", &flag_).ok());
    ASSERT_TRUE(variables_.Bind("dStichtag", &date_).ok());
  }
  std::string text_ = "ABC";
  double number_ = 14;
  bool flag_ = true;
  plat::Date date_;
  BindingRegistry variables_;
};

TEST_F(LocalParamWindowTest, RowsFollowTheVariablesTypes) {
  const std::vector<LocalIniFieldRow> rows =
      LocalIniFieldRows({"cName", "nTage", "lAktiv", "dStichtag"}, variables_);
  ASSERT_EQ(rows.size(), 4u);
  struct Expected {
    int y;
    int length;
    const char* picture;
    const char* label;
    bool fixed_font;
  };
  const Expected expected[] = {{101, 70, "", "cName:", false},
                               {84, 12, "9999999.9999", "nTage:", true},
                               {67, 70, "", "lAktiv", false},
                               {50, 10, "", "dStichtag:", true}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(rows[i].x, 70);
    EXPECT_EQ(rows[i].y, expected[i].y);
    EXPECT_EQ(rows[i].length, expected[i].length);
    EXPECT_EQ(rows[i].picture, expected[i].picture);
    EXPECT_EQ(rows[i].label, expected[i].label);
    EXPECT_EQ(rows[i].label_width, 60);
    EXPECT_EQ(rows[i].fixed_font, expected[i].fixed_font);
  }
  EXPECT_EQ(rows[0].value.AsString(), "ABC" + std::string(67, ' '));

  EXPECT_EQ(LocalIniWindowHeight(3), 171);
  PublicVars().aParameter.push_back({"FENSTERPLUS", plat::Value(20.0)});
  EXPECT_EQ(LocalIniWindowHeight(3), 191);
}

TEST_F(LocalParamWindowTest, SavingTrimsTextsAndAssignsEveryVariable) {
  std::vector<LocalIniFieldRow> rows = LocalIniFieldRows({"cName", "nTage", "lAktiv"}, variables_);
  JUV_LOCAL_INI_MEMVAR_FILL(rows, variables_);  // unchanged fields: same values again
  EXPECT_EQ(text_, "ABC");
  EXPECT_EQ(number_, 14);
  EXPECT_TRUE(flag_);

  rows[0].value = plat::Value(std::string(70, ' '));
  rows[1].value = plat::Value(30.5);
  rows[2].value = plat::Value(false);
  JUV_LOCAL_INI_MEMVAR_FILL(rows, variables_);
  EXPECT_EQ(text_, "");
  EXPECT_EQ(number_, 30.5);
  EXPECT_FALSE(flag_);
}

}  // namespace
}  // namespace juv
