#pragma once
// Keys of a box whose only tab stops are its push buttons (MELDUNG, the long
// message window): Enter presses the focused button, Tab and Shift+Tab move
// round the buttons.
//
// Thread safety: the UI thread, inside the box's own event loop.

#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/object.h"

namespace juv {

// Handles `e` when it is one of those keys and answers true; any other
// event is left to the caller's dispatch.
bool HandleButtonRowKey(const plat::gui::Event& e, const std::vector<plat::gui::Object*>& buttons);

}  // namespace juv
