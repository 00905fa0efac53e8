#include "framework/input/qp_get_controller.h"

#include <string>
#include <vector>

#include "framework/input/input_test_fixture.h"
#include "framework/input/input_trace.h"
#include "framework/input/linked_controls.h"

namespace juv {
namespace {

namespace gui = plat::gui;

using ControllerTest = InputFormTest;

TEST_F(ControllerTest, TabOrderSkipsHiddenAndDisabledControls) {
  QpGet* f1 = AddField("one");
  QpGet* hidden = AddField("two");
  QpGet* disabled = AddField("three");
  QpGet* f4 = AddField("four");
  gui::PushButton* button = AddButton();
  hidden->Hide();
  disabled->Disable();
  Start();
  ASSERT_EQ(controller->aControls.size(), 5u);
  EXPECT_EQ(controller->getList().size(), 4u);  // the button holds no data

  struct Step {
    int key;
    gui::Object* expected;
  };
  const std::vector<Step> steps = {
      {gui::kKeyTab, f4},          {gui::kKeyTab, button},  {gui::kKeyTab, f1},
      {gui::kKeyShiftTab, button}, {gui::kKeyShiftTab, f4}, {gui::kKeyShiftTab, f1},
      {gui::kKeyReturn, f4},       {gui::kKeyUp, f1},       {gui::kKeyDown, f4},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    Type(gui::AppFocus(), {step.key});
    EXPECT_EQ(gui::AppFocus(), step.expected);
    EXPECT_EQ(controller->thisQp, step.expected);
  }
  // Right and Left move on a button, not in a field.
  Type(f4, {gui::kKeyTab});
  ASSERT_EQ(gui::AppFocus(), button);
  Type(button, {gui::kKeyLeft});
  EXPECT_EQ(gui::AppFocus(), f4);
  EXPECT_TRUE(tones.empty());
}

TEST_F(ControllerTest, PagingAndOtherKeysReachTheFormOnce) {
  QpGet* f1 = AddField("one");
  AddField("two");
  Start();
  const int f3 = gui::FunctionKey(3);
  Type(f1, {gui::kKeyPageDown, f3, gui::kKeyPageUp});
  EXPECT_EQ(form->keys, std::vector<int>({gui::kKeyPageDown, f3, gui::kKeyPageUp}));
  EXPECT_EQ(gui::AppFocus(), f1);
}

TEST_F(ControllerTest, FailingCheckKeepsTheFocusWithOneTone) {
  QpGet* checked = AddField("bad  ");
  QpGet* next = AddField("next");
  int checks = 0;
  checked->postBlock = [&](QpGet& field) {
    ++checks;
    return field.value.AsString().rfind("ok", 0) == 0;
  };
  Start();
  Type(checked, {gui::kKeyTab});
  EXPECT_EQ(tones, std::vector<int>({kToneFailHz}));
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(gui::AppFocus(), checked);
  EXPECT_EQ(controller->thisQp, checked);
  EXPECT_EQ(controller->lastQp, checked);
  EXPECT_EQ(checked->QueryMarked(), (gui::Marked{1, 6}));
  EXPECT_EQ(next->text(), "next");

  // The next key clears the failure; a good value lets the field go.
  Type(checked, {'o', 'k', gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), next);
  EXPECT_EQ(tones.size(), 1u);
  EXPECT_EQ(values[0].AsString(), "ok   ");
}

TEST_F(ControllerTest, KeysTypedDuringAFocusMoveArriveInOrder) {
  QpGet* f1 = AddField("     ");
  QpGet* f2 = AddField("     ");
  Start();
  Type(f1, {gui::kKeyTab, 'a', 'b', 'c'});
  EXPECT_EQ(gui::AppFocus(), f2);
  EXPECT_EQ(f2->text(), "abc  ");
  EXPECT_EQ(f1->text(), "     ");
}

TEST_F(ControllerTest, DestroyPutsTheCallbackSlotsBack) {
  QpGet* field = AddField("one");
  gui::PushButton* button = AddButton();
  const auto marker = [](int n) {
    return [n](const plat::Value&, const plat::Value&, gui::Object*) { return plat::Value(n); };
  };
  form->SetSlot(gui::Slot::kClose, marker(1));
  form->SetSlot(gui::Slot::kSetDisplayFocus, marker(2));
  button->SetSlot(gui::Slot::kKeyboard, marker(3));
  field->SetSlot(gui::Slot::kKeyboard, marker(4));
  Start();
  EXPECT_EQ(field->Controller, controller.get());
  EXPECT_FALSE(field->slot(gui::Slot::kKeyboard));
  EXPECT_EQ(button->slot(gui::Slot::kKeyboard)(gui::kKeyEsc, {}, button).AsNumber(), 0.0);
  controller->destroy();
  EXPECT_EQ(field->Controller, nullptr);
  const auto call = [](gui::Object* o, gui::Slot s) {
    return o->slot(s) ? o->slot(s)({}, {}, o).AsNumber() : -1.0;
  };
  EXPECT_EQ(call(form.get(), gui::Slot::kClose), 1.0);
  EXPECT_EQ(call(form.get(), gui::Slot::kSetDisplayFocus), 2.0);
  EXPECT_EQ(call(form.get(), gui::Slot::kKillDisplayFocus), -1.0);
  EXPECT_EQ(call(button, gui::Slot::kKeyboard), 3.0);
  EXPECT_EQ(call(field, gui::Slot::kKeyboard), 4.0);
}

// Two controllers of one window that end in the order they began: the
// second puts back the first one's handlers, which must not reach the
// ended controller but what was there before it.
TEST_F(ControllerTest, HandlersOfAnEndedControllerHandOnToTheOnesBefore) {
  oMainWindow().lInputHervorheben = true;
  AddField("one");
  AddField("two");
  form->SetSlot(gui::Slot::kKillDisplayFocus, [](const plat::Value&, const plat::Value&,
                                                 gui::Object*) { return plat::Value(7); });
  auto first = std::make_unique<QpGetController>(form.get());
  first->create();
  auto second = std::make_unique<QpGetController>(form.get());
  second->create();
  first.reset();
  second.reset();
  const gui::Callback& left = form->slot(gui::Slot::kKillDisplayFocus);
  ASSERT_TRUE(left);
  EXPECT_EQ(left({}, {}, form.get()).AsNumber(), 7.0);
}

// A field that goes while its form still runs (a form that rebuilds its
// fields): the controller forgets it and goes on with the others.
TEST_F(ControllerTest, AFieldDestroyedWhileTheFormRunsIsForgotten) {
  oMainWindow().lInputHervorheben = true;
  QpGet* f1 = AddField("one");
  QpGet* f2 = AddField("two");
  QpGet* f3 = AddField("three");
  Start();
  Type(f1, {gui::kKeyTab});
  ASSERT_EQ(controller->thisQp, f2);
  delete f2;
  EXPECT_EQ(controller->getList(), (std::vector<gui::Object*>{f1, f3}));
  EXPECT_EQ(controller->aControls, (std::vector<gui::Object*>{f1, f3}));
  EXPECT_EQ(controller->thisQp, nullptr);
  controller->JUV_All_Gets_Unmark_Except(f1);
  EXPECT_EQ(f3->color_bg(), kColorEntryField);
  controller->killDisplayFocus();
  controller->JUV_ForceFokus(f3);
  EXPECT_EQ(controller->thisQp, f3);
}

// The focus move of a window coming to the front dispatches what is queued;
// a close request among it ends the form and its controller (as a form's
// close does) while the move is still under way. The move must stop there:
// the controller is gone, and so is the window its field lay on.
TEST_F(ControllerTest, ACloseDispatchedDuringAFocusMoveEndsTheMove) {
  oMainWindow().lInputHervorheben = true;
  QpGet* f1 = AddField("one");
  AddField("two");
  gui::PushButton* button = AddButton();
  int closes = 0;
  form->SetSlot(gui::Slot::kClose, [&](const plat::Value&, const plat::Value&, gui::Object*) {
    ++closes;
    controller.reset();
    form->Destroy();
    return plat::Value();
  });
  Start();
  ASSERT_EQ(controller->thisQp, f1);
  // The focus went elsewhere behind the controller's back (the title bar).
  (void)gui::SetAppFocus(button);
  Pump();
  ASSERT_NE(gui::AppFocus(), f1);
  f1->SetColorBG(kColorEntryField);
  gui::PostAppEvent(gui::kEventSetDisplayFocus, {}, {}, form.get());
  gui::PostAppEvent(gui::kEventKeyboard, plat::Value('x'), {}, button);
  gui::PostAppEvent(gui::kEventClose, {}, {}, form.get());
  Pump();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(controller, nullptr);
  EXPECT_EQ(f1->Controller, nullptr);
  // The move ended with the window: neither the focus, nor a key typed
  // meanwhile, nor the focus highlight went to the closed window's field.
  EXPECT_NE(gui::AppFocus(), f1);
  EXPECT_EQ(f1->text(), "one");
  EXPECT_EQ(f1->color_bg(), kColorEntryField);
}

// Tells whether the window handler that runs is freed while it runs: the
// copy that is being called marks itself, and its destructor looks.
struct RunningHandler {
  RunningHandler() = default;
  RunningHandler(const RunningHandler&) {}
  ~RunningHandler() {
    if (this == running) freed_while_running = true;
  }
  static inline const RunningHandler* running = nullptr;
  static inline bool freed_while_running = false;
  static inline bool armed = false;  // the form ends in the next call
};

// The window's own focus handlers run under the controller, and the form
// (with its controller) may end in them: the handler must stay whole until
// it returns.
TEST_F(ControllerTest, AWindowHandlerThatEndsTheFormRunsToItsEnd) {
  AddField("one");
  for (const gui::Slot slot : {gui::Slot::kSetDisplayFocus, gui::Slot::kSetInputFocus}) {
    SCOPED_TRACE(static_cast<int>(slot));
    RunningHandler::running = nullptr;
    RunningHandler::freed_while_running = false;
    RunningHandler::armed = false;
    int calls = 0;
    form->SetSlot(slot, [this, &calls, marker = RunningHandler()](
                            const plat::Value&, const plat::Value&, gui::Object*) {
      if (!RunningHandler::armed) return plat::Value();
      RunningHandler::armed = false;
      RunningHandler::running = &marker;
      ++calls;
      controller.reset();  // the form ends here
      RunningHandler::running = nullptr;
      return plat::Value();
    });
    Start();
    ASSERT_NE(controller, nullptr);
    RunningHandler::armed = true;
    if (slot == gui::Slot::kSetDisplayFocus) {
      controller->setDisplayFocus();
    } else {
      controller->setInputFocus();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(controller, nullptr);
    EXPECT_FALSE(RunningHandler::freed_while_running);
    form->SetSlot(slot, {});
  }
}

// Controls that go without telling (a push button is no member of the
// controller) are dropped: no focus move, highlight or end of the
// controller reaches them.
TEST_F(ControllerTest, ControlsGoneWithoutNoticeAreDropped) {
  oMainWindow().lInputHervorheben = true;
  QpGet* f1 = AddField("one");
  gui::PushButton* button = AddButton();
  QpGet* f2 = AddField("two");
  Start();
  Type(f1, {gui::kKeyTab});
  ASSERT_EQ(controller->thisQp, button);
  delete button;
  controller->killDisplayFocus();  // the window loses the focus
  EXPECT_EQ(controller->aControls, (std::vector<gui::Object*>{f1, f2}));
  EXPECT_EQ(controller->thisQp, nullptr);
  controller->setInputFocus();  // and gets it back
  EXPECT_EQ(controller->thisQp, f1);
  EXPECT_EQ(gui::AppFocus(), f1);
  EXPECT_EQ(f2->color_bg(), kColorEntryField);
  controller->destroy();  // puts back the slots of the controls still there
  EXPECT_EQ(f1->Controller, nullptr);
}

TEST_F(ControllerTest, CloseWithoutOwnHandlerEndsTheController) {
  AddField("one");
  Start();
  controller->close();
  EXPECT_TRUE(controller->destroyed());
}

TEST_F(ControllerTest, FormWithoutFocusControlsMovesNothing) {
  QpGet* field = AddField("one");
  field->tab_stop = false;
  Start();
  EXPECT_TRUE(controller->aControls.empty());
  EXPECT_EQ(controller->down(), nullptr);
  EXPECT_EQ(controller->first(), nullptr);
}

TEST_F(ControllerTest, HighlightMarksTheFocusAndDatesOutOfRange) {
  oMainWindow().lInputHervorheben = true;
  QpGet* f1 = AddField("one");
  QpGet* old_date = AddField(plat::Date::FromYmd(1901, 1, 1));
  QpGet* f3 = AddField("three");
  Start();
  EXPECT_EQ(f1->color_bg(), kColorFocusField);
  EXPECT_EQ(old_date->color_bg(), kColorDateOutOfRange);
  EXPECT_EQ(f3->color_bg(), kColorEntryField);
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST_F(ControllerTest, SwitchingWindowsKeepsTheFieldAndSkipsItsCheck) {
  QpGet* f1 = AddField("abcdef");
  AddField("x");
  int checks = 0;
  f1->postBlock = [&](QpGet&) {
    ++checks;
    return false;
  };
  Start();
  gui::SetInsertMode(true);
  f1->SetMarked({2, 4});
  f1->Get->SetPos(3);

  RecordingForm other;
  other.Create();
  auto* elsewhere =
      new gui::LineEdit(other.drawing_area(), nullptr, gui::Point{10, 10}, gui::Size{100, 24});
  elsewhere->Create();
  gui::SetAppFocus(elsewhere);
  Pump();
  EXPECT_EQ(controller->exitState(), GE_LASTGET);
  EXPECT_FALSE(controller->doPostValidate);
  EXPECT_EQ(checks, 0);
  EXPECT_TRUE(tones.empty());

  form->ToFront();
  gui::SetAppFocus(f1);
  Pump();
  EXPECT_EQ(gui::AppFocus(), f1);
  EXPECT_TRUE(controller->doPostValidate);
  EXPECT_EQ(f1->QueryMarked(), (gui::Marked{2, 4}));
  EXPECT_EQ(f1->Get->pos(), 3);
  EXPECT_EQ(checks, 0);
  other.Destroy();
  Pump();
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST_F(ControllerTest, TestProtocolTracesKeysChecksAndMoves) {
  QpGet* f1 = AddField("one");
  QpGet* f2 = AddField("two");
  std::vector<std::string> lines;
  SetInputTestProtokoll([&](std::string_view text, gui::Object*) { lines.emplace_back(text); });
  const bool saved = oMainWindow().lTestProtokoll;
  Start();
  oMainWindow().lTestProtokoll = true;
  Type(f1, {gui::kKeyTab});
  oMainWindow().lTestProtokoll = saved;
  SetInputTestProtokoll({});
  ASSERT_EQ(gui::AppFocus(), f2);
  const std::vector<std::string> expected = {
      "QpGet:Keyboard -----> behandelt: " + TraceNumber(9),
      "QpGetController:JUV_ForceFokus            ::nCurrent = " + TraceNumber(2) +
          " Fokus gesetzt!",
      "QpGet:Keyboard -----> durchgereicht an Controller: " + TraceNumber(9),
      "********* QpGet:killInputFocus() von: " + TraceNumber(1) +
          " pos auf 1 gesetzt <-------------------",
      "QpGetController:postValidate: MIT  Validierung " + TraceNumber(1),
  };
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i], expected[i]);
  }
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST_F(ControllerTest, ControlsKeepTheirOwnKeysAndReadOnlyMemosAreSkipped) {
  QpGet* f1 = AddField("one");
  auto* box =
      new JUV_CheckBox(form->drawing_area(), nullptr, gui::Point{10, 250}, gui::Size{100, 24});
  box->Create();
  auto* memo = new JUV_MLE(form->drawing_area(), nullptr, gui::Point{10, 150}, gui::Size{200, 60});
  memo->tab_stop = true;
  memo->Create();
  auto* read_only =
      new JUV_MLE(form->drawing_area(), nullptr, gui::Point{250, 150}, gui::Size{200, 60});
  read_only->tab_stop = true;
  read_only->SetEditable(false);
  read_only->Create();
  QpGet* f2 = AddField("two");
  Start();

  struct Step {
    int key;
    gui::Object* focus;
  };
  const std::vector<Step> steps = {
      {gui::kKeyTab, box},       {gui::kKeySpace, box},   {gui::kKeyReturn, memo},
      {gui::kKeyDown, memo},     {gui::kKeyReturn, memo}, {gui::kKeyTab, f2},
      {gui::kKeyShiftTab, memo}, {gui::kKeyUp, memo},     {gui::kKeyTab, f2},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    Type(gui::AppFocus(), {step.key});
    EXPECT_EQ(gui::AppFocus(), step.focus);
  }
  EXPECT_EQ(box->value(), 1);       // Space ticked it
  EXPECT_EQ(memo->text(), "\r\n");  // Return makes a new line in a memo
  (void)f1;
}

TEST_F(ControllerTest, CtrlReturnAndAltF4GoToTheFormAfterTheController) {
  QpGet* f1 = AddField("one");
  QpGet* f2 = AddField("two");
  Start();
  Type(f1, {gui::kKeyCtrlReturn});
  EXPECT_EQ(gui::AppFocus(), f2);
  Type(f2, {gui::kKeyAltF4});
  EXPECT_EQ(form->keys, std::vector<int>({gui::kKeyCtrlReturn, gui::kKeyAltF4}));
  EXPECT_EQ(gui::AppFocus(), f2);
}

}  // namespace
}  // namespace juv
