#include "util/app/display_scaling.h"

#include <gtest/gtest.h>

#include <string>

namespace juv {
namespace {

struct WidthCase {
  int width;
  double factor;
  const char* font;
  const char* font_fix;
  double fix_points;
  double icon_plus;  // in the utilities program, which starts from 0
};
constexpr WidthCase kWidthCases[] = {
    {640, 1, "7.Arial", "7.Courier", 8, 0},         {799, 1, "7.Arial", "7.Courier", 8, 0},
    {800, 1.2, "8.Arial", "8.Courier", 9, 0},       {1023, 1.2, "8.Arial", "8.Courier", 9, 0},
    {1024, 1.7, "13.Arial", "15.Courier", 8, 1000}, {1279, 1.7, "13.Arial", "15.Courier", 8, 1000},
    {1280, 2.2, "13.Arial", "15.Courier", 8, 1000}, {3840, 2.2, "13.Arial", "15.Courier", 8, 1000},
};

TEST(DisplayScalingTest, ChoosesTheRowOfTheDesktopWidth) {
  for (const WidthCase& c : kWidthCases) {
    SCOPED_TRACE(c.width);
    PublicVariables publics;
    publics.IconPlus = 0;
    init_oMainWindow(c.width, 700, publics);
    EXPECT_DOUBLE_EQ(publics.SizeFaktor, c.factor);
    EXPECT_EQ(publics.JUVFont, c.font);
    EXPECT_EQ(publics.JUV_Font_Fix, c.font_fix);
    EXPECT_DOUBLE_EQ(publics.FixFontPoints, c.fix_points);
    EXPECT_DOUBLE_EQ(publics.StdFontPoints, 7);
    EXPECT_DOUBLE_EQ(publics.IconPlus, c.icon_plus);
    EXPECT_EQ(publics.DeskTopSize[0], c.width);
    EXPECT_EQ(publics.DeskTopSize[1], 700);
  }
}

TEST(DisplayScalingTest, UpdaterKeepsLargePicturesOnSmallScreens) {
  PublicVariables publics;
  publics.IconPlus = 1000;
  init_oMainWindow(800, 600, publics);
  EXPECT_DOUBLE_EQ(publics.IconPlus, 1000);
}

TEST(DisplayScalingTest, SizeBlockTruncatesTowardZeroWithTheCurrentFactor) {
  PublicVarsScope scope;
  struct Case {
    double factor;
    double design;
    int pixels;
  };
  const Case cases[] = {{1.7, 6, 10},   {1.7, 640, 1088}, {1.2, 399, 478},
                        {1.7, -6, -10}, {2.2, 300, 660},  {1, 7.9, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.factor) + " x " + std::to_string(c.design));
    PublicVars().SizeFaktor = c.factor;
    EXPECT_EQ(bSizeBlock(c.design), c.pixels);
  }
}

}  // namespace
}  // namespace juv
