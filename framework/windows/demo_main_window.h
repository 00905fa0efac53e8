#pragma once
// The main window of a window demonstration program (pictured by
// scripts/screenshot.sh): the program's font sizes on a 1024×720 desk, the
// standard windows installed, and a shown main window that hosts the child
// windows as the program's own does.

#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/object.h"

namespace juv {

class DemoMainWindow {
 public:
  DemoMainWindow();
  JUVDialog& window() { return main_; }

 private:
  // Runs before the members below are made: they need the application.
  struct Setup {
    Setup();
  } setup_;
  StandardWindows installed_;
  JUVDialog main_;
};

// Dispatches events until `form` is closed by the user, then destroys it.
void RunUntilClosed(plat::gui::Object& form);

}  // namespace juv
