#include "platform/gui/fonts.h"

#include <gtest/gtest.h>

namespace plat::gui {
namespace {

TEST(FontTest, CompoundNamesMapToLiberationFaces) {
  struct Case {
    const char* name;
    std::optional<CompoundFont> parsed;
  };
  const Case cases[] = {
      {"8.Arial", CompoundFont{8, "Liberation Sans"}},
      {"13.Arial bold", CompoundFont{13, "Liberation Sans", true}},
      {"8.Courier", CompoundFont{8, "Liberation Mono"}},
      {"10.Courier New Fett", CompoundFont{10, "Liberation Mono", true}},
      {"9.Times New Roman italic", CompoundFont{9, "Liberation Serif", false, true}},
      {"12.DejaVu Sans", CompoundFont{12, "DejaVu Sans"}},
      {"Arial", std::nullopt},
      {"x.Arial", std::nullopt},
      {"8.", std::nullopt},
      {"0.Arial", std::nullopt},
      {"99999999999.Arial", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseFontCompoundName(c.name), c.parsed);
  }
}

TEST(FontTest, PointsBecomePixelsAtPinnedResolution) {
  EXPECT_EQ(PixelSizeOfPoints(8), 11);  // 10.67 px
  EXPECT_EQ(PixelSizeOfPoints(12), 16);
  EXPECT_EQ(PixelSizeOfPoints(13), 17);  // 17.33 px
}

}  // namespace
}  // namespace plat::gui
