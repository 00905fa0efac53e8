#include "framework/windows/window_helpers.h"

#include <gtest/gtest.h>

#include "framework/base/public_vars.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/static_control.h"

namespace juv {
namespace {

using plat::gui::Point;
using plat::gui::Size;

TEST(FontResizeTest, ScalesTheLeadingPointSize) {
  struct Case {
    const char* font;
    double factor;
    const char* resized;
  };
  const Case cases[] = {
      {"10.Arial", 1.5, "15.Arial"},
      {"9.Courier New", 1.2, "10.Courier New"},  // 10.8 is cut
      {"8.Arial bold", 0.7, "5.Arial bold"},
      {" 12.Arial", 2, "24.Arial"},
      {"Arial", 2, "Arial"},
      {"12", 2, "12"},
      {"0.Arial", 2, "0.Arial"},
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    EXPECT_EQ(JUV_FONTRESIZE(c.font, c.factor), c.resized);
  }
}

TEST(FrameDrawTest, FourFilledEdgesInOrder) {
  plat::gui::EnsureApplication();
  PublicVarsScope publics;
  struct Case {
    double factor;
    int thickness;
    std::vector<std::pair<Point, Size>> edges;
  };
  const Case cases[] = {
      {1, 1, {{{3, 60}, {100, 1}}, {{3, 15}, {100, 1}}, {{3, 15}, {1, 45}}, {{103, 15}, {1, 46}}}},
      // thickness unscaled; x 3 -> 6, y 15 -> 30, width 100 -> 200, top 60 -> 120
      {2, 3, {{{6, 120}, {200, 3}}, {{6, 30}, {200, 3}}, {{6, 30}, {3, 90}}, {{206, 30}, {3, 93}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    PublicVars().SizeFaktor = c.factor;
    plat::gui::Dialog window(nullptr, nullptr, {0, 0}, {400, 300});
    window.Create();
    plat::gui::Object* area = window.drawing_area();
    JUV_FRAME_DRAW(area, 3, 15, 100, 60, c.thickness);
    ASSERT_EQ(area->children().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      auto* edge = dynamic_cast<plat::gui::Static*>(area->children()[i]);
      ASSERT_NE(edge, nullptr);
      EXPECT_EQ(edge->type, plat::gui::kStaticFilledRect);
      EXPECT_EQ(edge->position(), c.edges[i].first) << i;
      EXPECT_EQ(edge->size(), c.edges[i].second) << i;
    }
  }
}

}  // namespace
}  // namespace juv
