#include "framework/dialogs/sc_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"

namespace juv::sc_manager_test {
namespace {

using namespace plat::gui;
using plat::gui::kKeyReturn;  // not juv::kKeyReturn of the message boxes

TEST(ShortcutKeyTest, CaptionMarksGiveAltCodes) {
  struct Case {
    const char* caption;
    std::optional<int> key;
  };
  const Case cases[] = {
      {"~Abbruch", 327745},
      {"Spielplan ~Drucken", 327748},
      {"Ö~ffnen", 327750},
      {"~zurück", 327770},
      {"~0 Kopien", 327728},
      {"~9", 327737},
      {"~F5 Suchen", 327796},
      {"~F1", 327792},
      {"~F12", 327803},
      {"~F4", 327795},
      {"~F13", 327750},
      {"~F0", 327750},
      {"~Fx", 327750},
      {"Lone ~F", 327750},
      {"~f5", 327750},
      {"Ende~", 327680},
      {"~A und ~B", 327745},
      {"~ändern", 327680 + 0xC4},
      {"ohne Marke", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(ShortcutKeyOfCaption(plat::Value(c.caption)), c.key);
  }
  EXPECT_EQ(ShortcutKeyOfCaption(plat::Value(2012)), std::nullopt);
}

// An input field that takes its focus through the field controller.
class ForcedField : public LineEdit, public ForcedFocusField {
 public:
  using LineEdit::LineEdit;
  void JUV_ForceFokus(Object* field) override { forced.push_back(field); }
  std::vector<Object*> forced;
};

class SCManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<Dialog>(nullptr, nullptr, Point{10, 10}, Size{500, 300});
    window_->Create();
  }
  void TearDown() override {
    window_.reset();
    DispatchPending();
  }

  Object* area() { return window_->drawing_area(); }

  template <typename T>
  T* Make(Object* parent, const char* caption) {
    auto* c =
        new T(parent, nullptr, Point{10, 10 + 20 * static_cast<int>(parent->children().size())},
              Size{120, 18});
    if (caption != nullptr) c->SetCaption(caption);
    return c;
  }

  // Counts the activations a control gets.
  void CountActivations(Object* control, const char* name) {
    control->SetSlot(Slot::kActivate,
                     [this, name](const plat::Value&, const plat::Value&, Object*) {
                       trace_.push_back(std::string("activate ") + name);
                       return plat::Value();
                     });
  }

  std::vector<Event> DispatchPending() {
    std::vector<Event> events;
    while (NextAppEvent() != kEventNone) {
      Event e = AppEvent(1);
      if (e.code == kEventNone) break;
      Dispatch(e);
      events.push_back(e);
    }
    return events;
  }

  void CreateAll(Object* parent) {
    for (Object* c : parent->children()) {
      c->Create();
      CreateAll(c);
    }
  }

  std::unique_ptr<Dialog> window_;
  SCManager manager_;
  std::vector<std::string> trace_;
};

TEST_F(SCManagerTest, LabelShortcutGoesToTheControlCreatedAfterIt) {
  Make<STD_QpStatic>(area(), "~Name:");
  auto* name = Make<ForcedField>(area(), nullptr);
  Make<STD_QpStatic>(area(), "~Liste:");
  auto* list = Make<ListBox>(area(), nullptr);
  Make<STD_QpStatic>(area(), "~Ende");  // last child: no row
  CreateAll(area());
  manager_.InitShortCuts(window_.get());

  EXPECT_TRUE(manager_.HandleShortcut(AltKey('N')));
  EXPECT_EQ(name->forced, (std::vector<Object*>{name}));
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('L')));
  EXPECT_EQ(AppFocus(), list);
  EXPECT_FALSE(manager_.HandleShortcut(AltKey('E')));
  EXPECT_EQ(manager_.GetShortCut(AltKey('N')), name);
}

TEST_F(SCManagerTest, ButtonShortcutFocusesAndPressesOnce) {
  auto* ok = Make<PushButton>(area(), "~OK");
  auto* plain = Make<PushButton>(area(), "Weiter");
  CreateAll(area());
  CountActivations(ok, "ok");
  CountActivations(plain, "plain");
  manager_.InitShortCuts(window_.get());
  manager_.InitShortCuts(window_.get());  // every row twice now

  EXPECT_TRUE(manager_.HandleShortcut(AltKey('O')));
  EXPECT_EQ(AppFocus(), ok);
  EXPECT_TRUE(trace_.empty());  // the press is posted, not run inside
  DispatchPending();
  // A button without "~" still presses on Return while it has the focus.
  SetAppFocus(plain);
  EXPECT_TRUE(manager_.HandleShortcut(kKeyReturn));
  DispatchPending();
  EXPECT_EQ(trace_, (std::vector<std::string>{"activate ok", "activate plain"}));
}

// Buttons a form made without a tab stop come into the Tab order; a button
// of no size (a hidden key of the window) stays out.
TEST_F(SCManagerTest, EveryButtonThatShowsBecomesATabStop) {
  auto* start = Make<PushButton>(area(), "~Start");
  start->tab_stop = false;
  auto* picture = Make<PushButton>(area(), nullptr);
  picture->SetCaption(plat::Value(2016));
  picture->tab_stop = false;
  auto* hidden = new PushButton(area(), nullptr, {0, 0}, {0, 0});
  hidden->SetCaption(std::string("~Y"));
  hidden->tab_stop = false;
  CreateAll(area());
  manager_.InitShortCuts(window_.get());
  EXPECT_TRUE(start->tab_stop);
  EXPECT_TRUE(picture->tab_stop);
  EXPECT_FALSE(hidden->tab_stop);
}

TEST_F(SCManagerTest, ReturnInASingleLineEditMovesOnAsTab) {
  auto* field = Make<LineEdit>(area(), nullptr);
  auto* other = Make<LineEdit>(area(), nullptr);
  CreateAll(area());
  manager_.InitShortCuts(window_.get());
  std::vector<int> keys;
  field->SetSlot(Slot::kKeyboard, [&](const plat::Value& key, const plat::Value&, Object*) {
    keys.push_back(static_cast<int>(key.AsNumber()));
    return plat::Value(true);
  });
  SetAppFocus(other);
  EXPECT_TRUE(manager_.HandleShortcut(kKeyReturn));  // the other field's row
  SetAppFocus(field);
  EXPECT_TRUE(manager_.HandleShortcut(kKeyReturn));
  DispatchPending();
  EXPECT_EQ(keys, (std::vector<int>{kKeyTab}));
}

TEST_F(SCManagerTest, CheckBoxesCycleAndTellTheirSelection) {
  auto* box = Make<CheckBox>(area(), "~Aktiv");
  auto* tri = new CheckBox(area(), nullptr, {10, 100}, {120, 18});
  tri->three_state = true;
  tri->SetCaption("~Status");
  CreateAll(area());
  std::vector<double> selected;
  tri->SetSlot(Slot::kSelected, [&](const plat::Value& v, const plat::Value&, Object*) {
    selected.push_back(v.AsNumber());
    return plat::Value();
  });
  manager_.InitShortCuts(window_.get());

  const int first = box->value();
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('A')));
  EXPECT_NE(box->value(), first);
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('A')));
  EXPECT_EQ(box->value(), first);

  std::vector<int> states;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(manager_.HandleShortcut(AltKey('S')));
    states.push_back(tri->value());
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 0, 1}));
  DispatchPending();
  EXPECT_EQ(selected, (std::vector<double>{1, 1, 1, 1}));  // the value at dispatch
}

TEST_F(SCManagerTest, FirstVisibleEnabledRowWinsAmongEqualKeys) {
  auto* page1 = new TabPage(area(), nullptr, {10, 10}, {400, 200});
  page1->SetCaption("~Allgemein");
  auto* page2 = new TabPage(area(), nullptr, {10, 10}, {400, 200});
  page2->SetCaption("~Buchung");
  auto* save1 = Make<PushButton>(page1, "~Speichern");
  auto* save2 = Make<PushButton>(page2, "~Speichern");
  CreateAll(area());
  page1->Maximize();
  page2->Minimize();
  CountActivations(save1, "save1");
  CountActivations(save2, "save2");
  manager_.InitShortCuts(window_.get());

  EXPECT_TRUE(manager_.HandleShortcut(AltKey('S')));
  DispatchPending();
  // Alt+B brings the second page to the front; its button now answers.
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('B')));
  DispatchPending();
  EXPECT_TRUE(page1->minimized());
  EXPECT_FALSE(page2->minimized());
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('S')));
  DispatchPending();
  page1->Maximize();
  save1->Disable();
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('S')));
  DispatchPending();
  save2->Disable();
  EXPECT_FALSE(manager_.HandleShortcut(AltKey('S')));
  EXPECT_EQ(trace_,
            (std::vector<std::string>{"activate save1", "activate save2", "activate save2"}));
}

TEST_F(SCManagerTest, RadioShortcutSwitchesWithinItsGroup) {
  auto* a = Make<RadioButton>(area(), "~Ja");
  auto* b = Make<RadioButton>(area(), "~Nein");
  CreateAll(area());
  a->SetChecked(true);
  manager_.InitShortCuts(window_.get());
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('N')));
  EXPECT_FALSE(a->checked());
  EXPECT_TRUE(b->checked());
  EXPECT_EQ(AppFocus(), b);
  ENABLERADIOBUTTON(b);  // already on: stays on
  EXPECT_TRUE(b->checked());
}

TEST_F(SCManagerTest, WithoutCollectedRowsNoKeyIsTaken) {
  Make<PushButton>(area(), "~OK");
  CreateAll(area());
  EXPECT_FALSE(manager_.HandleShortcut(AltKey('O')));
  EXPECT_FALSE(manager_.HandleShortcut(kKeyReturn));
}

// Two sets of radio buttons on one parent: switching a button on changes
// only its own set, whichever set had a button on first.
TEST_F(SCManagerTest, SwitchingARadioButtonOnLeavesTheOtherSetAlone) {
  auto make = [&](const char* caption, int group) {
    auto* r = Make<RadioButton>(area(), caption);
    r->group = group;
    return r;
  };
  RadioButton* post = make("~Post", kGroupStart);
  RadioButton* courier = make("~Kurier", kGroupEnd);
  RadioButton* cash = make("~Bar", kGroupStart);
  RadioButton* invoice = make("~Rechnung", kGroupEnd);
  CreateAll(area());
  post->SetChecked(true);
  cash->SetChecked(true);
  ENABLERADIOBUTTON(invoice);
  EXPECT_TRUE(post->checked());
  EXPECT_FALSE(courier->checked());
  EXPECT_FALSE(cash->checked());
  EXPECT_TRUE(invoice->checked());
}

TEST_F(SCManagerTest, KeysTheWindowLeavesOpenItsMenus) {
  auto* bar = new MenuBar(window_.get());
  for (const char* caption : {"~Datei", "Daten~pflege"}) {
    auto* menu = new Menu(bar);
    menu->SetCaption(std::string(caption));
    menu->AddItem("~Beenden");
    bar->AddMenu(menu);
  }
  bar->Create();
  auto* print = Make<PushButton>(area(), "~Drucken");
  CreateAll(area());
  window_->Show();
  manager_.InitShortCuts(window_.get());

  // The form's own Alt key wins over the menu with the same letter.
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('D')));
  EXPECT_EQ(AppFocus(), print);
  EXPECT_EQ(bar->open_menu(), nullptr);
  EXPECT_TRUE(manager_.HandleShortcut(AltKey('P')));
  ASSERT_NE(bar->open_menu(), nullptr);
  EXPECT_EQ(bar->open_menu()->caption().AsString(), "Daten~pflege");
  bar->open_menu()->Hide();
  EXPECT_TRUE(manager_.HandleShortcut(FunctionKey(10)));
  ASSERT_NE(bar->open_menu(), nullptr);
  EXPECT_EQ(bar->open_menu()->caption().AsString(), "~Datei");
  bar->open_menu()->Hide();
  EXPECT_FALSE(manager_.HandleShortcut(AltKey('X')));
}

}  // namespace
}  // namespace juv::sc_manager_test
