#include "framework/dialogs/juv_push_button.h"

#include <gtest/gtest.h>

#include "framework/dialogs/window_test_fixture.h"
#include "platform/gui/events.h"

namespace juv {
namespace {

using plat::gui::Object;

class PushButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    old_clock_ = JUVPushButton::SetClock([this] { return now_; });
    form_ = std::make_unique<JUVDialog>(nullptr, nullptr, std::nullopt, plat::gui::Size{500, 300});
    form_->Create();
    line_ = form_->MeldeZeile;
    button_ = Button(form_->drawing_area());
  }
  void TearDown() override {
    form_.reset();
    JUVPushButton::SetClock(old_clock_);
    WindowTest::TearDown();
  }

  JUVPushButton* Button(Object* parent) {
    auto* b = new JUVPushButton(parent, nullptr, {10, 10}, {80, 20});
    b->Create();
    return b;
  }
  void Move(JUVPushButton* b, double at) {
    now_ = at;
    b->HandleEvent(plat::gui::kEventMotion, plat::ValueArray{5, 5}, {});
  }
  void Timer(JUVPushButton* b, double at) {
    now_ = at;
    b->ClearText();
  }
  std::string Line() const { return line_->caption().AsString(); }

  double now_ = 0;
  JUVPushButton::Clock old_clock_;
  std::unique_ptr<JUVDialog> form_;
  Object* line_ = nullptr;
  JUVPushButton* button_ = nullptr;
};

TEST_F(PushButtonTest, TipShowsOnMotionAndGoesWithTheTimer) {
  button_->TipText = std::string("Satz speichern");
  Move(button_, 100);
  EXPECT_EQ(Line(), "Satz speichern");
  EXPECT_EQ(button_->nSekunden, 100);
  Timer(button_, 100.5);  // younger than a second: stays
  EXPECT_EQ(Line(), "Satz speichern");
  Timer(button_, 103);
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(button_->nSekunden, 0);

  // Another text in the status line: the next motion writes the tip again,
  // and a timer call then leaves the other text alone.
  Move(button_, 110);
  line_->SetCaption(std::string("Gespeichert."));
  Move(button_, 111);
  EXPECT_EQ(Line(), "Satz speichern");
  line_->SetCaption(std::string("Gespeichert."));
  Timer(button_, 114);
  EXPECT_EQ(Line(), "Gespeichert.");
}

// A picture button tells what it does beside the mouse too, as a tool tip;
// a button with a text of its own keeps to the status line.
TEST_F(PushButtonTest, PictureButtonsShowTheirTipBesideTheMouse) {
  auto* picture = new JUVPushButton(form_->drawing_area(), nullptr, {100, 10}, {20, 20});
  picture->SetCaption(plat::Value(2007.0));
  picture->TipText = std::string("Zum Dateianfang");
  picture->Create();
  EXPECT_EQ(picture->tool_tip(), "Zum Dateianfang");

  // Set after the button was made: there by the time the mouse rests on it.
  auto* later = new JUVPushButton(form_->drawing_area(), nullptr, {130, 10}, {20, 20});
  later->SetCaption(plat::Value(2008.0));
  later->Create();
  later->TipText = std::string("nächster Datensatz");
  Move(later, 10);
  EXPECT_EQ(later->tool_tip(), "nächster Datensatz");

  button_->SetCaption(std::string("~Speichern"));
  button_->TipText = std::string("Satz speichern");
  Move(button_, 20);
  EXPECT_EQ(button_->tool_tip(), "");
}

TEST_F(PushButtonTest, EmptyTipBlanksTheLineOnce) {
  line_->SetCaption(std::string("Vorher"));
  Move(button_, 100);
  EXPECT_EQ(Line(), "");
  EXPECT_TRUE(button_->TipText.IsChar());
  line_->SetCaption(std::string("Danach"));
  Move(button_, 102);  // every caption counts as equal to the empty tip
  EXPECT_EQ(Line(), "Danach");
  Move(button_, 106);  // more than 5 seconds: written again
  EXPECT_EQ(Line(), "");
}

TEST_F(PushButtonTest, AmpersandTipIsRewrittenAndStillTakenAway) {
  button_->TipText = std::string("Kunden & Lieferanten");
  Move(button_, 100);
  EXPECT_EQ(Line(), "Kunden && Lieferanten");
  Move(button_, 102);
  EXPECT_EQ(button_->nSekunden, 102);  // the doubled caption never matches
  Timer(button_, 102.5);
  EXPECT_EQ(Line(), "Kunden && Lieferanten");
  Timer(button_, 105);
  EXPECT_EQ(Line(), "");
}

TEST_F(PushButtonTest, StatusLineIsLookedForThreeLevelsUp) {
  Object* area = form_->drawing_area();
  auto* page = new plat::gui::TabPage(area, nullptr, {0, 0}, {400, 250});
  page->Create();
  auto* on_page = Button(page);
  auto* group = new plat::gui::Static(page, nullptr, {0, 0}, {300, 200});
  group->type = plat::gui::kStaticGroupBox;
  group->Create();
  auto* in_group = Button(group);
  for (JUVPushButton* b : {on_page, in_group}) b->TipText = std::string("Tipp");

  Move(in_group, 100);  // group box, tab page, drawing area: the window is the fourth
  EXPECT_EQ(in_group->oZeile, nullptr);
  EXPECT_EQ(in_group->nSekunden, 0);
  EXPECT_EQ(Line(), "");
  Move(on_page, 100);
  EXPECT_EQ(on_page->oZeile, line_);
  EXPECT_EQ(Line(), "Tipp");

  JUVDialog bare(nullptr, nullptr, std::nullopt, plat::gui::Size{200, 100});
  bare.Create({.size_block = false});  // no status line at all
  auto* lonely = Button(bare.drawing_area());
  Move(lonely, 100);
  EXPECT_EQ(lonely->oZeile, nullptr);
}

TEST_F(PushButtonTest, RightClickActionReplacesTheDefault) {
  int action = 0;
  int slot = 0;
  button_->SetSlot(plat::gui::Slot::kRbClick,
                   [&slot](const plat::Value&, const plat::Value&, Object*) {
                     ++slot;
                     return plat::Value();
                   });
  button_->HandleEvent(plat::gui::kEventRbClick, plat::ValueArray{1, 1}, {});
  button_->bCodeBlock_RightClick = [&action] { ++action; };
  button_->HandleEvent(plat::gui::kEventRbClick, plat::ValueArray{1, 1}, {});
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(action, 1);

  auto* keys_off = new JUVPushButton(form_->drawing_area(), nullptr, {10, 40}, {80, 20});
  keys_off->Create(false);
  EXPECT_FALSE(keys_off->l_CursorTasten);
  EXPECT_TRUE(button_->l_CursorTasten);
}

}  // namespace
}  // namespace juv
