#pragma once
// Windows that stay open after the call that opened them and are not in the
// window registry (notepads, picture viewers): they live on the program's
// event loop, any number at a time, until the user closes them. Closing
// destroys a window's widgets at once; the object itself is kept here and
// deleted later, never inside its own event handler.
//
// Thread safety: UI thread only.

#include <memory>
#include <vector>

#include "platform/gui/dialog.h"

namespace juv {

// Takes the window over; deletes the ones closed meanwhile. Returns it.
plat::gui::Dialog* KeepFreeWindow(std::unique_ptr<plat::gui::Dialog> window);
// The kept windows that are still open, oldest first.
std::vector<plat::gui::Dialog*> OpenFreeWindows();
// Destroys and deletes every kept window (the end of the program, tests).
void CloseFreeWindows();

}  // namespace juv
