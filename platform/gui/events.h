#pragma once
// The event queue of the UI thread, in the runtime's manner: every typed key,
// click, focus change and close request, and every event posted by code, goes
// into one queue in the order it happened; the program reads it with
// AppEvent and hands each event to its target's HandleEvent (Dispatch).
// Code that calls Qt's own loop (a file dialog) keeps the queue waiting, not
// lost.
//
// Thread safety: PostAppEvent and CallOnUiThread may be called from any
// thread; everything else only on the UI thread (the thread that called
// EnsureApplication first).

#include <cstdint>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/value.h"

namespace plat::gui {

class Object;

inline constexpr int kEventNone = 0;
inline constexpr int kEventBase = 1048576;
inline constexpr int kEventKeyboard = kEventBase + 4;       // mp1: the key code
inline constexpr int kEventActivate = kEventBase + 33;      // a click, a button press
inline constexpr int kEventClose = kEventBase + 56;         // close request of a window
inline constexpr int kEventTabActivate = kEventBase + 320;  // a tab page's tab clicked
// Notifications of this module; their numbers are ours.
inline constexpr int kEventSetInputFocus = kEventBase + 7;
inline constexpr int kEventKillInputFocus = kEventBase + 8;
inline constexpr int kEventSetDisplayFocus = kEventBase + 9;
inline constexpr int kEventKillDisplayFocus = kEventBase + 10;
inline constexpr int kEventMotion = kEventBase + 11;  // mp1: {x, y}
inline constexpr int kEventLbDown = kEventBase + 12;
inline constexpr int kEventLbUp = kEventBase + 13;
inline constexpr int kEventLbDblClick = kEventBase + 14;
inline constexpr int kEventRbDown = kEventBase + 15;
inline constexpr int kEventRbUp = kEventBase + 16;
inline constexpr int kEventRbClick = kEventBase + 17;  // after a right button's release
// The mouse wheel turned over an object: mp1 {x, y}, mp2 {modifier keys,
// distance}; a positive distance is a turn away from the user. Qt still
// scrolls the widget as it would.
inline constexpr int kEventWheel = kEventBase + 18;
inline constexpr int kEventItemMarked = kEventBase + 34;    // list selection changed
inline constexpr int kEventItemSelected = kEventBase + 35;  // list double click, menu item
inline constexpr int kEventResize = kEventBase + 57;        // mp1 old size, mp2 new size
inline constexpr int kEventTimer = kEventBase + 58;         // the thread's periodic timer
inline constexpr int kEventUser = kEventBase + 1024;        // first number free for programs

// One event as read from the queue. `target` is null when the object it was
// posted to has gone meanwhile.
struct Event {
  int code = kEventNone;
  plat::Value mp1;
  plat::Value mp2;
  Object* target = nullptr;
  // Which object lived at `target`; Dispatch hands the event on only while
  // that one lives (0: whichever lives there).
  std::uint64_t target_life = 0;
};

// The distance of a kEventWheel event; 0 for any other event.
int WheelDistance(const Event& event);

// Makes sure the Qt application exists; the calling thread becomes the UI
// thread. Called by every window's constructor; harmless when repeated.
void EnsureApplication();
bool IsUiThread();

// REQUIRES for everything below but PostAppEvent and CallOnUiThread: the UI
// thread. From another thread AppEvent answers kEventNone at once.
//
// The next event, in queue order. timeout_hundredths 0 waits as long as it
// takes; otherwise an event with code kEventNone comes back when nothing
// arrived in time. Work posted through CallOnUiThread runs inside, between
// two events.
Event AppEvent(int timeout_hundredths = 0);
// Whether an event is waiting; the code of the next one, or kEventNone.
int NextAppEvent();
// Takes out of the queue, in their order, the events for which `take`
// answers true, waiting up to `timeout_hundredths` for the first one; every
// other event keeps its place. An empty answer when none came in time.
std::vector<Event> TakeAppEvents(const std::function<bool(const Event&)>& take,
                                 int timeout_hundredths);
// The event AppEvent returned last.
const Event& LastAppEvent();
// Hands the event to its target's HandleEvent; no target, or a target
// deleted since, no effect.
void Dispatch(const Event& event);
// Appends an event for `target` to the queue. Any thread.
// An event of a target deleted later arrives without target; one for a
// target already gone is not queued. REQUIRES: `target` (when not null) is
// not deleted while this call runs.
void PostAppEvent(int code, plat::Value mp1, plat::Value mp2, Object* target);

// Application focus: the control or window that receives typed keys.
// Returns the object that had it before.
Object* SetAppFocus(Object* object);
Object* AppFocus();
// The object whose widget typed keys reach now: the desktop's keyboard focus,
// which AppFocus only asks for. Null when no widget of ours has it.
Object* KeyboardFocus();
// Whether `object` still lives (a kept pointer may outlive its object).
bool ObjectAlive(const Object* object);

// Keeps reading and dispatching events until `done` answers true; for a wait
// on the UI thread (a worker's end, a window's answer) that must not freeze
// the windows.
void WaitKeepingEventsFlowing(const std::function<bool()>& done);
// Joins `thread` the same way: a worker that calls the UI meanwhile gets its
// answer.
void JoinKeepingEventsFlowing(std::thread& thread);

// Mouse events go to `object` until released, wherever the pointer is.
void CaptureMouse(Object* object);
void ReleaseMouse();

namespace internal {
void PostCall(std::function<void()> call);
}  // namespace internal

// Runs `fn` on the UI thread and returns its result. From the UI thread it
// runs at once; from another thread it goes through the queue and the caller
// waits for the answer.
template <typename Fn>
auto CallOnUiThread(Fn fn) -> std::invoke_result_t<Fn> {
  using R = std::invoke_result_t<Fn>;
  if (IsUiThread()) return fn();
  std::packaged_task<R()> task(std::move(fn));
  std::future<R> answer = task.get_future();
  internal::PostCall([&task] { task(); });
  return answer.get();
}

}  // namespace plat::gui
