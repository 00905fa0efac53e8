#pragma once
// Where a table tool's window stands: the design size scaled by the screen
// factor and made "FENSTERPLUS" higher, centred over the main window and 20
// higher; its parent is the main window's drawing area.

#include "platform/gui/object.h"

namespace juv {

struct ToolWindowPlace {
  plat::gui::Object* parent = nullptr;
  plat::gui::Point position{0, 0};
  plat::gui::Size size;
};

ToolWindowPlace PlaceToolWindow(int design_width, int design_height);

}  // namespace juv
