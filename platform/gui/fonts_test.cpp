#include "platform/gui/fonts.h"

#include <gtest/gtest.h>

namespace plat::gui {
namespace {

TEST(FontTest, CompoundNamesMapToLiberationFaces) {
  struct Case {
    const char* name;
    std::optional<FontSpec> spec;
  };
  const Case cases[] = {
      {"8.Arial", FontSpec{8, "Liberation Sans"}},
      {"13.Arial bold", FontSpec{13, "Liberation Sans", true}},
      {"8.Courier", FontSpec{8, "Liberation Mono"}},
      {"10.Courier New Fett", FontSpec{10, "Liberation Mono", true}},
      {"9.Times New Roman italic", FontSpec{9, "Liberation Serif", false, true}},
      {"12.DejaVu Sans", FontSpec{12, "DejaVu Sans"}},
      {"Arial", std::nullopt},
      {"x.Arial", std::nullopt},
      {"8.", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseFontCompoundName(c.name), c.spec);
  }
}

TEST(FontTest, PointsBecomePixelsAtPinnedResolution) {
  EXPECT_EQ(PixelSizeOfPoints(8), 11);   // 10.67 px
  EXPECT_EQ(PixelSizeOfPoints(12), 16);
  EXPECT_EQ(PixelSizeOfPoints(13), 17);  // 17.33 px
}

}  // namespace
}  // namespace plat::gui
