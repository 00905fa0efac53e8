// A walk over every window, as a user who tries everything once: the program
// starts on the demonstration data root; each window of the window registry
// and each dialog a menu entry opens is opened, Tab goes through every
// control, F3 is pressed in every input field, Esc, then the close request;
// then the window is opened once for every button and that button is
// clicked. Windows that open on top meanwhile (pickers, choices, memos) are
// walked the same way and closed. Boxes take their default answers.
//
// After each window: no crash, no runtime error, no program end, the window
// closed, the same tables open as before, main window and menus enabled.
// Keys: each window opens with typed keys reaching a control of it, Tab
// reaches every enabled button, and after a box or list it opened has
// gone, typed keys reach a control of it again. The layout walk also wants
// every Alt letter of a window marked once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/qp_get.h"
#include "platform/base/runtime_error.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/menu.h"
#include "platform/gui/runtime.h"
#include "platform/gui/tab_page.h"
#include "platform/report/engine_window_fit.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/app/app_start.h"
#include "util/app/error_handler.h"
#include "util/app/main_menu.h"
#include "util/app/main_window.h"
#include "util/app/start_test_fixture.h"
#include "util/app/window_registry_rows.h"
#include "util/tabletools/dbcopy_window.h"
#include "util/tabletools/reindex_window.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
namespace gui = plat::gui;

// Bounds against a window that never settles; a working one is far below.
constexpr int kMaxEventsPerStep = 20000;
constexpr int kMaxTabs = 60;
constexpr int kCloseTries = 40;

// Menu entries the walk leaves out, and why.
const std::map<std::string, std::string, std::less<>>& Unwalkable() {
  static const std::map<std::string, std::string, std::less<>> reasons = {
      {"APPQUIT", "ends the program (checked by the start tests)"},
      {"JUV_Help", "hands the manual to the desktop's help viewer"},
  };
  return reasons;
}

std::vector<std::string> OpenAliases() {
  std::vector<std::string> aliases;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  for (int n = 1; n <= plat::table::kMaxWorkAreas; ++n) {
    if (plat::table::WorkArea* area = tables.At(n)) aliases.push_back(area->alias());
  }
  return aliases;
}

// A control for a failure message: its window's title and its caption.
std::string Describe(gui::Object* object) {
  if (object == nullptr) return "nothing";
  std::string text;
  if (gui::Dialog* window = object->window()) text = "[" + window->title() + "] ";
  if (dynamic_cast<gui::Dialog*>(object) != nullptr) return text + "the window itself";
  const plat::Value& caption = object->caption();
  text += caption.IsChar() ? "'" + caption.AsString() + "'" : std::string("a control");
  return plat::text::Cp1252ToUtf8(text);
}

// The buttons a keyboard user must be able to reach: enabled, showing, with
// a size (a button of no size is a window's hidden key).
std::vector<gui::Object*> ReachableButtons(const std::vector<gui::Object*>& buttons) {
  std::vector<gui::Object*> out;
  for (gui::Object* b : buttons) {
    if (b->enabled() && gui::IsShowing(b) && b->size().width > 0 && b->size().height > 0) {
      out.push_back(b);
    }
  }
  return out;
}

void CollectControls(gui::Object* object, std::vector<gui::Object*>& focus,
                     std::vector<gui::Object*>& buttons, std::vector<QpGet*>& fields) {
  for (gui::Object* child : object->children()) {
    if (child->tab_stop && child->visible()) focus.push_back(child);
    if (dynamic_cast<gui::PushButton*>(child) != nullptr && child->visible()) {
      buttons.push_back(child);
    }
    if (auto* field = dynamic_cast<QpGet*>(child); field != nullptr && child->visible()) {
      fields.push_back(field);
    }
    CollectControls(child, focus, buttons, fields);
  }
}

// Where a window opened on the main window lies wrong: partly outside the
// drawing area's free part (below the quick-start bar, above the status
// line), or under a control of the main window that is drawn over it.
std::vector<std::string> PlacementProblems(gui::Dialog& window, gui::Dialog& main) {
  std::vector<std::string> problems;
  gui::Object* area = main.drawing_area();
  if (&window == &main || window.parent() != area) return problems;
  const gui::Size client = main.ClientSize();
  // A window taller than the free part is seen scrolled, at the free height.
  const gui::Rect shown = window.shown_rect();
  const gui::Point at = shown.position;
  const gui::Size size = shown.size;
  const auto rect = [](gui::Point p, gui::Size s) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(s.width) +
           "x" + std::to_string(s.height) + ")";
  };
  // One too tall for the room below the bar rises into the bar, above its
  // buttons, as far as it must.
  const bool risen = main.child_window_top() < main.child_window_band();
  if (at.x < 0 || at.y < main.child_window_foot() || at.x + size.width > client.width ||
      at.y + size.height > client.height - main.child_window_top()) {
    problems.push_back("opens at " + rect(at, size) + ", outside the free part of the main " +
                       "window's " + std::to_string(client.width) + "x" +
                       std::to_string(client.height) + " (bar " +
                       std::to_string(main.child_window_band()) + ", status line " +
                       std::to_string(main.child_window_foot()) + ")");
  }
  for (gui::Object* child : area->children()) {
    if (dynamic_cast<gui::Dialog*>(child) != nullptr || !child->created() || !child->visible()) {
      continue;
    }
    const gui::Point p = child->position();
    const gui::Size s = child->size();
    if (s.width <= 0 || s.height <= 0) continue;
    if (risen && p.y >= client.height - main.child_window_band()) continue;  // below the window
    if (p.x < at.x + size.width && at.x < p.x + s.width && p.y < at.y + size.height &&
        at.y < p.y + s.height) {
      const plat::Value& caption = child->caption();
      problems.push_back("the main window's control at " + rect(p, s) +
                         (caption.IsChar() ? " '" + plat::text::Cp1252ToUtf8(caption.AsString()) + "'"
                                           : std::string()) +
                         " is drawn over it at " + rect(at, size));
    }
  }
  return problems;
}

// Walks every application-modal window that comes up while a step runs:
// Tab through its controls, Esc, then close requests until it is gone.
class ModalWalker {
 public:
  // `answer`: the key pressed after the Tabs; `with_tabs` false: at once.
  explicit ModalWalker(int answer = gui::kKeyEsc, bool with_tabs = true)
      : answer_(answer), with_tabs_(with_tabs) {
    timer_.Start(1, [this] { Tick(); });
  }
  ~ModalWalker() { timer_.Stop(); }

  void LeaveAlone(gui::Dialog* window) { walked_by_test_ = window; }
  // Called with each window as it first comes up, before any key.
  std::function<void(gui::Dialog*)> on_window;
  // Names the step under way in what is noted.
  void SetStepName(const std::string* where) { where_ = where; }

  // Whether a window on top has the focus that the walker has yet to walk
  // or close (its timer only runs while events are read).
  bool Pending() const {
    gui::Dialog* top = Top();
    return top != nullptr && (top != current_ || step_ <= tabs_ + kCloseTries + 1);
  }

  // Titles of the windows walked, and those that would not close.
  std::vector<std::string> walked;
  std::vector<std::string> stuck;

 private:
  // The application-modal window with the focus that is the walker's.
  gui::Dialog* Top() const {
    gui::Object* focus = gui::AppFocus();
    gui::Dialog* top = focus != nullptr ? focus->window() : nullptr;
    // The window the walk itself goes through is left to it, even when modal.
    // A window closed by Destroy may keep the focus without being shown.
    if (top == nullptr || !top->created() || top == walked_by_test_ ||
        top->modal_state() != gui::kApplicationModal) {
      return nullptr;
    }
    return top;
  }

  void Tick() {
    gui::Object* focus = gui::AppFocus();
    gui::Dialog* top = Top();
    if (top == nullptr) {
      current_ = nullptr;
      return;
    }
    if (top != current_) {
      current_ = top;
      step_ = 0;
      std::vector<gui::Object*> controls, buttons;
      std::vector<QpGet*> fields;
      CollectControls(top, controls, buttons, fields);
      tabs_ = with_tabs_ ? std::min(static_cast<int>(controls.size()), kMaxTabs) : 0;
      walked.push_back(top->title());
      if (on_window) on_window(top);
    }
    const int step = step_++;
    if (step < tabs_) {
      gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyTab), {}, focus);
    } else if (step == tabs_) {
      gui::PostAppEvent(gui::kEventKeyboard, plat::Value(answer_), {}, focus);
    } else if (step <= tabs_ + kCloseTries) {
      gui::PostAppEvent(gui::kEventClose, {}, {}, top);
    } else if (step == tabs_ + kCloseTries + 1) {
      stuck.push_back((where_ != nullptr ? *where_ + ": " : std::string()) + top->title());
    }
  }

  const int answer_;
  const bool with_tabs_;
  gui::PeriodicTimer timer_;
  gui::Dialog* current_ = nullptr;
  gui::Dialog* walked_by_test_ = nullptr;
  const std::string* where_ = nullptr;
  int step_ = 0;
  int tabs_ = 0;
};

// The real window layer; its event loop is the walk.
class WalkLayer : public GuiLayer {
 public:
  explicit WalkLayer(std::function<void(WalkLayer&)> walk) : walk_(std::move(walk)) {}
  void RunEventLoop() override {
    walk_(*this);
    NoteNormalEnd();
    APPQUIT();
  }

 private:
  std::function<void(WalkLayer&)> walk_;
};

class WindowWalkTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    const fs::path demo = root_ / "demo";
    const std::string command = std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" +
                                (demo / "root").string() + "' '" + (demo / "c").string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    SetHostEnv("TONVERA", (demo / "root").string());
    SetHostEnv("JUV_DRIVE_C", (demo / "c").string());
    PublicVars().Tonvera = (demo / "root").string();
    gui::EnsureApplication();
    (void)gui::SetToneSink([](int, int) {});
  }

  // Runs the program with `walk` as its event loop; the start must succeed.
  void RunProgram(const std::function<void(WalkLayer&)>& walk, Responder* responder = nullptr) {
    aoMainMenu().clear();
    plat::ErrorHandlerScope errors([this](plat::RuntimeError& error) -> plat::ErrorAnswer {
      // The errors the program's handler settles without a word.
      if (error.gen_code == plat::kGenCodeZeroDivision) return plat::ErrorAnswer::Substitute(0);
      if ((error.gen_code == plat::kGenCodeOpen || error.gen_code == plat::kGenCodeAppendLock) &&
          error.can_default) {
        return plat::ErrorAnswer::Default();
      }
      runtime_errors_.push_back(where_ + ": " + ERRORMESSAGE(error));
      throw plat::ErrorBreak(error);
    });
    int status = -1;
    {
      WalkLayer layer(walk);
      status =
          StartJuvUtil(std::nullopt, {.window = &layer,
                                      .responder = responder != nullptr ? responder : &responder_,
                                      .install_error_handler = false});
    }
    EXPECT_EQ(status, 0) << ::testing::PrintToString(responder_.MessageLines());
    aoMainMenu().clear();
  }

  // Reads and dispatches events until none is left: none came within a
  // hundredth of a second (Qt's own pending events are handled in that
  // wait) and no window on top still waits for the walker's keys.
  void Pump() {
    for (int n = 0; n < kMaxEventsPerStep; ++n) {
      const gui::Event e = gui::AppEvent(1);
      if (e.code == gui::kEventNone) {
        if (modal_ == nullptr || !modal_->Pending()) return;
        continue;
      }
      gui::Dispatch(e);
    }
    ADD_FAILURE() << where_ << ": the events never settle";
  }

  void Key(int key) {
    gui::Object* focus = gui::AppFocus();
    if (focus == nullptr) return;
    gui::PostAppEvent(gui::kEventKeyboard, plat::Value(key), {}, focus);
    Pump();
  }

  // Runs `step` as one user action; what ends it abnormally is a finding.
  void Step(const std::string& what, const std::function<void()>& step) {
    where_ = what;
    const size_t shown_before = responder_.shown().size();
    try {
      step();
      Pump();
    } catch (const ProgramEnd&) {
      ADD_FAILURE() << what << ": the program ended";
    } catch (const plat::ErrorBreak& broken) {
      ADD_FAILURE() << what << ": runtime error " << ERRORMESSAGE(broken.error());
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    for (size_t i = shown_before; i < shown.size(); ++i) {
      for (const std::string& line : shown[i].lines) {
        EXPECT_EQ(line.find("Programmfehler"), std::string::npos) << what << ": " << line;
      }
      EXPECT_NE(shown[i].title, kRuntimeErrorTitle) << what;
    }
  }

  struct State {
    std::vector<std::string> aliases;
    bool main_enabled = true;
    std::vector<bool> menus;
    std::string modal_window;  // the title of a modal window left with the focus
    bool operator==(const State&) const = default;
  };
  friend void PrintTo(const State& state, std::ostream* out) {
    *out << "tables " << ::testing::PrintToString(state.aliases) << ", main window "
         << (state.main_enabled ? "enabled" : "disabled") << ", menus "
         << ::testing::PrintToString(state.menus) << ", modal window '" << state.modal_window
         << "'";
  }
  State Now(WalkLayer& layer) const {
    State state{OpenAliases(), layer.window()->enabled(), {}, {}};
    if (gui::Object* focus = gui::AppFocus()) {
      gui::Dialog* window = focus->window();
      if (window != nullptr && window != layer.window() && window->created() &&
          window->modal_state() == gui::kApplicationModal) {
        state.modal_window = window->title();
      }
    }
    if (gui::MenuBar* bar = AppMenu()) {
      for (gui::Menu* menu : bar->menus()) state.menus.push_back(menu->enabled());
    }
    return state;
  }

  // The window the menu function `name` registered, if it is open.
  static gui::Dialog* Registered(std::string_view name) {
    const std::optional<WindowRow> row = FindWindow(name);
    if (!row || row->window == nullptr) return nullptr;
    return static_cast<gui::Dialog*>(const_cast<void*>(row->window));
  }

  // Typed keys reach a control of `form` (not its frame, where Esc would
  // close it, nor the main window, where Esc ends the program).
  void ExpectKeysReach(const std::string& what, gui::Dialog* form) {
    gui::Object* keys = gui::KeyboardFocus();
    const bool inside = keys != nullptr && keys != form && keys->window() == form;
    EXPECT_TRUE(inside) << what << ": typed keys reach " << Describe(keys) << ", not a control of ["
                        << plat::text::Cp1252ToUtf8(form->title()) << "]";
  }

  // Whether `form` has a control that can take the focus.
  static bool HasFocusableControl(gui::Dialog* form) {
    std::vector<gui::Object*> controls, buttons;
    std::vector<QpGet*> fields;
    CollectControls(form, controls, buttons, fields);
    for (gui::Object* c : controls) {
      if (c->enabled() && gui::IsShowing(c)) return true;
    }
    return !ReachableButtons(buttons).empty();
  }

  // After a step that opened and closed a box or list over `form` (and no
  // other window), the focus is back on a control of the form.
  void ExpectFocusBack(const std::string& what, gui::Dialog* form, size_t boxes_before,
                       size_t windows_before) {
    if (modal_ == nullptr || modal_->walked.size() == boxes_before) return;
    if (!IsLiveWindow(form) || !form->created() || !form->enabled()) return;
    if (OpenRegisteredWindows().size() != windows_before || !HasFocusableControl(form)) return;
    if (gui::Object* focus = gui::AppFocus();
        focus != nullptr && focus->window() != nullptr && focus->window() != form &&
        focus->window()->modal_state() == gui::kApplicationModal) {
      return;  // a box still up
    }
    ExpectKeysReach(what + " (after the box)", form);
  }

  void CloseIfOpen(std::string_view name) {
    for (int i = 0; i < kCloseTries && Registered(name) != nullptr; ++i) {
      gui::PostAppEvent(gui::kEventClose, {}, {}, Registered(name));
      Pump();
    }
    EXPECT_EQ(Registered(name), nullptr) << name << " does not close on a close request";
  }

  // Runs the menu entry; the registered window it leaves open is the
  // walk's, not the modal walker's.
  void Open(const MenuAction& action) {
    (void)RunMenuAction(action);
    if (modal_ != nullptr) modal_->LeaveAlone(Registered(action.function));
  }

  // Opens the entry's window (or runs its dialog), walks it by keys, closes
  // it; then once per button. Returns what was walked.
  void WalkEntry(WalkLayer& layer, const MenuAction& action) {
    const std::string& name = action.function;
    const State before = Now(layer);
    Step(name + " open", [&] { Open(action); });
    gui::Dialog* form = Registered(name);
    if (form != nullptr && on_open_) on_open_(form);
    std::vector<gui::Object*> controls, buttons;
    std::vector<QpGet*> fields;
    if (form != nullptr) {
      CollectControls(form, controls, buttons, fields);
      if (HasFocusableControl(form)) ExpectKeysReach(name + " open", form);
      // Tab goes round every control, every enabled button included.
      const std::vector<gui::Object*> must_reach = ReachableButtons(buttons);
      std::set<gui::Object*> reached;
      const size_t tabs =
          std::min(controls.size() + must_reach.size() + 1, static_cast<size_t>(2 * kMaxTabs));
      for (size_t i = 0; i < tabs && Registered(name) != nullptr; ++i) {
        Step(name + " Tab " + std::to_string(i + 1), [&] { Key(gui::kKeyTab); });
        reached.insert(gui::AppFocus());
      }
      for (gui::Object* button : must_reach) {
        if (Registered(name) != form || !gui::ObjectAlive(button) || !button->enabled()) continue;
        EXPECT_TRUE(reached.contains(button)) << name << ": Tab never reaches " << Describe(button);
      }
      for (size_t i = 0; i < fields.size() && Registered(name) == form; ++i) {
        const size_t boxes = modal_ != nullptr ? modal_->walked.size() : 0;
        const size_t windows = OpenRegisteredWindows().size();
        const std::string what = name + " F3 in field " + std::to_string(i + 1);
        Step(what, [&] {
          (void)gui::SetAppFocus(fields[i]);
          Pump();
          Key(gui::FunctionKey(3));
        });
        ExpectFocusBack(what, form, boxes, windows);
      }
      if (Registered(name) != nullptr) Step(name + " Esc", [&] { Key(gui::kKeyEsc); });
      Step(name + " close", [&] { CloseIfOpen(name); });
    }
    if (modal_ != nullptr) modal_->LeaveAlone(nullptr);
    EXPECT_EQ(Now(layer), before) << name << ": state after the keys";

    // Each button once, on a freshly opened window.
    const size_t count = buttons.size();
    for (size_t b = 0; b < count; ++b) {
      const std::string what = name + " button " + std::to_string(b + 1);
      Step(what + " open", [&] { Open(action); });
      gui::Dialog* again = Registered(name);
      if (again == nullptr) break;
      std::vector<gui::Object*> c2, b2;
      std::vector<QpGet*> f2;
      CollectControls(again, c2, b2, f2);
      if (b >= b2.size()) break;
      gui::Object* button = b2[b];
      if (!button->enabled()) {
        Step(what + " close", [&] { CloseIfOpen(name); });
        continue;
      }
      const plat::Value& caption = button->caption();
      const size_t boxes = modal_ != nullptr ? modal_->walked.size() : 0;
      const size_t windows = OpenRegisteredWindows().size();
      // A click gives the button the focus, then presses it.
      Step(what + " '" + (caption.IsChar() ? caption.AsString() : std::string("picture")) + "'",
           [&] {
             (void)gui::SetAppFocus(button);
             gui::PostAppEvent(gui::kEventActivate, {}, {}, button);
           });
      ExpectFocusBack(what, again, boxes, windows);
      Step(what + " close", [&] { CloseIfOpen(name); });
      if (modal_ != nullptr) modal_->LeaveAlone(nullptr);
      EXPECT_EQ(Now(layer), before) << what << ": state after the click";
    }
    walked_.insert(name);
  }

  // Every entry of the main menu, then the registered windows no entry names;
  // those that cannot be walked go to `not_walked` with the reason.
  std::vector<MenuAction> WalkableActions(std::map<std::string, std::string>& not_walked) const {
    std::vector<MenuAction> actions;
    std::set<std::string> seen;
    for (const SubMenuSpec& sub : MainMenuSpec(CurrentMenuConditions(false))) {
      for (const MenuItemSpec& item : sub.items) {
        if (!seen.insert(item.action.function + "|" +
                         (item.action.argument ? item.action.argument->AsString() : ""))
                 .second) {
          continue;
        }
        actions.push_back(item.action);
      }
    }
    // Registered windows that no menu entry names are opened by their name.
    for (const RegistryRowSpec& row : UtilWindowRows()) {
      bool in_menu = false;
      for (const MenuAction& a : actions) in_menu = in_menu || a.function == row.name;
      if (!in_menu) actions.push_back({std::string(row.name), std::nullopt});
    }
    std::vector<MenuAction> walkable;
    for (MenuAction& action : actions) {
      const std::string& name = action.function;
      if (name == "MainWindow") continue;  // walked by Tab: closing it ends the program
      if (auto reason = Unwalkable().find(name); reason != Unwalkable().end()) {
        not_walked[name] = reason->second;
        continue;
      }
      if (!HasMenuFunction(name)) {
        not_walked[name] = "no function of this program opens it";
        continue;
      }
      walkable.push_back(std::move(action));
    }
    return walkable;
  }

  // Walks the main window by Tab, then every walkable entry; fills
  // `not_walked`, `dialogs` (windows walked on top) and `stuck`.
  void WalkAll(WalkLayer& layer, std::map<std::string, std::string>& not_walked,
               std::vector<std::string>& dialogs, std::vector<std::string>& stuck,
               const std::function<void(gui::Dialog*)>& on_window = {}) {
    ModalWalker modal;
    modal.SetStepName(&where_);
    modal.on_window = on_window;
    modal_ = &modal;
    on_open_ = on_window;
    if (on_window) on_window(layer.window());
    // The main window: Tab through its controls.
    Step("MainWindow Tab", [&] {
      (void)gui::SetAppFocus(layer.window());
      for (int i = 0; i < 10; ++i) Key(gui::kKeyTab);
    });
    walked_.insert("MainWindow");
    for (const MenuAction& action : WalkableActions(not_walked)) {
      SCOPED_TRACE(action.function);
      WalkEntry(layer, action);
    }
    dialogs = modal.walked;
    stuck = modal.stuck;
    modal_ = nullptr;
    on_open_ = nullptr;
  }

  ModalWalker* modal_ = nullptr;               // the walker of windows on top, while one runs
  std::function<void(gui::Dialog*)> on_open_;  // called with each registered window opened
  std::vector<std::string> runtime_errors_;
  std::string where_;
  std::set<std::string> walked_;
};

TEST_F(WindowWalkTest, EveryWindowTakesKeysClicksAndTheCloseRequest) {
  std::map<std::string, std::string> not_walked;
  std::vector<std::string> dialogs;
  std::vector<std::string> stuck;
  RunProgram([&](WalkLayer& layer) { WalkAll(layer, not_walked, dialogs, stuck); });

  EXPECT_TRUE(runtime_errors_.empty()) << ::testing::PrintToString(runtime_errors_);
  EXPECT_TRUE(stuck.empty()) << "windows that would not close: " << ::testing::PrintToString(stuck);
  // Every registered window was walked or is named with its reason.
  for (const RegistryRowSpec& row : UtilWindowRows()) {
    const std::string name(row.name);
    EXPECT_TRUE(walked_.contains(name) || not_walked.contains(name)) << name;
  }
  std::ostringstream report;
  report << "walked " << walked_.size() << ":";
  for (const std::string& name : walked_) report << " " << name;
  report << "\ndialogs on top " << dialogs.size() << ":";
  for (const std::string& title : dialogs) report << " [" << title << "]";
  report << "\nnot walked:";
  for (const auto& [name, reason] : not_walked) report << "\n  " << name << ": " << reason;
  std::printf("%s\n", report.str().c_str());
}

// Each enabled entry of the main menu once, as a user tries them on the
// demonstration root: it opens, its boxes take their default answers (a job
// that asks for the service key is declined), its window closes again, and
// none of them ends the program.
TEST_F(WindowWalkTest, EveryMenuEntryOpensWithoutEndingTheProgram) {
  std::vector<std::string> tried;
  std::vector<std::string> stuck;
  RunProgram([&](WalkLayer& layer) {
    ModalWalker modal(gui::kKeyEsc, false);
    modal.SetStepName(&where_);
    modal_ = &modal;
    std::set<std::string> seen;
    for (const SubMenuSpec& sub : MainMenuSpec(CurrentMenuConditions(false))) {
      for (const MenuItemSpec& item : sub.items) {
        const MenuAction& action = item.action;
        const std::string& name = action.function;
        // The end itself, and the desktop's help viewer.
        if (name == "APPQUIT" || name == "JUV_Help") continue;
        if (!MenuFunctionUnavailable(name).empty()) continue;  // shown disabled
        const std::string key =
            name + "|" + (action.argument ? action.argument->AsString() : std::string());
        if (!seen.insert(key).second) continue;
        SCOPED_TRACE(key);
        const State before = Now(layer);
        const size_t shown_before = responder_.shown().size();
        const bool failed_before = HasFailure();
        Step(key + " open", [&] { Open(action); });
        Step(key + " close", [&] { CloseIfOpen(name); });
        modal.LeaveAlone(nullptr);
        EXPECT_EQ(Now(layer), before) << key;
        if (!failed_before && HasFailure()) {
          // What the entry said on its way.
          const std::vector<TestResponder::Shown> shown = responder_.shown();
          for (size_t i = shown_before; i < shown.size(); ++i) {
            ADD_FAILURE() << key << " showed " << ::testing::PrintToString(shown[i].lines);
          }
        }
        tried.push_back(key);
      }
    }
    stuck = modal.stuck;
    modal_ = nullptr;
  });
  EXPECT_TRUE(runtime_errors_.empty()) << ::testing::PrintToString(runtime_errors_);
  EXPECT_TRUE(stuck.empty()) << ::testing::PrintToString(stuck);
  for (const char* entry : {"BREL_BEWDAT_Loeschen|", "ZM_Check_TTR_Verdicht|",
                            "U_KILL_CHR10_inChars|", "VEO_Import_SFU_IDs|"}) {
    EXPECT_NE(std::find(tried.begin(), tried.end(), entry), tried.end()) << entry;
  }
  std::printf("menu entries tried: %zu\n", tried.size());
}

// A screen of `width` x `height` pixels, for a window layer that starts in
// this test (each test runs in a process of its own under CTest).
class ScreenWalkTest : public WindowWalkTest {
 protected:
  ScreenWalkTest(int width, int height) : screen_{width, height} {}

  void SetUp() override {
    config_ = fs::temp_directory_path() / ("juv_desk_screen_" + std::to_string(getpid()) + ".json");
    std::ofstream(config_) << R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": )"
                           << screen_.width << R"(, "height": )" << screen_.height
                           << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (const char* old = std::getenv("QT_QPA_PLATFORM")) old_platform_ = old;
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config_.string()).c_str(), 1);
    WindowWalkTest::SetUp();
  }
  void TearDown() override {
    WindowWalkTest::TearDown();
    if (old_platform_) {
      ::setenv("QT_QPA_PLATFORM", old_platform_->c_str(), 1);
    } else {
      ::unsetenv("QT_QPA_PLATFORM");
    }
    std::error_code ignored;
    fs::remove(config_, ignored);
  }

  // Whether the window layer has this test's screen (it may have started
  // before, when tests share a process).
  bool OnItsScreen() const { return gui::DesktopSize() == screen_; }

  // Opens each enabled menu entry once and closes it again; `check` sees
  // its registered window and every window that comes up on top, as each
  // first shows.
  // `after` runs last, in the same program, with its main window.
  void OpenEveryEntry(const std::function<void(gui::Dialog*, gui::Dialog& main)>& check,
                      const std::function<void(gui::Dialog& main)>& after = {}) {
    RunProgram([&](WalkLayer& layer) {
      gui::Dialog& main = *layer.window();
      ModalWalker modal(gui::kKeyEsc, false);
      modal.SetStepName(&where_);
      modal.on_window = [&](gui::Dialog* window) { check(window, main); };
      modal_ = &modal;
      std::set<std::string> seen;
      for (const SubMenuSpec& sub : MainMenuSpec(CurrentMenuConditions(false))) {
        for (const MenuItemSpec& item : sub.items) {
          const MenuAction& action = item.action;
          const std::string& name = action.function;
          if (name == "APPQUIT" || name == "JUV_Help") continue;
          if (!MenuFunctionUnavailable(name).empty()) continue;
          if (!seen.insert(name).second) continue;
          Step(name + " open", [&] { Open(action); });
          if (gui::Dialog* form = Registered(name)) check(form, main);
          Step(name + " close", [&] { CloseIfOpen(name); });
          modal.LeaveAlone(nullptr);
        }
      }
      modal_ = nullptr;
      if (after) after(main);
    });
    EXPECT_TRUE(runtime_errors_.empty()) << ::testing::PrintToString(runtime_errors_);
  }

  // Each window a menu entry opens, and each that comes up on top
  // meanwhile: its buttons lie in what shows of it, a control cut off by an
  // edge has a scroll bar that brings the rest into view, and no scroll bar
  // shows in part. Then the windows of a print run (the preview, the form
  // editor) as they open over the main window: they fit, frame included.
  // Windows in `whole` show whole, without a scroll bar.
  void ExpectEveryWindowInReach(const std::vector<const char*>& once_cut,
                                const std::vector<const char*>& whole = {}) {
    std::set<std::string> whole_titles;
    for (const char* title : whole) whole_titles.insert(plat::text::Cp1252ToUtf8(title));
    std::map<std::string, std::set<std::string>> problems;
    std::set<std::string> checked;  // by window title (UTF-8)
    const fs::path form = root_ / "demo" / "root" / "ALLGEM" / "FRM" / "LOCAX" / "Kickerturnier2" /
                          "Kickerspielplan_Std.lst";
    OpenEveryEntry(
        [&](gui::Dialog* window, gui::Dialog&) {
          const std::string title = plat::text::Cp1252ToUtf8(window->title());
          checked.insert(title);
          if (whole_titles.contains(title) && window->scrolled()) {
            problems[title].insert("scrolled: not whole on this screen");
          }
          for (std::string& found : gui::ReachProblems(*window)) {
            problems[title].insert(std::move(found));
          }
          for (std::string& found : gui::LayoutProblems(*window)) {
            problems[title].insert(std::move(found));
          }
        },
        [&](gui::Dialog& main) {
          Step("print run windows", [&] {
            for (std::string& found : plat::report::EngineWindowFitProblems(&main, form.string())) {
              problems["print run"].insert(std::move(found));
            }
          });
          checked.insert("Vorschau");
          checked.insert("Designer");
        });
    ExpectNone(problems);
    for (const char* title : once_cut) {
      const std::string wanted = plat::text::Cp1252ToUtf8(title);
      EXPECT_TRUE(checked.contains(wanted)) << "not checked: '" << wanted << "'";
    }
    for (const std::string& wanted : whole_titles) {
      EXPECT_TRUE(checked.contains(wanted)) << "not checked: '" << wanted << "'";
    }
    std::printf("checked %zu windows\n", checked.size());
  }

  static void ExpectNone(const std::map<std::string, std::set<std::string>>& problems) {
    for (const auto& [title, found] : problems) {
      std::ostringstream lines;
      for (const std::string& line : found) lines << "\n  " << line;
      ADD_FAILURE() << "window '" << title << "':" << lines.str();
    }
  }

 private:
  gui::Size screen_;
  fs::path config_;
  std::optional<std::string> old_platform_;
};

// The screen of a desk: 1600x1000 pixels.
class DeskScreenWalkTest : public ScreenWalkTest {
 protected:
  DeskScreenWalkTest() : ScreenWalkTest(1600, 1000) {}
};

// The smallest screen every window is made for: 1280x800 pixels.
class SmallScreenWalkTest : public ScreenWalkTest {
 protected:
  SmallScreenWalkTest() : ScreenWalkTest(1280, 800) {}
};

// The most common laptop screen: 1366x768 pixels, wider but lower.
class LaptopScreenWalkTest : public ScreenWalkTest {
 protected:
  LaptopScreenWalkTest() : ScreenWalkTest(1366, 768) {}
};

// Each window a menu entry opens on the main window of a 1600x1000 screen
// lies whole in the free part of the main window, and nothing of the main
// window is drawn over it.
TEST_F(DeskScreenWalkTest, EveryWindowOpensWholeAndUncovered) {
  if (!OnItsScreen()) GTEST_SKIP() << "the window layer started before this test";
  std::map<std::string, std::set<std::string>> problems;
  std::set<std::string> checked;  // by window title (UTF-8)
  OpenEveryEntry([&](gui::Dialog* window, gui::Dialog& main) {
    checked.insert(plat::text::Cp1252ToUtf8(window->title()));
    for (std::string& found : PlacementProblems(*window, main)) {
      problems[plat::text::Cp1252ToUtf8(window->title())].insert(std::move(found));
    }
  });
  ExpectNone(problems);
  // Windows once found at the main window's bottom edge, and one taller
  // than the free part (845 against 799 pixels).
  for (const char* title : {" VEO Export Werke ohne GEMA-DBW/CWR-Daten",
                            " Globale Beteiligungsänderung (Version Brelvan)"}) {
    // Literals are in the program's code page, the titles noted in UTF-8.
    const std::string wanted = plat::text::Cp1252ToUtf8(title);
    EXPECT_TRUE(checked.contains(wanted)) << "not checked: '" << wanted << "'";
  }
}

// Each window a menu entry opens on a 1280x800 screen, and each that comes
// up on top meanwhile: its buttons lie in what shows of it, and a control
// cut off by an edge has a scroll bar that brings the rest into view.
TEST_F(SmallScreenWalkTest, EveryWindowKeepsItsButtonsInReach) {
  if (!OnItsScreen()) GTEST_SKIP() << "the window layer started before this test";
  // Windows once cut off at this size without a scroll bar, and the print
  // run's windows once cut at their foot.
  ExpectEveryWindowInReach({"Datenbank anlegen/kopieren",
                            " Globale Beteiligungsänderung (Version Brelvan)", "Vorschau",
                            "Designer"},
                           // Once opened scrolled, heading cut or a scroll bar shown.
                           {" Globale Beteiligungsänderung (Version Brelvan)",
                            " Kickerturnier (Einzelwertung) 1.13"});
}

// The same on the laptop's lower screen, where the preview was once cut.
TEST_F(LaptopScreenWalkTest, EveryWindowKeepsItsButtonsInReach) {
  if (!OnItsScreen()) GTEST_SKIP() << "the window layer started before this test";
  ExpectEveryWindowInReach({" Globale Beteiligungsänderung (Version Brelvan)", "Vorschau"},
                           {" Globale Beteiligungsänderung (Version Brelvan)",
                            " Kickerturnier (Einzelwertung) 1.13"});
}

// Every window of the walk as it first comes up (the main window, each
// registered window, each window on top): its controls lie apart and inside
// it, their texts fit and stand out from their background.
TEST_F(WindowWalkTest, EveryWindowIsLaidOutReadably) {
  std::map<std::string, std::string> not_walked;
  std::vector<std::string> dialogs;
  std::vector<std::string> stuck;
  std::map<std::string, std::set<std::string>> problems;  // by window title (UTF-8)
  std::set<std::string> checked;
  RunProgram([&](WalkLayer& layer) {
    WalkAll(layer, not_walked, dialogs, stuck, [&](gui::Dialog* window) {
      const std::string title = plat::text::Cp1252ToUtf8(window->title());
      checked.insert(title);
      for (std::string& found : gui::LayoutProblems(*window)) {
        problems[title].insert(std::move(found));
      }
      // Within one window every Alt letter is unique.
      for (std::string& found : gui::ShortcutClashes(*window)) {
        problems[title].insert(std::move(found));
      }
      // No scroll bar is cut by an edge: pickers and boxes opened by F3 too.
      if (window->created() && gui::IsShowing(window)) {
        for (std::string& found : gui::ScrollBarsShownInPart(*window)) {
          problems[title].insert(std::move(found));
        }
      }
    });
  });
  EXPECT_TRUE(runtime_errors_.empty()) << ::testing::PrintToString(runtime_errors_);
  for (const auto& [title, found] : problems) {
    std::ostringstream lines;
    for (const std::string& line : found) lines << "\n  " << line;
    ADD_FAILURE() << "window '" << title << "':" << lines.str();
  }
  std::ostringstream report;
  report << "checked " << checked.size() << " windows:";
  for (const std::string& title : checked) report << " [" << title << "]";
  report << "\nnot checked:";
  for (const auto& [name, reason] : not_walked) report << "\n  " << name << ": " << reason;
  std::printf("%s\n", report.str().c_str());
}

// The copy window after a table was created, then a REINDEX run in its own
// window: each closes by its close box, in that order, and the copy window's
// field highlighting has nothing left to do with the REINDEX window.
TEST_F(WindowWalkTest, CopyAndReindexWindowsCloseAfterEachOther) {
  // The boxes are the real ones here: their focus moves are part of it.
  GuiResponder boxes;
  ModalWalker modal(gui::kKeyReturn, false);  // from the start's first box on
  modal_ = &modal;
  RunProgram(
      [&](WalkLayer& layer) {
        oMainWindow().lInputHervorheben = true;
        Step("copy open", [&] { (void)RunMenuAction({"Win_U_DBCOPY", std::nullopt}); });
        auto* copy = dynamic_cast<dbcopy::U_DBCOPY_JUVGetDialog*>(Registered("Win_U_DBCOPY"));
        ASSERT_NE(copy, nullptr);
        Step("copy description", [&] {
          copy->rows[0].value = plat::xbase::PadR(R"(C:\CLDDF\RPSEUD.DDF)", 80);
          auto* input = dynamic_cast<QpGet*>(copy->rows[0].control);
          input->SetData();
          (void)gui::SetAppFocus(input);
          Pump();
          Key(gui::kKeyTab);
        });
        Step("copy Anlage",
             [&] { gui::PostAppEvent(gui::kEventActivate, {}, {}, copy->JUV_PushButtons[0]); });
        Step("reindex open", [&] { (void)RunMenuAction({"Win_U_REINDEX", std::nullopt}); });
        auto* reindex = dynamic_cast<reindex::U_REINDEX_JUVGetDialog*>(Registered("Win_U_REINDEX"));
        ASSERT_NE(reindex, nullptr);
        Step("reindex start", [&] {
          gui::PostAppEvent(gui::kEventActivate, {}, {}, reindex->JUV_PushButtons.front());
        });
        Step("reindex close", [&] { CloseIfOpen("Win_U_REINDEX"); });
        // The close box of the window behind: the desktop brings the window
        // to the front and asks it to close, both before the program reads
        // either. Its focus move dispatches the close, which ends the form.
        Step("copy close box", [&] {
          (void)gui::SetAppFocus(layer.window());
          gui::PostAppEvent(gui::kEventSetDisplayFocus, {}, {}, copy);
          gui::PostAppEvent(gui::kEventClose, {}, {}, copy);
        });
        Step("copy close", [&] { CloseIfOpen("Win_U_DBCOPY"); });
        EXPECT_EQ(Registered("Win_U_DBCOPY"), nullptr);
        EXPECT_TRUE(modal.stuck.empty()) << ::testing::PrintToString(modal.stuck);
      },
      &boxes);
  modal_ = nullptr;
  EXPECT_TRUE(runtime_errors_.empty()) << ::testing::PrintToString(runtime_errors_);
}

}  // namespace
}  // namespace juv
