#include "framework/dialogs/button_row_keys.h"

#include <algorithm>

#include "platform/gui/keys.h"

namespace juv {

bool HandleButtonRowKey(const plat::gui::Event& e, const std::vector<plat::gui::Object*>& buttons) {
  using namespace plat::gui;
  if (e.code != kEventKeyboard || e.target == nullptr) return false;
  const int key = static_cast<int>(e.mp1.AsNumber());
  if (key == kKeyReturn) {
    e.target->HandleEvent(kEventKeyboard, kKeySpace, e.mp2);
    return true;
  }
  const auto at = std::find(buttons.begin(), buttons.end(), e.target);
  if ((key == kKeyTab || key == kKeyShiftTab) && at != buttons.end()) {
    const int count = static_cast<int>(buttons.size());
    const int step = key == kKeyTab ? 1 : count - 1;
    (void)SetAppFocus(buttons[(static_cast<int>(at - buttons.begin()) + step) % count]);
    return true;
  }
  // Arrow keys move along the visible row only: left to Qt, they would
  // reach the hidden buttons of the window's shortcuts.
  const bool forward = key == kKeyRight || key == kKeyDown;
  if ((forward || key == kKeyLeft || key == kKeyUp) && !buttons.empty()) {
    const int count = static_cast<int>(buttons.size());
    if (at == buttons.end()) {
      (void)SetAppFocus(buttons.front());
    } else {
      const int i = static_cast<int>(at - buttons.begin());
      (void)SetAppFocus(buttons[std::clamp(i + (forward ? 1 : -1), 0, count - 1)]);
    }
    return true;
  }
  return false;
}

}  // namespace juv
