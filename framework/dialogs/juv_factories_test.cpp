#include "framework/dialogs/juv_factories.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/base/public_vars.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"

namespace juv {
namespace {

using plat::gui::Point;
using plat::gui::Size;

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    PublicVars().FixFontPoints = 8;
    PublicVars().StdFontPoints = 7;
    window_ = std::make_unique<plat::gui::Dialog>(nullptr, nullptr, Point{10, 10}, Size{700, 500});
    window_->Create();
  }

  PublicVarsScope publics_;
  std::unique_ptr<plat::gui::Dialog> window_;
};

TEST_F(FactoryTest, SideLabelStandsBehindFieldAndButtons) {
  struct Case {
    const char* name;
    double factor;
    JuvStaticArgs args;
    Point position;
    Size size;
    std::string caption;
  };
  const Case cases[] = {
      // 8 x 7 + 5 = 61 for the field, 18 for the button, 4 unscaled.
      {"fixed pitch, one button",
       1,
       {.field = {120, 300}, .length = 7, .buttons = 1, .text = "Meier", .fixed_pitch = true},
       {203, 298},
       {35, 16},
       "Meier"},
      {"short proportional field counts 28 wide",
       1,
       {.field = {120, 300}, .length = 2, .text = "Ab"},
       {152, 298},
       {14, 16},
       "Ab"},
      {"no text: blanks as long as the field",
       1,
       {.field = {10, 50}, .length = 5},
       {10 + 35 + 4, 48},
       {35, 16},
       ""},
      // each number scaled on its own: 120 -> 204, 61 + 36 = 97 -> 164, 298 -> 506
      {"scaled, two buttons",
       1.7,
       {.field = {120, 300}, .length = 7, .buttons = 2, .text = "Ort", .fixed_pitch = true},
       {204 + 164 + 4, 506},
       {35, 27},
       "Ort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicVars().SizeFaktor = c.factor;
    STD_QpStatic* label = JUV_STATIC(window_.get(), c.args);
    EXPECT_EQ(label->parent(), window_->drawing_area());
    EXPECT_EQ(label->position(), c.position);
    EXPECT_EQ(label->size(), c.size);
    EXPECT_EQ(label->caption().AsString(), c.caption);
    EXPECT_TRUE(label->created());
    EXPECT_TRUE(label->clip_siblings);
    EXPECT_EQ(label->font_compound_name(), "");
  }
}

TEST_F(FactoryTest, BoldSideLabelTakesTheBoldProgramFont) {
  STD_QpStatic* label =
      JUV_STATIC(window_.get(), {.field = {0, 0}, .length = 3, .text = "x", .bold = true});
  EXPECT_EQ(label->font_compound_name(), "8.Arial bold");
}

TEST_F(FactoryTest, ButtonsStandSideBySideFromTheFieldsRightEdge) {
  struct Case {
    const char* name;
    double factor;
    JuvXButtonArgs args;
    Point position;
    Size size;
  };
  const Case cases[] = {
      {"first button at the field's edge",
       1,
       {.field = {100, 40}, .length = 10},
       {170, 40},
       {18, 16}},
      {"second begins at the first one's right edge",
       1,
       {.field = {100, 40}, .length = 10, .number = 2},
       {188, 40},
       {18, 16}},
      {"fixed pitch",
       1,
       {.field = {100, 40}, .length = 10, .fixed_pitch = true},
       {185, 40},
       {18, 16}},
      {"own character width, at least 28",
       1,
       {.field = {100, 40}, .length = 3, .char_width = 5.0},
       {128, 40},
       {18, 16}},
      // 100 -> 170, 70 + 18 = 88 -> 149, 16.5 -> 28 as high as the fields
      {"scaled", 1.7, {.field = {100, 40}, .length = 10, .number = 2}, {170 + 149, 68}, {30, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicVars().SizeFaktor = c.factor;
    JUVPushButton* b = JUV_XBUTTON(window_.get(), c.args);
    EXPECT_EQ(b->parent(), window_->drawing_area());
    EXPECT_EQ(b->position(), c.position);
    EXPECT_EQ(b->size(), c.size);
    EXPECT_TRUE(b->tab_stop);  // the keyboard reaches every button
    EXPECT_TRUE(b->created());
  }
}

TEST_F(FactoryTest, ButtonShowsPictureAndTipAndRunsItsAction) {
  int clicks = 0;
  JUVPushButton* b = JUV_XBUTTON(
      window_.get(),
      {.field = {10, 10}, .length = 4, .caption = 2012, .tip = "Suchen", .activate = [&] {
         ++clicks;
       }});
  EXPECT_EQ(b->caption().AsNumber(), 2012);
  EXPECT_EQ(b->TipText.AsString(), "Suchen");
  b->HandleEvent(plat::gui::kEventActivate, {}, {});
  EXPECT_EQ(clicks, 1);
}

TEST_F(FactoryTest, AreaOrPageGivenDirectlyIsTheParent) {
  plat::gui::Object* area = window_->drawing_area();
  EXPECT_EQ(JUV_STATIC(area, {.length = 2})->parent(), area);
  plat::gui::TabPage* page = JUV_TABPAGE(window_.get(), {.position = {5, 5}, .size = {300, 200}});
  EXPECT_EQ(JUV_XBUTTON(page, {.length = 2})->parent(), page);
}

TEST_F(FactoryTest, TabPageIsScaledAndOnlyTheActiveOneInFront) {
  PublicVars().SizeFaktor = 1.5;
  plat::gui::TabPage* front = JUV_TABPAGE(window_.get(), {.position = {10, 10},
                                                          .size = {301, 201},
                                                          .active = true,
                                                          .caption = "Adresse",
                                                          .pre_offset = 10,
                                                          .post_offset = 60});
  plat::gui::TabPage* back =
      JUV_TABPAGE(window_.get(), {.position = {10, 10}, .size = {301, 201}, .caption = "Bank"});
  EXPECT_EQ(front->parent(), window_->drawing_area());
  EXPECT_EQ(front->owner(), window_.get());
  EXPECT_EQ(front->position(), (Point{15, 15}));
  EXPECT_EQ(front->size(), (Size{451, 301}));
  EXPECT_EQ(front->tab_height, 30);
  EXPECT_EQ(front->tab_pre_offset, 10);
  EXPECT_EQ(front->tab_post_offset, 60);
  EXPECT_FALSE(front->minimized());
  EXPECT_TRUE(back->minimized());
  EXPECT_FALSE(front->tab_stop);
}

}  // namespace
}  // namespace juv
