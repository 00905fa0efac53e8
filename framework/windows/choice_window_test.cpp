#include "framework/windows/choice_window.h"
#include "framework/windows/standard_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/dialogs/window_list.h"
#include "framework/dialogs/window_test_fixture.h"
#include "platform/gui/controls.h"

namespace juv {
namespace {

using plat::gui::Object;

TEST(ChoiceLayoutTest, ColumnWidthsAndHeight) {
  const ChoiceLayout l = LayoutChoice({{3, true}, {40, false}}, 20, 8, 10, std::nullopt);
  EXPECT_EQ(l.column_widths, (std::vector<int>{35, 328}));
  EXPECT_EQ(l.design_width, 363);
  EXPECT_EQ(l.design_height, 395);
  EXPECT_EQ(LayoutChoice({{50, false}}, 15, 6, 8, 30.0).design_height, 40 + 16 * 15 + 35 + 30);
}

class ChoiceWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    PublicVars().StdFontPoints = 8;
    PublicVars().FixFontPoints = 10;
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{20, 30},
                                        plat::gui::Size{900, 700});
    main_->Create({.size_block = true, .main = true});
    main_->SetFrameState(plat::gui::kFrameMaximized);  // as every new window makes it
    Drain();
    for (int i = 0; i < 2; ++i) {
      items_.push_back(std::make_unique<plat::gui::DrawingArea>(nullptr, nullptr,
                                                                plat::gui::Point{}, plat::gui::Size{}));
      buttons_.push_back(std::make_unique<plat::gui::DrawingArea>(
          nullptr, nullptr, plat::gui::Point{}, plat::gui::Size{}));
    }
    items_[1]->Disable();
    buttons_[0]->Disable();
    aoMainMenu() = {items_[0].get(), items_[1].get()};
    aoSchnellstartButtons() = {buttons_[0].get(), buttons_[1].get()};
    OpenWindow("Eins");
    OpenWindow("Zwei")->Disable();
    watched_ = {items_[0].get(), items_[1].get(), buttons_[0].get(), buttons_[1].get(),
                windows_[0].get(), windows_[1].get()};
  }
  void TearDown() override {
    aoMainMenu().clear();
    aoSchnellstartButtons().clear();
    WindowTest::TearDown();
  }

  std::vector<bool> Enabled() const {
    std::vector<bool> enabled;
    for (Object* o : watched_) enabled.push_back(o->enabled());
    return enabled;
  }

  FensterChoiceArgs Codes(int count) {
    FensterChoiceArgs args{.cTitle = "Codes", .aUeberschrift = {"Kz", "Name"},
                           .aColumns = {{3, true}, {40, false}}};
    for (int i = 1; i <= count; ++i) {
      args.aChoiceAr.push_back({plat::Value(std::to_string(i)), plat::Value("Name " + std::to_string(i))});
    }
    return args;
  }

  std::unique_ptr<JUVDialog> main_;
  std::vector<std::unique_ptr<plat::gui::DrawingArea>> items_;
  std::vector<std::unique_ptr<plat::gui::DrawingArea>> buttons_;
};

TEST_F(ChoiceWindowTest, EnterChoosesTheMarkedEntryAtTheUpperRight) {
  plat::gui::Size client, outer, area;
  plat::gui::Point at;
  std::string title;
  on_window_ = [&] {
    plat::gui::Dialog* w = plat::gui::AppFocus()->window();
    client = w->ClientSize();
    outer = w->size();
    area = main_->ClientSize();
    at = main_->position();
    title = w->title();
  };
  Script({{.keys = std::vector<int>(6, plat::gui::kKeyDown)}});
  script_.front().keys.push_back(plat::gui::kKeyReturn);
  FensterChoiceArgs args = Codes(30);
  EXPECT_EQ(JUV_FENSTERCHOICE(args), 7);
  EXPECT_EQ(title, " Codes");
  EXPECT_EQ(client.width, 363);
  // The automatic place is written back; the desktop may still move the window.
  ASSERT_TRUE(args.aPos.has_value());
  EXPECT_EQ((*args.aPos)[0], area.width - outer.width - 10 + at.x);
  EXPECT_EQ((*args.aPos)[1], area.height - outer.height - 10 + at.y);
}

// A short list started on a later entry shows all of it, and the end
// marker is no stop: Down stays on the last entry.
TEST_F(ChoiceWindowTest, ShortListShowsAllAndTheEndIsNoChoice) {
  std::vector<std::string> shown;
  on_window_ = [&] {
    for (Object* child : plat::gui::AppFocus()->window()->drawing_area()->children()) {
      if (auto* cell = dynamic_cast<plat::gui::LineEdit*>(child)) {
        if (!cell->text().empty() && cell->text() != " ") shown.push_back(cell->text());
      }
    }
  };
  // A stray Esc closes the window should Return not choose.
  Script({{.keys = {plat::gui::kKeyDown, plat::gui::kKeyDown, plat::gui::kKeyReturn,
                    plat::gui::kKeyEsc}}});
  FensterChoiceArgs args = Codes(3);
  args.nStart = 2;
  EXPECT_EQ(JUV_FENSTERCHOICE(args), 3);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown,
            (std::vector<std::string>{"1", "2", "3", "Name 1", "Name 2", "Name 3", "[EOF]"}));
}

TEST_F(ChoiceWindowTest, TheWheelMovesTheMarkedLine) {
  on_window_ = [] {
    plat::gui::Object* focus = plat::gui::AppFocus();
    for (int distance : {-120, -120, -120, 120}) {
      plat::gui::PostAppEvent(plat::gui::kEventWheel, plat::ValueArray{1, 1},
                              plat::ValueArray{0, distance}, focus);
    }
  };
  Script({{.keys = {plat::gui::kKeyReturn}}});
  FensterChoiceArgs args = Codes(30);
  EXPECT_EQ(JUV_FENSTERCHOICE(args), 3);
}

TEST_F(ChoiceWindowTest, EveryWayOutWithoutChoiceGivesZeroAndRestoresTheRest) {
  const std::vector<bool> before = Enabled();
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool close_box = false;
    bool cancel_button = false;
  };
  const Case cases[] = {
      {"Esc", {plat::gui::kKeyEsc}},
      {"Alt+F4", {plat::gui::kKeyAltF4}},
      {"close box", {}, true},
      {"Abbrechen", {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    on_window_ = [&] {
      plat::gui::Dialog* w = plat::gui::AppFocus()->window();
      if (c.close_box) plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, w);
      if (c.cancel_button) {
        for (Object* child : w->drawing_area()->children()) {
          if (child->caption().IsChar() && child->caption().AsString() == "Abbrechen") {
            plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, child);
          }
        }
      }
    };
    Script({{.keys = c.keys}});
    EXPECT_EQ(JUV_FENSTERCHOICE(Codes(30)), 0);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].watched_enabled, std::vector<bool>(watched_.size(), false));
    EXPECT_EQ(Enabled(), before);
  }
}

TEST_F(ChoiceWindowTest, ExtraButtonAndViewOnlyMode) {
  // The extra button's Alt letter on the seventh entry.
  Script({{.keys = {plat::gui::kKeyDown, plat::gui::kKeyDown, plat::gui::AltKey('X')}}});
  FensterChoiceArgs args = Codes(30);
  args.aExtraButton = ExtraButton{"~Xtra", "Noch etwas"};
  EXPECT_EQ(JUV_FENSTERCHOICE(args), -3);

  std::string title;
  std::vector<std::string> captions;
  on_window_ = [&] {
    plat::gui::Dialog* w = plat::gui::AppFocus()->window();
    title = w->title();
    for (Object* child : w->drawing_area()->children()) {
      if (dynamic_cast<plat::gui::PushButton*>(child) != nullptr && child->caption().IsChar()) {
        captions.push_back(child->caption().AsString());
      }
    }
  };
  Script({{.keys = {plat::gui::kKeyDown, plat::gui::kKeyReturn}}});
  FensterChoiceArgs view = Codes(5);
  view.cTitle.reset();
  view.lUebersicht = true;
  EXPECT_EQ(JUV_FENSTERCHOICE(view), 2);
  EXPECT_EQ(title, " Übersicht");
  EXPECT_EQ(captions, (std::vector<std::string>{"Zurück"}));
}

TEST_F(ChoiceWindowTest, WindowListGoesThroughTheChoiceList) {
  StandardWindows installed;
  std::string title;
  on_window_ = [&] { title = plat::gui::AppFocus()->window()->title(); };
  Script({{.keys = {plat::gui::kKeyDown, plat::gui::kKeyReturn}}});
  EXPECT_EQ(OfferWindowChoice({.title = "Bitte Fenster wählen:",
                               .heading = "Fenstername",
                               .rows = {"Eins", "Zwei", "Drei"},
                               .visible_rows = 4,
                               .start_row = 1}),
            2);
  EXPECT_EQ(title, " Bitte Fenster wählen:");
}

}  // namespace
}  // namespace juv
