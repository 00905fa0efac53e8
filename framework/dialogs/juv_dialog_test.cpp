#include "framework/dialogs/juv_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "framework/base/busy_light.h"
#include "framework/base/test_responder.h"
#include "framework/dialogs/window_list.h"
#include "framework/dialogs/window_test_fixture.h"
#include "platform/gui/buttons.h"
#include "platform/gui/edits.h"
#include "platform/gui/menu.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"

namespace juv {
namespace {

using plat::gui::Point;
using plat::gui::Size;

TEST(PlaceNewWindowTest, CascadeStepsDownAndRightThenStartsOver) {
  const Size area{1000, 700};
  std::optional<Point> last;
  EXPECT_EQ(PlaceNewWindow({}, Size{400, 200}, area, true, last), (Point{120, 370}));
  EXPECT_EQ(last, (Point{120, 570}));
  EXPECT_EQ(PlaceNewWindow({}, Size{400, 200}, area, true, last), (Point{140, 340}));
  EXPECT_EQ(last, (Point{140, 540}));

  struct Case {
    const char* name;
    std::optional<Point> last_before;
    Size size;
    Point placed;
    std::optional<Point> last_after;
  };
  const Case cases[] = {
      {"right edge passed: centred, cascade starts over",
       Point{100, 600},
       {900, 200},
       {50, 230},
       Point{100, 590}},
      {"bottom passed: centred, cascade starts over",
       Point{300, 150},
       {400, 200},
       {300, 230},
       Point{100, 590}},
      {"exactly at the bottom still cascades",
       Point{100, 230},
       {400, 200},
       {120, 0},
       Point{120, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Point> pos = c.last_before;
    EXPECT_EQ(PlaceNewWindow({}, c.size, area, true, pos), c.placed);
    EXPECT_EQ(pos, c.last_after);
  }
}

TEST(PlaceNewWindowTest, GivenPositionsAndCentring) {
  const Size area{1000, 700};
  std::optional<Point> last;
  EXPECT_EQ(PlaceNewWindow(Point{-5, 10}, Size{400, 200}, area, true, last), (Point{1, 1}));
  EXPECT_EQ(PlaceNewWindow(Point{10, -1}, std::nullopt, area, false, last), (Point{1, 1}));
  EXPECT_EQ(PlaceNewWindow(Point{0, 0}, Size{400, 200}, area, true, last), (Point{0, 0}));
  EXPECT_EQ(PlaceNewWindow({}, Size{400, 200}, area, false, last), (Point{300, 230}));
  EXPECT_EQ(PlaceNewWindow({}, Size{400, 200}, std::nullopt, true, last), std::nullopt);
  EXPECT_EQ(PlaceNewWindow({}, std::nullopt, area, true, last), std::nullopt);
  EXPECT_EQ(last, std::nullopt);  // none of these cascaded
}

TEST(CtrlF4HistoryTest, FollowsTheWindowsReachedLast) {
  const auto all = [](int) { return true; };
  // Forms in rows 5 and 7: 5 -> 7 -> 5 -> 7.
  std::vector<int> h = NextCtrlF4History({7}, {}, all, all);
  EXPECT_EQ(h, (std::vector<int>{7}));
  h = NextCtrlF4History({5}, h, all, all);
  EXPECT_EQ(h, (std::vector<int>{5, 7}));
  h = NextCtrlF4History({7}, h, all, all);
  EXPECT_EQ(h, (std::vector<int>{7, 5}));

  struct Case {
    const char* name;
    std::vector<int> candidates;
    std::vector<int> history;
    std::vector<int> closed;
    std::vector<int> disabled;
    std::vector<int> next;
  };
  const Case cases[] = {
      {"last new candidate wins", {2, 5, 7}, {5}, {}, {}, {7, 5}},
      {"entries of closed windows drop out", {5, 8}, {5, 3}, {3}, {}, {8, 5}},
      {"disabled entries drop out", {5, 8}, {5, 4}, {}, {4}, {8, 5}},
      {"all reached: the oldest comes back", {5, 7, 9}, {9, 7, 5}, {}, {}, {5, 9, 7}},
      {"oldest closed: the next older comes back", {5, 7}, {7, 5, 3}, {3}, {}, {5, 7}},
      {"no candidate keeps the history", {}, {5, 7}, {}, {}, {5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = [](const std::vector<int>& v, int row) {
      return std::find(v.begin(), v.end(), row) != v.end();
    };
    const auto open = [&](int row) { return !in(c.closed, row); };
    const auto usable = [&](int row) { return open(row) && !in(c.disabled, row); };
    EXPECT_EQ(NextCtrlF4History(c.candidates, c.history, usable, open), c.next);
  }
}

class JUVDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const char* port = ::getenv("PORT_ID");
    saved_port_ = port != nullptr ? std::optional<std::string>(port) : std::nullopt;
    ::unsetenv("PORT_ID");
    old_sink_ = plat::gui::SetToneSink([this](int hz, int) { tones_.push_back(hz); });
  }
  void TearDown() override {
    main_.reset();
    plat::gui::SetToneSink(old_sink_);
    if (saved_port_) ::setenv("PORT_ID", saved_port_->c_str(), 1);
    WindowTest::TearDown();
  }

  JUVDialog* OpenMain() {
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, Point{0, 0}, Size{1008, 731});
    main_->Create({.main = true});
    return main_.get();
  }

  // A registered form on the main window's drawing area, in registry row `row`.
  JUVDialog* OpenForm(int row, JUVDialogOptions options = {}) {
    while (static_cast<int>(aJUVWindows().size()) < row) {
      EXPECT_TRUE(RegisterWindow("ZEILE" + std::to_string(aJUVWindows().size() + 1), {}).ok());
    }
    const std::string name = "ZEILE" + std::to_string(row);
    windows_.push_back(std::make_unique<JUVDialog>(nullptr, nullptr, std::nullopt, Size{300, 200},
                                                   plat::gui::Presentation{}, true, options));
    JUVDialog* w = windows_.back().get();
    w->SetTitle(name);
    w->Create();
    EXPECT_TRUE(SetWindowObject(name, static_cast<plat::gui::Dialog*>(w)));
    return w;
  }

  std::unique_ptr<JUVDialog> main_;
  std::vector<int> tones_;
  plat::gui::ToneSink old_sink_;
  std::optional<std::string> saved_port_;
};

// A form opens with the focus in its first enabled field, or on its first
// button where it has none, so that the keyboard works without a click.
TEST_F(JUVDialogTest, FormsOpenWithTheFocusInTheirFirstField) {
  using namespace plat::gui;
  OpenMain();
  main_->Show();
  Drain();

  JUVDialog* fields = OpenForm(1);
  // A button before the fields: the frame would give it the focus.
  auto* earlier = new PushButton(fields->drawing_area(), nullptr, {10, 150}, {80, 20});
  earlier->Create();
  auto* off = new LineEdit(fields->drawing_area(), nullptr, {10, 120}, {100, 17});
  off->Create();
  off->Disable();
  auto* first = new LineEdit(fields->drawing_area(), nullptr, {10, 90}, {100, 17});
  first->Create();
  auto* second = new LineEdit(fields->drawing_area(), nullptr, {10, 60}, {100, 17});
  second->Create();
  fields->Show();
  fields->ToFront();
  Drain();
  EXPECT_EQ(AppFocus(), first);
  // Typed keys reach it.
  PostAppEvent(kEventKeyboard, plat::Value(static_cast<int>('x')), {}, AppFocus());
  Drain();
  EXPECT_EQ(first->text(), "x");

  JUVDialog* buttons = OpenForm(2);
  auto* grey = new PushButton(buttons->drawing_area(), nullptr, {10, 90}, {80, 20});
  grey->Create();
  grey->Disable();
  auto* ok = new PushButton(buttons->drawing_area(), nullptr, {10, 60}, {80, 20});
  ok->Create();
  int pressed = 0;
  ok->SetSlot(Slot::kActivate, [&pressed](const plat::Value&, const plat::Value&, Object*) {
    ++pressed;
    return plat::Value();
  });
  buttons->Show();
  buttons->ToFront();
  Drain();
  EXPECT_EQ(AppFocus(), ok);
  PostAppEvent(kEventKeyboard, plat::Value(kKeySpace), {}, AppFocus());
  Drain();
  EXPECT_EQ(pressed, 1);

  // Back to the first form: its field keeps the focus it had.
  (void)SetAppFocus(second);
  fields->ToFront();
  Drain();
  EXPECT_EQ(AppFocus(), second);
  buttons->Destroy();
  fields->Destroy();
  Drain();
}

// In a window without a field controller Tab and Shift+Tab go round its
// controls in the order they were made: every enabled button is reached,
// nothing disabled, hidden or of no size.
TEST_F(JUVDialogTest, TabGoesRoundEveryEnabledControlOfAPlainWindow) {
  using namespace plat::gui;
  OpenMain();
  main_->Show();
  JUVDialog* form = OpenForm(1);
  auto* field = new LineEdit(form->drawing_area(), nullptr, {10, 150}, {100, 17});
  auto* grey = new PushButton(form->drawing_area(), nullptr, {10, 120}, {80, 20});
  auto* hidden_key = new PushButton(form->drawing_area(), nullptr, {0, 0}, {0, 0});
  auto* ok = new PushButton(form->drawing_area(), nullptr, {10, 90}, {80, 20});
  auto* cancel = new PushButton(form->drawing_area(), nullptr, {100, 90}, {80, 20});
  for (Object* o : {static_cast<Object*>(field), static_cast<Object*>(grey),
                    static_cast<Object*>(hidden_key), static_cast<Object*>(ok),
                    static_cast<Object*>(cancel)}) {
    o->Create();
  }
  grey->Disable();
  form->Show();
  (void)SetAppFocus(field);
  Drain();
  std::vector<Object*> reached;
  for (int i = 0; i < 4; ++i) {
    PostAppEvent(kEventKeyboard, kKeyTab, {}, AppFocus());
    Drain();
    reached.push_back(AppFocus());
  }
  EXPECT_EQ(reached, (std::vector<Object*>{ok, cancel, field, ok}));
  PostAppEvent(kEventKeyboard, kKeyShiftTab, {}, AppFocus());
  Drain();
  EXPECT_EQ(AppFocus(), field);
  form->Destroy();
  Drain();
}

// A box opened from a form's field and answered by Esc leaves the focus,
// and the typed keys, in that field: the Esc that closes the box goes no
// further, the next one reaches the form, not the main window.
TEST_F(JUVDialogTest, BoxClosedByEscGivesTheKeysBackToTheField) {
  using namespace plat::gui;
  OpenMain();
  main_->Show();
  JUVDialog* form = OpenForm(1);
  auto* field = new LineEdit(form->drawing_area(), nullptr, {10, 150}, {100, 17});
  field->Create();
  form->Show();
  (void)SetAppFocus(field);
  Drain();
  std::vector<Object*> closed;
  const auto note = [&closed](const plat::Value&, const plat::Value&, Object* o) {
    closed.push_back(o);
    return plat::Value();
  };
  main_->SetSlot(Slot::kClose, note);
  form->SetSlot(Slot::kClose, note);
  Script({{.keys = {kKeyEsc}}});
  const int answer = MELDUNG({.lines = {"Satz gesperrt"},
                              .buttons = {{kKeyReturn, "~Ja"}, {juv::kKeyEsc, "~Nein"}}});
  Drain();
  EXPECT_NE(answer, kKeyReturn);
  EXPECT_EQ(AppFocus(), field);
  EXPECT_EQ(KeyboardFocus(), field);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(seen_.size(), 1u);
  form->Destroy();
  Drain();
}

// Alt and a menu's letter open the main window's menu from a form's field,
// but not from a window that holds the program in a modal wait.
TEST_F(JUVDialogTest, MenuLettersWorkFromAFormsField) {
  using namespace plat::gui;
  OpenMain();
  auto* bar = new MenuBar(main_.get());
  auto* datei = new Menu(bar);
  datei->SetCaption("~Datei");
  datei->AddItem("~Beenden");
  bar->AddMenu(datei);
  bar->Create();
  main_->Show();
  Drain();
  JUVDialog* form = OpenForm(1);
  auto* field = new LineEdit(form->drawing_area(), nullptr, {10, 90}, {100, 17});
  field->Create();
  form->Show();

  form->SetModalState(kApplicationModal);
  (void)SetAppFocus(field);
  Drain();
  PostAppEvent(kEventKeyboard, plat::Value(AltKey('D')), {}, field);
  Drain();
  EXPECT_EQ(bar->open_menu(), nullptr);

  form->SetModalState(kModeless);
  (void)SetAppFocus(field);
  Drain();
  PostAppEvent(kEventKeyboard, plat::Value(AltKey('D')), {}, field);
  Drain();
  EXPECT_EQ(bar->open_menu(), datei);
}

TEST_F(JUVDialogTest, StatusLineAndBusyLightOfMainWindowAndForms) {
  JUVDialog* main = OpenMain();
  main->SetFrameState(plat::gui::kFrameNormal);
  JUVDialog* form = OpenForm(1);
  EXPECT_EQ(main->frame_state(), plat::gui::kFrameMaximized);
  struct Case {
    JUVDialog* window;
    Point at;
    int width;
    int color;
  };
  // A form's line is 700 wide, but ends 8 short of a narrower form's edge.
  const int form_line = std::min(700, form->ClientSize().width - 2 * 8);
  EXPECT_LT(form_line, 700);
  for (const Case& c : {Case{main, {8, 20}, 400, plat::gui::kSysColorBlack},
                        Case{form, {8, 2}, form_line, plat::gui::kColorDarkRed}}) {
    SCOPED_TRACE(c.window->is_main() ? "main" : "form");
    ASSERT_NE(c.window->MeldeZeile, nullptr);
    EXPECT_EQ(c.window->MeldeZeile->position(), c.at);
    EXPECT_EQ(c.window->MeldeZeile->size(), (Size{c.width, 16}));
    EXPECT_EQ(c.window->MeldeZeile->color_fg(), c.color);
    EXPECT_EQ(c.window->MeldeZeile->font_compound_name(), "8.Arial bold");
  }
  EXPECT_NE(main->oStatic_Ampel, nullptr);
  EXPECT_EQ(form->oStatic_Ampel, nullptr);
  EXPECT_EQ(main->oStatic_Ampel->caption().AsNumber(), plat::gui::kPictureBusyIdle);
  // The form brought the main window back to full size, with its tones.
  EXPECT_EQ(tones_, (std::vector<int>{100, 200, 300, 200, 100}));
}

TEST_F(JUVDialogTest, BusyLightFollowsTheModes) {
  PublicVars().IconPlus = 1000;  // a large screen
  JUVDialog* main = OpenMain();
  const auto hint = [main] { return main->oStatic_Hinweis->caption().AsString(); };
  const auto picture = [main] { return main->oStatic_Ampel->caption().AsNumber(); };
  EXPECT_EQ(picture(), 2033);  // the small picture until the first switch
  Ampel("ROT", "Erzeuge Fenster...");
  EXPECT_EQ(picture(), 3034);
  EXPECT_EQ(hint(), "Erzeuge Fenster...");
  EXPECT_TRUE(oMainWindow().lBusy);
  Ampel("rot");  // lower case, no text: the hint stays
  EXPECT_EQ(hint(), "Erzeuge Fenster...");
  main->bBusyStop = [] {};
  Ampel("GRÜN");
  EXPECT_FALSE(main->bBusyStop);
  EXPECT_EQ(picture(), 3033);
  EXPECT_EQ(hint(), "");
  EXPECT_FALSE(oMainWindow().lBusy);

  // From another thread the light switches once the UI thread reads its events.
  std::thread worker([] { Ampel("ROT", "Lese Daten..."); });
  plat::gui::JoinKeepingEventsFlowing(worker);
  Drain();
  EXPECT_EQ(hint(), "Lese Daten...");
  EXPECT_EQ(picture(), 3034);
  SetMeldeZeile("Satz gespeichert & fertig");
  EXPECT_EQ(main->MeldeZeile->caption().AsString(), "Satz gespeichert && fertig");
}

TEST_F(JUVDialogTest, FormsOnTheMainWindowCascade) {
  main_ = std::make_unique<JUVDialog>(nullptr, nullptr, Point{0, 0}, Size{1008, 731});
  main_->HostChildWindows();
  main_->Create({.main = true});
  const Size area = main_->ClientSize();
  std::vector<Point> placed;
  for (int i = 0; i < 2; ++i) {
    // Child windows belong to the main window's drawing area.
    auto* form = new JUVDialog(main_->drawing_area(), nullptr, std::nullopt, Size{400, 200},
                               plat::gui::Presentation{}, true,
                               JUVDialogOptions{.lAutoPosition_Faecherung = true});
    placed.push_back(form->position());
  }
  EXPECT_EQ(placed, (std::vector<Point>{{120, area.height - 330}, {140, area.height - 360}}));
  EXPECT_EQ(main_->aLastWindowPos, (Point{140, area.height - 160}));
}

TEST_F(JUVDialogTest, CtrlF4SwitchesBetweenFormsAndKeepsHistory) {
  JUVDialog* main = OpenMain();
  JUVDialog* five = OpenForm(5);
  five->Keyboard(plat::gui::kKeyCtrlF4);  // the only form: minimised, nothing focused
  EXPECT_EQ(five->frame_state(), plat::gui::kFrameMinimized);
  EXPECT_TRUE(main->aGotFocus_By_CTRL_F4.empty());

  JUVDialog* seven = OpenForm(7);
  struct Step {
    JUVDialog* from;
    JUVDialog* reached;
    std::vector<int> history;
  };
  for (const Step& s :
       {Step{five, seven, {7}}, Step{seven, five, {5, 7}}, Step{five, seven, {7, 5}}}) {
    s.from->Keyboard(plat::gui::kKeyCtrlF4);
    EXPECT_EQ(s.from->frame_state(), plat::gui::kFrameMinimized);
    EXPECT_EQ(plat::gui::AppFocus(), s.reached);
    EXPECT_EQ(s.reached->frame_state(), plat::gui::kFrameNormal);
    EXPECT_EQ(main->aGotFocus_By_CTRL_F4, s.history);
  }
}

TEST_F(JUVDialogTest, EscClosesFormsAndAsksInTheMainWindow) {
  TestResponder answers;
  ResponderScope scope(answers);
  JUVDialog* main = OpenMain();
  JUVDialog* form = OpenForm(1);
  std::vector<plat::gui::Object*> closed;
  const auto note = [&closed](const plat::Value&, const plat::Value&, plat::gui::Object* o) {
    closed.push_back(o);
    return plat::Value();
  };
  main->SetSlot(plat::gui::Slot::kClose, note);
  form->SetSlot(plat::gui::Slot::kClose, note);

  form->Keyboard(plat::gui::kKeyEsc);
  Drain();
  EXPECT_EQ(closed, (std::vector<plat::gui::Object*>{form}));

  answers.AnswerKey(27);
  main->Keyboard(plat::gui::kKeyEsc);
  Drain();
  EXPECT_EQ(closed.size(), 1u);
  answers.AnswerKey(13);
  main->Keyboard(plat::gui::kKeyEsc);
  Drain();
  EXPECT_EQ(closed, (std::vector<plat::gui::Object*>{form, main}));
  const auto shown = answers.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Esc gedrückt!");
  EXPECT_EQ(shown[0].lines, (std::vector<std::string>{"Programm beenden?"}));
  EXPECT_EQ(shown[0].picture, kPictureQuestion);
}

TEST_F(JUVDialogTest, ShiftF4OffersTheOpenFormsByTitle) {
  OpenMain();
  JUVDialog* first = OpenForm(2);
  std::vector<WindowChoiceArgs> asked;
  int choose = 0;
  WindowChoiceFn old = SetWindowChoice([&](const WindowChoiceArgs& args) {
    asked.push_back(args);
    return choose;
  });
  first->Keyboard(plat::gui::kKeyShiftF4);  // a single form: no list
  EXPECT_TRUE(asked.empty());

  JUVDialog* second = OpenForm(4);
  JUVDialog* off = OpenForm(5);
  off->Disable();                           // disabled forms are no choice
  first->Keyboard(plat::gui::kKeyShiftF4);  // nothing chosen: nothing happens
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Bitte Fenster wählen:");
  EXPECT_EQ(asked[0].heading, "Fenstername");
  EXPECT_EQ(asked[0].rows, (std::vector<std::string>{"ZEILE2", "ZEILE4"}));
  EXPECT_EQ(asked[0].visible_rows, 3);
  EXPECT_EQ(asked[0].parent, first);
  EXPECT_EQ(first->frame_state(), plat::gui::kFrameNormal);

  choose = 2;
  first->Keyboard(plat::gui::kKeyShiftF4);
  EXPECT_EQ(first->frame_state(), plat::gui::kFrameMinimized);
  EXPECT_EQ(plat::gui::AppFocus(), second);
  SetWindowChoice(old);
}

TEST_F(JUVDialogTest, ClosedWindowsInTheRegistryAreSkipped) {
  OpenMain();
  JUVDialog* open = OpenForm(1);
  OpenForm(2);
  windows_.pop_back();  // row 2 still names the window, which is gone
  const std::vector<bool> status = DISABLEWINDOWS();
  EXPECT_EQ(status, (std::vector<bool>{true, false}));
  EXPECT_FALSE(open->enabled());
  ENABLEWINDOWS(status);
  EXPECT_TRUE(open->enabled());
  open->Keyboard(plat::gui::kKeyCtrlF4);  // row 2 is no candidate
  EXPECT_TRUE(MainWindowObject()->aGotFocus_By_CTRL_F4.empty());
}

// The menus go with the main window's menu bar, the quick-start buttons with
// the window; the lists may still name them.
TEST_F(JUVDialogTest, MenuEntriesAndButtonsGoneMeanwhileAreSkipped) {
  auto kept = std::make_unique<plat::gui::PushButton>(nullptr, nullptr, Point{0, 0}, Size{10, 10});
  auto gone = std::make_unique<plat::gui::PushButton>(nullptr, nullptr, Point{0, 0}, Size{10, 10});
  aoMainMenu() = {gone.get(), kept.get()};
  aoSchnellstartButtons() = {gone.get(), kept.get()};
  gone.reset();

  const std::vector<bool> menu = DISABLEMENU();
  EXPECT_EQ(menu, (std::vector<bool>{false, true}));
  EXPECT_FALSE(kept->enabled());
  ENABLEMENU(menu);
  EXPECT_TRUE(kept->enabled());

  const std::vector<plat::gui::Object*> buttons = Disable_SchnellstartButtons();
  EXPECT_EQ(buttons, (std::vector<plat::gui::Object*>{kept.get()}));
  EXPECT_FALSE(kept->enabled());
  Enable_SchnellstartButtons(buttons);
  EXPECT_TRUE(kept->enabled());
  aoMainMenu().clear();
  aoSchnellstartButtons().clear();
}

TEST_F(JUVDialogTest, WindowKeysAreTracedOnlyWhileTheProtocolIsOn) {
  OpenMain();
  JUVDialog* form = OpenForm(1);
  std::vector<std::string> lines;
  SetTestProtokoll(
      [&lines](std::string_view text, plat::gui::Object*) { lines.emplace_back(text); });
  form->Keyboard(plat::gui::kKeyAltF4);
  EXPECT_TRUE(lines.empty());
  oMainWindow().lTestProtokoll = true;
  form->Keyboard(plat::gui::kKeyEsc);
  Drain();  // Esc comes back as Alt+F4
  EXPECT_EQ(lines, (std::vector<std::string>{"JUVDialog:keyboard: ESC empfngen",
                                             "JUVDialog:keyboard: ALT+F4 empfngen"}));
  SetTestProtokoll({});
}

TEST_F(JUVDialogTest, AutoDisableGivesBackExactlyWhatItTook) {
  OpenMain();
  JUVDialog* open = OpenForm(1);
  JUVDialog* already_off = OpenForm(2);
  already_off->Disable();
  plat::gui::PushButton button(nullptr, nullptr, {0, 0}, {10, 10});
  aoSchnellstartButtons() = {&button};

  {
    JUVDialog plain(nullptr, nullptr, std::nullopt, Size{200, 100});
    EXPECT_TRUE(open->enabled());
    EXPECT_TRUE(button.enabled());
  }
  auto modal = std::make_unique<JUVDialog>(nullptr, nullptr, std::nullopt, Size{200, 100},
                                           plat::gui::Presentation{}, true,
                                           JUVDialogOptions{.lAutoDisable_All = true});
  EXPECT_FALSE(open->enabled());
  EXPECT_FALSE(button.enabled());
  modal->Create();
  EXPECT_TRUE(modal->enabled());
  modal->Destroy();
  EXPECT_TRUE(open->enabled());
  EXPECT_FALSE(already_off->enabled());
  EXPECT_TRUE(button.enabled());
  aoSchnellstartButtons().clear();
}

TEST_F(JUVDialogTest, IdentityComesFromTheMainWindow) {
  JUVDialog* main = OpenMain();
  EXPECT_EQ(main->PORT_ID, "[PORT_ID nicht gesetzt]");
  EXPECT_EQ(OpenForm(1)->PORT_ID, "[PORT_ID nicht gesetzt]");
  oMainWindow().User_Name = "MEIER";
  EXPECT_EQ(OpenForm(2)->PORT_ID, "MEIER");
  EXPECT_EQ(oMainWindow().PORT_ID, "MEIER");
  // The identity never makes a super user: it may come from the environment.
  oMainWindow().cSuperUser_Name = "MEIER";
  EXPECT_EQ(OpenForm(3)->PORT_ID, "MEIER");
  EXPECT_FALSE(oMainWindow().lSuperUser);
}

TEST_F(JUVDialogTest, FormsKeepAFixedSize) {
  OpenMain();
  JUVDialog* plain = OpenForm(1);
  EXPECT_EQ(plain->size(), (Size{300, 200}));

  PublicVars().aLocalParameter.push_back({"FENSTERPLUS", plat::Value(30.0)});
  windows_.push_back(std::make_unique<JUVDialog>(nullptr, nullptr, std::nullopt, Size{300, 200}));
  JUVDialog* taller = windows_.back().get();
  taller->SetWin_Y_Size_Auto = true;
  taller->Create();
  EXPECT_EQ(taller->size(), (Size{300, 230}));

  taller->SetFrameState(plat::gui::kFrameMaximized);
  for (int i = 0; i < 5; ++i) Drain();
  EXPECT_EQ(taller->frame_state(), plat::gui::kFrameNormal);
  EXPECT_EQ(taller->size(), (Size{300, 230}));
}

}  // namespace
}  // namespace juv
