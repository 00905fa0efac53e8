#include "framework/windows/window_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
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

namespace juv {
namespace {

TEST(MemoStringTest, OneLineOfTheGivenWidth) {
  struct Case {
    std::string memo;
    int width;
    const char* separator;
    std::string line;
  };
  const Case cases[] = {
      {"ABCDEF\r\nGHIJKL", 10, " ", "ABCDEF GHI"},
      {"", 60, " ", std::string(60, ' ')},
      {"AB\x8D\nCD", 6, " ", "AB CD "},
      {"AB\x8D\nCD\r\nEF", 12, " | ", "AB | CD | EF"},
      {"A\rB\nC", 5, " ", "A\rB\nC"},  // a lone CR or LF stays
      {"ABCDEF", 3, " ", "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MEMOSTRING(c.memo, c.width, c.separator), c.line);
  }
  EXPECT_EQ(MEMOSTRING("X"), "X" + std::string(59, ' '));
}

TEST(JuvHelpTest, ShowsTheStartPageOnlyWithAHelpObject) {
  JUV_HELP();  // no help object: nothing, no message
  std::vector<std::string> topics;
  HelpViewer before = SetJUVHelp([&](std::string_view topic) { topics.emplace_back(topic); });
  JUV_HELP();
  (void)SetJUVHelp(std::move(before));
  JUV_HELP();
  EXPECT_EQ(topics, (std::vector<std::string>{"default.htm"}));
}

TEST(CheckForEscTest, TakesKeysAndClicksAndLeavesTheRest) {
  using namespace plat::gui;
  EnsureApplication();
  Dialog window(nullptr, nullptr, {0, 0}, {200, 100});
  window.Create();
  while (AppEvent(1).code != kEventNone) {
  }
  EXPECT_FALSE(JUV_CHECK_FOR_ESC());  // empty queue

  PostAppEvent(kEventTimer, {}, {}, &window);
  PostAppEvent(kEventLbDown, plat::Value(plat::ValueArray{1, 1}), {}, &window);
  PostAppEvent(kEventClose, {}, {}, &window);
  PostAppEvent(kEventKeyboard, kKeyEsc, {}, &window);
  PostAppEvent(kEventKeyboard, 'a', {}, &window);
  EXPECT_TRUE(JUV_CHECK_FOR_ESC());
  std::vector<int> left;
  for (Event e = AppEvent(1); e.code != kEventNone; e = AppEvent(1)) {
    // The desktop activates the new window when it likes (late on a busy
    // machine); its focus news are not what this test is about.
    const bool focus_news = e.code == kEventSetDisplayFocus || e.code == kEventKillDisplayFocus ||
                            e.code == kEventSetInputFocus || e.code == kEventKillInputFocus;
    if (!focus_news) left.push_back(e.code);
  }
  EXPECT_EQ(left, (std::vector<int>{kEventTimer, kEventClose}));

  PostAppEvent(kEventKeyboard, 'x', {}, &window);
  EXPECT_FALSE(JUV_CHECK_FOR_ESC());
  EXPECT_EQ(NextAppEvent(), kEventNone);
}

TEST(ThisToTopTest, RaisesTheWindowItself) {
  plat::gui::EnsureApplication();
  JUV_THISTOTOP(nullptr);  // nothing
  plat::gui::Dialog window(nullptr, nullptr, {0, 0}, {200, 100});
  JUV_THISTOTOP(&window);  // not created: nothing
  window.Create();
  window.Show();
  JUV_THISTOTOP(&window);
  EXPECT_TRUE(window.visible());
}


// Centred windows keep the main window's title bar in sight, also when they
// are taller than the room below it.
TEST(CentredInReferenceAreaTest, StaysBelowTheMainWindowsTitleBar) {
  plat::gui::EnsureApplication();
  PublicVarsScope publics;
  PublicVars().DeskTopSize = {1000, 700};
  JUVDialog main(nullptr, nullptr, Point{0, 0}, Size{1000, 700});
  main.Create({.main = true});
  main.SetFrameState(plat::gui::kFrameMaximized);
  const int below_title_bar = main.position().y + main.size().height - kTitleBarHeight;
  struct Case {
    const char* name;
    Size outer;
  };
  const Case cases[] = {{"small", {400, 200}}, {"as tall as the room", {400, 700 - kTitleBarHeight}},
                        {"taller than the room", {400, 690}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point at = CentredInReferenceArea(c.outer);
    EXPECT_LE(at.y + c.outer.height, below_title_bar);
    EXPECT_EQ(at.x, main.position().x + (main.size().width - c.outer.width) / 2);
  }
  const Point small = CentredInReferenceArea({400, 200});
  EXPECT_NEAR(below_title_bar - (small.y + 200), small.y - main.position().y, 1);  // centred
  EXPECT_EQ(CentredInReferenceArea({400, 690}).y + 690, below_title_bar);
  main.Destroy();
}

}  // namespace
}  // namespace juv
