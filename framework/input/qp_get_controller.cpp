#include "framework/input/qp_get_controller.h"

#include <algorithm>

#include "framework/base/main_window_config.h"
#include "framework/input/controller_member.h"
#include "framework/input/input_trace.h"
#include "framework/input/qp_get.h"
#include "platform/gui/buttons.h"
#include "platform/gui/keys.h"
#include "platform/gui/lists.h"
#include "platform/gui/runtime.h"
#include "platform/gui/tab_page.h"

namespace juv {

namespace gui = plat::gui;

namespace {

constexpr int kFrameMinimized = 1;
constexpr int kModalApplication = 2;
constexpr int kModeless = 1;

gui::Callback Handler(std::function<void()> action) {
  return [action = std::move(action)](const plat::Value&, const plat::Value&, gui::Object*) {
    action();
    return plat::Value();
  };
}

}  // namespace

std::string QpGetController::TraceState(std::string_view what) const {
  std::string line(what);
  line.resize(42, ' ');
  return line + "::nCurrent = " + TraceNumber(nCurrent) + "/" +
         TraceNumber(TestGetObjektIndex(gui::AppFocus()));
}

QpGetController::Owner QpGetController::Make(gui::Dialog* window) {
  return Owner(new QpGetController(window));
}

void QpGetController::Disposer::operator()(QpGetController* controller) const {
  if (controller->busy_ > 0) {
    // One of its handlers is still on the stack: it ends now and goes when
    // the outermost one returns.
    if (!controller->destroyed_) controller->destroy();
    controller->free_when_idle_ = true;
    return;
  }
  delete controller;
}

QpGetController::Busy::~Busy() {
  if (--controller_.busy_ == 0 && controller_.free_when_idle_) delete &controller_;
}

QpGetController::QpGetController(gui::Dialog* window) : oWindow(window) {}

QpGetController::~QpGetController() {
  if (!destroyed_) destroy();
}

QpGetController& QpGetController::create(gui::Dialog* window) {
  alive_ = std::make_shared<bool>(true);
  aControls.clear();
  aGetList_.clear();
  aCallback_.clear();
  nCurrent = 1;
  if (window != nullptr) oWindow = window;
  if (oWindow != nullptr) collect(oWindow);
  return *this;
}

void QpGetController::saveCallBack(gui::Object* object, gui::Slot slot, gui::Callback replacement) {
  gui::Callback before = object->slot(slot);
  aCallback_.push_back({object, slot, before});
  if (!replacement) {
    object->SetSlot(slot, {});
    return;
  }
  object->SetSlot(slot, [this, alive = alive_, replacement = std::move(replacement),
                         before = std::move(before)](const plat::Value& mp1, const plat::Value& mp2,
                                                     gui::Object* self) {
    if (*alive) {
      Busy busy(*this);
      return replacement(mp1, mp2, self);
    }
    return before ? before(mp1, mp2, self) : plat::Value();
  });
}

void QpGetController::Forget(gui::Object* control) {
  if (control == nullptr) return;
  const int index = IndexInControls(control);
  std::erase(aControls, control);
  if (index > 0 && nCurrent >= index) nCurrent = std::max(nCurrent - 1, 1);
  std::erase(aGetList_, control);
  std::erase_if(aCallback_, [control](const SavedCallback& row) { return row.object == control; });
  if (thisQp == control) thisQp = nullptr;
  if (lastQp == control) lastQp = nullptr;
  if (static_cast<gui::Object*>(aObjektStatus_KillFokus_.field) == control) {
    aObjektStatus_KillFokus_ = {};
  }
}

void QpGetController::DropGone() {
  for (gui::Object* control : std::vector<gui::Object*>(aControls)) {
    if (!gui::ObjectAlive(control)) Forget(control);
  }
  for (gui::Object* control : std::vector<gui::Object*>(aGetList_)) {
    if (!gui::ObjectAlive(control)) Forget(control);
  }
  std::erase_if(aCallback_, [](const SavedCallback& row) { return !gui::ObjectAlive(row.object); });
  if (thisQp != nullptr && !gui::ObjectAlive(thisQp)) thisQp = nullptr;
  if (lastQp != nullptr && !gui::ObjectAlive(lastQp)) lastQp = nullptr;
}

bool QpGetController::EndedOrGone(const gui::Object* control) const {
  return destroyed_ || (control != nullptr && !gui::ObjectAlive(control));
}

ControllerMember::~ControllerMember() {
  if (Controller != nullptr) Controller->Forget(controlled_object);
}

const gui::Callback* QpGetController::getCallback(gui::Object* object, gui::Slot slot) const {
  for (const SavedCallback& row : aCallback_) {
    if (row.object == object && row.slot == slot) return &row.before;
  }
  return nullptr;
}

void QpGetController::restCallBack() {
  for (const SavedCallback& row : aCallback_) {
    if (gui::ObjectAlive(row.object)) row.object->SetSlot(row.slot, row.before);
  }
}

void QpGetController::collect(gui::Object* object) {
  if (auto* dialog = dynamic_cast<gui::Dialog*>(object)) {
    saveCallBack(dialog, gui::Slot::kClose, Handler([this] { close(); }));
    saveCallBack(dialog, gui::Slot::kSetInputFocus, Handler([this] { setInputFocus(); }));
    saveCallBack(dialog, gui::Slot::kKillDisplayFocus, Handler([this] { killDisplayFocus(); }));
    saveCallBack(dialog, gui::Slot::kSetDisplayFocus, Handler([this] { setDisplayFocus(); }));
    if (dialog->drawing_area() != nullptr) collect(dialog->drawing_area());
    return;
  }
  if (dynamic_cast<gui::DataRef*>(object) != nullptr) {
    addEditControl(object);
    addFocusControl(object);
  } else {
    if (dynamic_cast<gui::TabPage*>(object) != nullptr) {
      saveCallBack(object, gui::Slot::kTabActivate,
                   [this](const plat::Value& mp1, const plat::Value& mp2, gui::Object* page) {
                     tabActivate(mp1, mp2, page);
                     return plat::Value();
                   });
    } else {
      addFocusControl(object);
    }
    // A copy: a handler could add children while we walk.
    const std::vector<gui::Object*> children = object->children();
    for (gui::Object* child : children) collect(child);
  }
  if (auto* member = dynamic_cast<ControllerMember*>(object)) {
    member->Controller = this;
    member->controlled_object = object;
    if (aGetList_.empty() || aGetList_.back() != object) aGetList_.push_back(object);
  }
}

QpGetController& QpGetController::addEditControl(gui::Object* control) {
  if (std::find(aGetList_.begin(), aGetList_.end(), control) == aGetList_.end()) {
    aGetList_.push_back(control);
  }
  return *this;
}

QpGetController& QpGetController::addFocusControl(gui::Object* control) {
  if (!control->tab_stop) return *this;
  aControls.push_back(control);
  if (dynamic_cast<QpGet*>(control) != nullptr) {
    saveCallBack(control, gui::Slot::kKeyboard, {});
  } else {
    saveCallBack(control, gui::Slot::kKeyboard,
                 [this](const plat::Value& mp1, const plat::Value&, gui::Object*) {
                   const bool took = keyboard(static_cast<int>(mp1.AsNumber()));
                   // A key the control keeps goes on to its own handling; a
                   // key the window already has must not reach it twice.
                   return plat::Value((took && !kept_by_control_) || passed_to_window_);
                 });
  }
  return *this;
}

QpGetController& QpGetController::SortFocusOrder(const std::function<int(gui::Object*)>& rank) {
  gui::Object* const current = nCurrent >= 1 && nCurrent <= static_cast<int>(aControls.size())
                                   ? aControls[nCurrent - 1]
                                   : nullptr;
  std::stable_sort(aControls.begin(), aControls.end(),
                   [&rank](gui::Object* a, gui::Object* b) { return rank(a) < rank(b); });
  if (current != nullptr) nCurrent = IndexInControls(current);
  return *this;
}

gui::Object* QpGetController::tabActivate(const plat::Value& mp1, const plat::Value& mp2,
                                          gui::Object* page) {
  const gui::Callback* before = getCallback(page, gui::Slot::kTabActivate);
  // Called on a copy, as every saved handler: the form and its controller
  // (and the saved row with them) may end inside it.
  if (before != nullptr && *before) {
    const gui::Callback copy = *before;
    copy(mp1, mp2, page);
  }
  return page;
}

QpGetController& QpGetController::destroy() {
  *alive_ = false;
  for (gui::Object* control : aGetList_) {
    if (!gui::ObjectAlive(control)) continue;
    if (auto* member = dynamic_cast<ControllerMember*>(control)) member->Controller = nullptr;
  }
  restCallBack();
  aCallback_.clear();
  aControls.clear();
  aGetList_.clear();
  thisQp = nullptr;
  lastQp = nullptr;
  oWindow = nullptr;
  destroyed_ = true;
  return *this;
}

gui::Object* QpGetController::activate() {
  if (aControls.empty()) return thisQp;
  if (nCurrent < 1 || nCurrent > static_cast<int>(aControls.size())) return thisQp;
  thisQp = aControls[nCurrent - 1];
  JUV_ForceFokus(thisQp);
  return thisQp;
}

QpGetController& QpGetController::killRead() {
  if (oWindow != nullptr) return close();
  readExit_ = true;
  return *this;
}

QpGetController& QpGetController::close() {
  Busy busy(*this);
  const bool remembered = doPostValidate;
  InputTrace(TraceState("QpGetController:close"), oWindow);
  if (thisQp == nullptr) thisQp = lastQp;
  doPostValidate = true;
  postValidate();
  readExit_ = true;
  if (destroyed_) return *this;
  doPostValidate = remembered;
  gui::Dialog* window = oWindow;
  const gui::Callback* before = getCallback(window, gui::Slot::kClose);
  if (before != nullptr && *before) {
    const gui::Callback copy = *before;
    copy({}, {}, window);
  } else {
    destroy();
  }
  return *this;
}

QpGetController& QpGetController::setData() {
  DropGone();
  for (gui::Object* control : aGetList_) {
    if (auto* field = dynamic_cast<QpGet*>(control)) {
      if (field->data_link) field->SetData();
    } else if (auto* own = dynamic_cast<OwnDataTransfer*>(control)) {
      if (auto* ref = dynamic_cast<gui::DataRef*>(control); ref == nullptr || ref->data_link) {
        own->TransferIn();
      }
    } else if (auto* ref = dynamic_cast<gui::DataRef*>(control)) {
      if (ref->data_link) ref->SetData();
    }
  }
  return *this;
}

QpGetController& QpGetController::getData() {
  DropGone();
  for (gui::Object* control : aGetList_) {
    if (auto* field = dynamic_cast<QpGet*>(control)) {
      field->GetData();
    } else if (auto* own = dynamic_cast<OwnDataTransfer*>(control)) {
      own->TransferOut();
    } else if (auto* ref = dynamic_cast<gui::DataRef*>(control)) {
      if (ref->data_link) ref->GetData();
    }
  }
  return *this;
}

gui::Object* QpGetController::getActive(gui::Object* control) {
  if (control != nullptr &&
      std::find(aGetList_.begin(), aGetList_.end(), control) != aGetList_.end()) {
    const int index = IndexInControls(control);
    nCurrent = index > 0 ? index : 1;
  }
  if (thisQp != nullptr) return thisQp;
  if (lastQp != nullptr) return lastQp;
  return gui::AppFocus();
}

QpGetController& QpGetController::read(int start, bool modal) {
  if (oWindow == nullptr) return *this;
  Busy busy(*this);
  oWindow->Show();
  setData();
  gui::Object* start_control =
      start >= 1 && start <= static_cast<int>(aGetList_.size()) ? aGetList_[start - 1] : nullptr;
  if (start_control == nullptr) {
    // No such data control: the first focus control that can take the focus.
    nCurrent = 1;
    for (size_t i = 0; i < aControls.size(); ++i) {
      if (Qualifies(aControls[i])) {
        nCurrent = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  gui::Object* before = getActive(start_control);
  if (!modal) {
    activate();
    return *this;
  }
  // The close that ends the loop may end the controller (it stays in memory
  // until this returns): keep the window.
  gui::Dialog* const window = oWindow;
  window->SetModalState(kModalApplication);
  readExit_ = false;
  activate();
  while (!readExit_ && !destroyed_) gui::Dispatch(gui::AppEvent());
  window->SetModalState(kModeless);
  if (before != nullptr) gui::SetAppFocus(before);
  return *this;
}

std::vector<gui::Event> QpGetController::clearEventLoop(bool keep_keys) {
  Busy busy(*this);
  std::vector<gui::Event> held;
  while (gui::NextAppEvent() != gui::kEventNone) {
    gui::Event e = gui::AppEvent(1);
    if (e.code == gui::kEventNone) break;
    if (e.target == nullptr) continue;
    if (keep_keys && e.code == gui::kEventKeyboard) {
      held.push_back(std::move(e));
    } else {
      gui::Dispatch(e);
    }
  }
  return held;
}

// ---- window focus ----

QpGetController& QpGetController::setInputFocus() {
  Busy busy(*this);
  DropGone();
  if (oWindow == nullptr) {
    doPostValidate = false;
    return *this;
  }
  doPostValidate = true;
  InputTrace(TraceState("QpGetController:setInputFocus"), oWindow);
  if (nCurrent == 0) {
    for (size_t i = 0; i < aControls.size(); ++i) {
      if (aControls[i]->enabled()) {
        nCurrent = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  if (thisQp == nullptr && lastQp != nullptr) {
    thisQp = lastQp;
    JUV_ForceFokus(lastQp);
    return *this;
  }
  if (thisQp == nullptr) {
    if (nCurrent >= 1 && nCurrent <= static_cast<int>(aControls.size())) {
      thisQp = aControls[nCurrent - 1];
      JUV_ForceFokus(thisQp);
    }
    return *this;
  }
  if (!thisQp->HasInputFocus()) JUV_ForceFokus(thisQp);
  if (destroyed_ || thisQp == nullptr) return *this;
  if (const gui::Callback* before = getCallback(oWindow, gui::Slot::kSetInputFocus);
      before != nullptr && *before) {
    const gui::Callback copy = *before;
    copy({}, {}, oWindow);
  }
  if (destroyed_) return *this;
  exitState_ = 0;
  if (thisQp != nullptr && aObjektStatus_KillFokus_.field == thisQp) {
    QpGet* field = aObjektStatus_KillFokus_.field;
    field->LineEdit::SetMarked(aObjektStatus_KillFokus_.marked);
    if (field->Get != nullptr) field->Get->SetPos(aObjektStatus_KillFokus_.pos);
    if (InputTraceOn()) {
      InputTrace(
          "aObjektStatus_KillFokus[2] = " + TraceNumber(aObjektStatus_KillFokus_.marked.start) +
              "/" + TraceNumber(aObjektStatus_KillFokus_.marked.end),
          oWindow);
      InputTrace("aObjektStatus_KillFokus[3] = " + TraceNumber(aObjektStatus_KillFokus_.pos),
                 oWindow);
      InputTrace("::thisQp:Get:pos = " + TraceNumber(field->Get != nullptr ? field->Get->pos() : 0),
                 oWindow);
    }
  }
  return *this;
}

QpGetController& QpGetController::setDisplayFocus() {
  Busy busy(*this);
  if (oWindow == nullptr) return setInputFocus();
  InputTrace(TraceState("QpGetController:setDisplayFocus"), oWindow);
  if (const gui::Callback* before = getCallback(oWindow, gui::Slot::kSetDisplayFocus);
      before != nullptr && *before) {
    const gui::Callback copy = *before;
    copy({}, {}, oWindow);
  }
  if (destroyed_) return *this;
  if (oWindow != nullptr && oWindow->created()) {
    for (gui::Object* child : oWindow->children()) child->Show();
  }
  return setInputFocus();
}

QpGetController& QpGetController::killDisplayFocus() {
  Busy busy(*this);
  DropGone();
  InputTrace(TraceState("QpGetController:killDisplayFocus"), oWindow);
  doPostValidate = false;
  if (auto* field = dynamic_cast<QpGet*>(thisQp)) {
    aObjektStatus_KillFokus_ = {field, field->LineEdit::QueryMarked(),
                                field->Get != nullptr ? field->Get->pos() : 1};
  } else {
    aObjektStatus_KillFokus_ = {};
  }
  exitState_ = GE_LASTGET;
  JUV_All_Gets_Unmark_Except(thisQp);
  if (const gui::Callback* before = getCallback(oWindow, gui::Slot::kKillDisplayFocus);
      before != nullptr && *before) {
    const gui::Callback copy = *before;
    copy({}, {}, oWindow);
  }
  return *this;
}

// ---- keys and moves ----

bool QpGetController::keyboard(int key) {
  Busy busy(*this);
  DropGone();
  lSprungZurueck = false;
  exitState_ = 0;
  setHome = true;
  passed_to_window_ = false;
  kept_by_control_ = false;
  if (thisQp == nullptr && lastQp != nullptr) thisQp = lastQp;
  // A control given the focus from outside the controller (a window's own
  // SetAppFocus, a box giving it back): the keys go on from that control.
  if (gui::Object* focus = gui::AppFocus(); focus != nullptr && focus != thisQp &&
                                            dynamic_cast<QpGet*>(focus) == nullptr) {
    if (const int at = IndexInControls(focus); at != 0) {
      nCurrent = at;
      thisQp = focus;
    }
  }
  if (thisQp == nullptr) return false;

  enum class Move { kNone, kUp, kDown, kFirst, kLast, kStay, kSaved };
  Move move = Move::kNone;
  bool pass_on = false;

  if (dynamic_cast<gui::MultiLineEdit*>(thisQp) != nullptr ||
      dynamic_cast<gui::ListBox*>(thisQp) != nullptr ||
      dynamic_cast<gui::RadioButton*>(thisQp) != nullptr ||
      dynamic_cast<KeepsKeys*>(thisQp) != nullptr) {
    if (key != gui::kKeyTab && key != gui::kKeyEsc) return kept_by_control_ = true;
  } else if (dynamic_cast<gui::PushButton*>(thisQp) != nullptr) {
    if (key == gui::kKeyUp || key == gui::kKeyLeft || key == gui::kKeyShiftTab) {
      exitState_ = kExitUp;
      move = Move::kUp;
    } else if (key == gui::kKeyDown || key == gui::kKeyRight) {
      exitState_ = kExitDown;
      move = Move::kDown;
    } else if (key != gui::kKeyTab && key != gui::kKeyEsc) {
      return kept_by_control_ = true;
    }
  } else if (dynamic_cast<gui::CheckBox*>(thisQp) != nullptr) {
    if (key == gui::kKeySpace) return kept_by_control_ = true;
  }

  if (move == Move::kNone) {
    if (key == gui::kKeyAltF4) {
      InputTrace("QpGetController:keyboard: ALT+F4 empfngen", oWindow);
      if (oWindow != nullptr) oWindow->Keyboard(key);
      return true;
    } else if (key == gui::kKeyTab) {
      exitState_ = kExitDown;
      move = Move::kDown;
    } else if (key == gui::kKeyShiftTab) {
      exitState_ = kExitUp;
      move = Move::kUp;
    } else if (!thisQp->children().empty()) {
      // A container keeps the other keys.
    } else if (key == gui::kKeyReturn) {
      exitState_ = kExitDown;
      move = Move::kDown;
    } else if (key == gui::kKeyPageUp || key == gui::kKeyPageDown) {
      pass_on = true;
    } else if (key == gui::kKeyCtrlReturn) {
      exitState_ = kExitDown;
      down();
      pass_on = true;
      move = Move::kStay;
    } else if (key == gui::kKeyDown) {
      exitState_ = kExitDown;
      move = Move::kDown;
    } else if (key == gui::kKeyUp) {
      exitState_ = kExitUp;
      move = Move::kUp;
    } else if (key == gui::kKeyCtrl + gui::kKeyHome) {
      exitState_ = kExitTop;
      move = Move::kFirst;
    } else if (key == gui::kKeyCtrl + gui::kKeyEnd) {
      exitState_ = kExitBottom;
      move = Move::kLast;
    } else {
      setHome = false;
      const gui::Callback* saved = getCallback(thisQp, gui::Slot::kKeyboard);
      if (saved != nullptr && *saved) move = Move::kSaved;
    }
  }

  switch (move) {
    case Move::kUp:
      up();
      break;
    case Move::kDown:
      down();
      break;
    case Move::kFirst:
      first();
      break;
    case Move::kLast:
      last();
      break;
    case Move::kStay:
      dummy();
      break;
    case Move::kSaved: {
      const gui::Callback saved = *getCallback(thisQp, gui::Slot::kKeyboard);
      saved(key, {}, thisQp);
      break;
    }
    case Move::kNone:
      break;
  }
  if (pass_on && oWindow != nullptr) {
    passed_to_window_ = true;
    oWindow->Keyboard(key);
  }
  return move != Move::kNone;
}

bool QpGetController::Qualifies(gui::Object* control) const {
  if (!gui::ObjectAlive(control)) return false;
  if (!control->visible() || !control->enabled()) return false;
  if (auto* mle = dynamic_cast<gui::MultiLineEdit*>(control)) return mle->editable();
  return true;
}

int QpGetController::IndexInControls(gui::Object* control) const {
  const auto it = std::find(aControls.begin(), aControls.end(), control);
  return it == aControls.end() ? 0 : static_cast<int>(it - aControls.begin()) + 1;
}

void QpGetController::StepTo(int direction) {
  const int n = static_cast<int>(aControls.size());
  if (n == 0) return;
  int from = std::clamp(nCurrent, 0, n);
  // Outside the order (0): the search starts at the first or the last.
  if (from == 0) from = direction > 0 ? n : 1;
  for (int step = 1; step <= n; ++step) {
    const int candidate = ((from - 1 + direction * step) % n + n) % n + 1;
    if (Qualifies(aControls[candidate - 1])) {
      nCurrent = candidate;
      return;
    }
  }
  // Nothing can take the focus: stay where we are.
  nCurrent = from;
}

gui::Object* QpGetController::first() {
  if (aControls.empty()) return thisQp;
  nCurrent = 1;
  if (!Qualifies(aControls[0])) {
    nCurrent = static_cast<int>(aControls.size());  // StepTo goes on from here to 1, 2, ...
    StepTo(+1);
  }
  return activate();
}

gui::Object* QpGetController::last() {
  if (aControls.empty()) return thisQp;
  nCurrent = static_cast<int>(aControls.size());
  if (!Qualifies(aControls.back())) {
    nCurrent = 1;
    StepTo(-1);
  }
  return activate();
}

gui::Object* QpGetController::down() {
  StepTo(+1);
  return activate();
}

gui::Object* QpGetController::up() {
  StepTo(-1);
  lSprungZurueck = true;
  return activate();
}

// ---- validation and forced focus ----

bool QpGetController::postValidate(gui::Object* control) {
  Busy busy(*this);
  if (control == nullptr) control = thisQp;
  if (control != nullptr && !gui::ObjectAlive(control)) control = nullptr;
  bool result = true;
  const bool minimized_not_closing = oWindow != nullptr &&
                                     oWindow->frame_state() == kFrameMinimized &&
                                     gui::LastAppEvent().code != gui::kEventClose;
  const bool skip =
      !doPostValidate || control == nullptr || exitState_ == GE_LASTGET || minimized_not_closing;
  if (skip && InputTraceOn()) {
    const std::string reasons(20, ' ');
    std::string line = "QpGetController:postValidate: ohne Validierung " +
                       TraceNumber(TestGetObjektIndex(control));
    if (!doPostValidate) line += "\r\n" + reasons + " Grund: ::doPostValidate ist FALSE";
    if (exitState_ == GE_LASTGET) line += "\r\n" + reasons + " Grund: ::exitState == GE_LASTGET";
    InputTrace(line, oWindow);
  }
  if (!skip) {
    InputTrace("QpGetController:postValidate: MIT  Validierung " +
                   TraceNumber(TestGetObjektIndex(control)),
               oWindow);
    if (auto* checked = dynamic_cast<PostValidating*>(control)) {
      const bool remembered = doPostValidate;
      doPostValidate = false;
      const bool valid = checked->postValidate();
      // The check may have shown a box, and the form may have ended meanwhile.
      if (EndedOrGone(control)) return valid;
      if (!valid) {
        gui::Tone(kToneFailHz);
        result = false;
        lastQp = control;
        exitState_ = GE_LASTGET;
        if (control == thisQp) {
          JUV_ForceFokus(control);
        } else {
          thisQp = control;
          nCurrent = IndexInControls(control);
        }
      }
      doPostValidate = remembered;
    }
  }
  if (exitState_ == 0) exitState_ = kExitLeft;
  return result;
}

QpGetController& QpGetController::JUV_CurrentFokus(gui::Object* control) {
  nCurrent = IndexInControls(control);
  thisQp = control;
  return *this;
}

void QpGetController::JUV_ForceFokus(gui::Object* control, bool force) {
  if (!force && !lDoForceFokus_) return;
  if (oWindow == nullptr || control == nullptr || !gui::ObjectAlive(control)) return;
  Busy busy(*this);
  lDoForceFokus_ = false;
  std::string note;
  if (force) clearEventLoop(false);
  // What was dispatched may have ended the form (a close request) or taken
  // the control away: the move is over.
  if (EndedOrGone(control)) {
    lDoForceFokus_ = true;
    return;
  }
  gui::Object* const had_focus = gui::AppFocus();
  JUV_CurrentFokus(control);
  if (oWindow != nullptr && oWindow->frame_state() != kFrameMinimized && oWindow->enabled()) {
    if (!control->HasInputFocus()) {
      const std::vector<gui::Event> held = clearEventLoop(true);
      if (EndedOrGone(control)) {
        // Keys typed ahead go back to where they were typed.
        for (const gui::Event& e : held) {
          if (e.target != nullptr) gui::PostAppEvent(e.code, e.mp1, e.mp2, e.target);
        }
        lDoForceFokus_ = true;
        return;
      }
      if (!control->HasInputFocus()) {
        gui::SetAppFocus(control);
        note = " Fokus gesetzt!";
      }
      // Keys typed ahead into the control that gave the focus away belong to
      // the control that takes it; sent back, they would pull the focus back.
      for (const gui::Event& e : held) {
        gui::Object* target = e.target == had_focus ? control : e.target;
        if (target != nullptr) gui::PostAppEvent(e.code, e.mp1, e.mp2, target);
        InputTrace("*************** QpGetController:Keyboardextrakt: " + TraceNumber(e.code) + note,
                   oWindow);
      }
    }
    if (oMainWindow().lInputHervorheben && dynamic_cast<QpGet*>(control) != nullptr) {
      control->SetColorBG(kColorFocusField);
    }
    JUV_All_Gets_Unmark_Except(control);
    InputTrace(
        TraceState("QpGetController:JUV_ForceFokus").substr(0, 55) + TraceNumber(nCurrent) + note,
        oWindow);
  }
  lDoForceFokus_ = true;
}

QpGetController& QpGetController::JUV_All_Gets_Unmark_Except(gui::Object* control) {
  if (!oMainWindow().lInputHervorheben) return *this;
  DropGone();
  for (gui::Object* other : aGetList_) {
    auto* field = dynamic_cast<QpGet*>(other);
    if (other == control || field == nullptr) continue;
    const plat::Value& v = field->value;
    const bool out_of_range =
        v.IsDate() && !v.AsDate().empty() &&
        (v.AsDate() < field->dGetMinGueltig || v.AsDate() > field->dGetMaxGueltig);
    field->SetColorBG(out_of_range ? kColorDateOutOfRange : kColorEntryField);
  }
  return *this;
}

int QpGetController::TestGetObjektIndex(gui::Object* control) const {
  const auto it = std::find(aGetList_.begin(), aGetList_.end(), control);
  return it == aGetList_.end() ? 0 : static_cast<int>(it - aGetList_.begin()) + 1;
}

}  // namespace juv
