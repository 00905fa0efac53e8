#pragma once
// QpGetController: the field controller of one form. It walks the form's
// controls once and keeps their focus order (`aControls`: every control
// whose tab stop was on when it was met, in creation order) and the data
// controls (`aGetList`), puts its own handlers into the callback slots of
// the window (close, input and display focus), of every focus control
// (keyboard; emptied on input fields, which call `keyboard` themselves) and
// of every tab page, and puts the handlers it replaced back when it is
// destroyed. It moves the focus by keys, checks a field when it is left,
// transfers the data of all data controls and runs the form's read.
//
// Focus moves go through JUV_ForceFokus, whose flag lDoForceFokus keeps one
// move from setting off another: focus handlers that run meanwhile return at
// once unless they insist (lForce). Keys typed while the focus moves go back
// into the queue behind the focus change, in their order.
//
// The window and the controls are borrowed. A control may go while the
// controller runs: members of the controller (ControllerMember) take
// themselves out of its lists, and the controller skips any other control
// that is gone. The controller itself may be ended while one of its own
// handlers runs (a close request dispatched from inside a focus move ends
// the form): owned through `Owner`, it is then freed when that handler
// returns, and the handler stops at once.
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/value.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/object.h"

namespace juv {

class QpGet;

// exitState: why the current field is being left.
inline constexpr int kExitNone = -1;
inline constexpr int kExitUp = 1;
inline constexpr int kExitDown = 2;
inline constexpr int kExitTop = 3;
inline constexpr int kExitBottom = 4;
inline constexpr int kExitLeft = 6;    // left outside key navigation
inline constexpr int GE_LASTGET = 10;  // no field is checked until reset

// Colours of the field highlight.
inline constexpr int kColorFocusField = 7;
inline constexpr int kColorDateOutOfRange = 3;
inline constexpr int kColorEntryField = -47;

class QpGetController {
 public:
  // Ends the controller (destroy) and frees it, or, while one of its
  // handlers still runs, has it freed when the outermost one returns.
  struct Disposer {
    void operator()(QpGetController* controller) const;
  };
  using Owner = std::unique_ptr<QpGetController, Disposer>;
  static Owner Make(plat::gui::Dialog* window);

  explicit QpGetController(plat::gui::Dialog* window);
  ~QpGetController();
  QpGetController(const QpGetController&) = delete;
  QpGetController& operator=(const QpGetController&) = delete;

  QpGetController& create(plat::gui::Dialog* window = nullptr);
  QpGetController& destroy();
  bool destroyed() const { return destroyed_; }

  // Window handlers.
  QpGetController& setInputFocus();
  QpGetController& setDisplayFocus();
  QpGetController& killDisplayFocus();
  QpGetController& close();

  QpGetController& addEditControl(plat::gui::Object* control);
  QpGetController& addFocusControl(plat::gui::Object* control);
  // Reorders the focus order by `rank` (lower first; equal ranks keep their
  // order); the current control stays current.
  QpGetController& SortFocusOrder(const std::function<int(plat::gui::Object*)>& rank);
  plat::gui::Object* tabActivate(const plat::Value& mp1, const plat::Value& mp2,
                                 plat::gui::Object* page);

  // True when the controller took the key.
  bool keyboard(int key);
  plat::gui::Object* first();
  plat::gui::Object* last();
  plat::gui::Object* up();
  plat::gui::Object* down();
  plat::gui::Object* dummy() { return thisQp; }

  bool preValidate(plat::gui::Object*) const { return true; }
  bool postValidate(plat::gui::Object* control = nullptr);
  // Dispatches every pending event; with keep_keys the key events are taken
  // out instead and returned in queue order.
  std::vector<plat::gui::Event> clearEventLoop(bool keep_keys = false);

  // nStart counts from 1 in aGetList.
  QpGetController& read(int start = 1, bool modal = true);
  QpGetController& killRead();
  plat::gui::Object* getActive(plat::gui::Object* control = nullptr);
  std::vector<plat::gui::Object*> getList() const { return aGetList_; }
  QpGetController& setData();
  QpGetController& getData();

  QpGetController& JUV_All_Gets_Unmark_Except(plat::gui::Object* control);
  QpGetController& JUV_CurrentFokus(plat::gui::Object* control);
  void JUV_ForceFokus(plat::gui::Object* control, bool force = false);
  int TestGetObjektIndex(plat::gui::Object* control) const;

  // Takes a control that is going away out of every list; called by the
  // control itself (ControllerMember).
  void Forget(plat::gui::Object* control);

  // Whether the key being handled went to the window already (PgUp, PgDn,
  // Ctrl+Return): the control must not hand it on a second time.
  bool passed_to_window() const { return passed_to_window_; }
  // Whether the key being handled is the current control's own.
  bool kept_by_control() const { return kept_by_control_; }
  bool lDoForceFokus() const { return lDoForceFokus_; }

  std::vector<plat::gui::Object*> aControls;
  int nCurrent = 1;
  plat::gui::Dialog* oWindow = nullptr;
  bool doPostValidate = true;
  int exitState() const { return exitState_; }
  bool setHome = true;
  bool lSprungZurueck = false;
  plat::gui::Object* thisQp = nullptr;
  plat::gui::Object* lastQp = nullptr;

 private:
  struct SavedCallback {
    plat::gui::Object* object;
    plat::gui::Slot slot;
    plat::gui::Callback before;
  };
  struct FieldState {
    QpGet* field = nullptr;
    plat::gui::Marked marked{1, 1};
    int pos = 1;
  };

  // Keeps the controller in memory while a handler runs (see Disposer).
  class Busy {
   public:
    explicit Busy(QpGetController& controller) : controller_(controller) { ++controller_.busy_; }
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    QpGetController& controller_;
  };
  // Drops every control that has gone without telling the controller.
  void DropGone();
  // Whether the controller ended, or `control` went, while events or a
  // handler ran: what the caller was doing is then over.
  bool EndedOrGone(const plat::gui::Object* control) const;

  void collect(plat::gui::Object* object);
  void saveCallBack(plat::gui::Object* object, plat::gui::Slot slot,
                    plat::gui::Callback replacement);
  const plat::gui::Callback* getCallback(plat::gui::Object* object, plat::gui::Slot slot) const;
  void restCallBack();
  plat::gui::Object* activate();
  bool Qualifies(plat::gui::Object* control) const;
  int IndexInControls(plat::gui::Object* control) const;
  void StepTo(int direction);
  // "<what>   ::nCurrent = n/index" of the protocol lines.
  std::string TraceState(std::string_view what) const;

  std::vector<plat::gui::Object*> aGetList_;
  std::vector<SavedCallback> aCallback_;
  bool readExit_ = false;
  bool lDoForceFokus_ = true;
  FieldState aObjektStatus_KillFokus_;
  int exitState_ = kExitNone;
  bool passed_to_window_ = false;
  bool kept_by_control_ = false;  // the key is the current control's own
  bool destroyed_ = false;
  // False once the controller has ended. Its handlers may outlive it in a
  // slot (a later controller of the window puts them back when it ends);
  // they then hand on to what was there before them.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0;                 // handlers of this controller on the stack
  bool free_when_idle_ = false;  // disposed of while busy_ > 0
};

}  // namespace juv
