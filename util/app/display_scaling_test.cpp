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
    const DisplayValues row = DisplayValuesForWidth(c.width);
    EXPECT_DOUBLE_EQ(row.SizeFaktor, c.factor);
    EXPECT_STREQ(row.JUVFont, c.font);
    EXPECT_STREQ(row.JUV_Font_Fix, c.font_fix);
    EXPECT_DOUBLE_EQ(row.FixFontPoints, c.fix_points);
    EXPECT_DOUBLE_EQ(row.StdFontPoints, 7);
    // Below the large row the height does not matter.
    if (c.factor > 1.7) continue;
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

// The large row only where its windows fit: 1600x1000 pixels and more.
TEST(DisplayScalingTest, TakesTheLargeRowOnlyOnADesktopItsWindowsFit) {
  struct Case {
    int width;
    int height;
    double factor;
  };
  constexpr Case kCases[] = {{1280, 800, 1.7},  {1280, 1024, 1.7}, {1440, 900, 1.7},
                             {1600, 900, 1.7},  {1599, 1200, 1.7}, {1600, 999, 1.7},
                             {1600, 1000, 2.2}, {1920, 1080, 2.2}, {3840, 2160, 2.2},
                             {1024, 768, 1.7},  {800, 600, 1.2},   {640, 480, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    PublicVariables publics;
    publics.IconPlus = 0;
    init_oMainWindow(c.width, c.height, publics);
    EXPECT_DOUBLE_EQ(publics.SizeFaktor, c.factor);
    EXPECT_EQ(publics.JUVFont,
              c.factor >= 1.7 ? "13.Arial" : DisplayValuesForWidth(c.width).JUVFont);
    EXPECT_DOUBLE_EQ(publics.IconPlus, c.factor >= 1.5 ? 1000 : 0);
    EXPECT_EQ(publics.DeskTopSize[0], c.width);
    EXPECT_EQ(publics.DeskTopSize[1], c.height);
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
