#pragma once
// A stand-in for the user where there is none (the job-test driver): the
// event queue calls the idle handler when the program waits for input, so
// that the stand-in can give some, or end the wait.
//
// Thread safety: UI thread only.

#include <functional>

namespace plat::gui {

class Object;

// AppEvent calls the handler when its queue is empty and it would wait
// without a time limit. The handler answers true when it gave input (the
// queue is looked at again), false when the wait goes on; it may end the
// wait by throwing. A window that a step of the handler opens and that
// waits in turn calls it again. Returns the handler set before; empty: none.
using IdleHandler = std::function<bool()>;
IdleHandler SetIdleHandler(IdleHandler handler);

// The newest application-modal window, null when none is open.
Object* ModalWindow();

}  // namespace plat::gui
