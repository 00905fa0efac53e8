#pragma once
// Hands the framework's seams the standard windows while the program has a
// user: the window list of Ctrl+F4 becomes the choice list, and the GUI
// responder's one-value input box becomes the standard window. What was
// installed before comes back when the object goes.
//
// Thread safety: UI thread, for the life of the window layer.

#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/window_list.h"

namespace juv {

class StandardWindows {
 public:
  StandardWindows();
  ~StandardWindows();
  StandardWindows(const StandardWindows&) = delete;
  StandardWindows& operator=(const StandardWindows&) = delete;

 private:
  WindowChoiceFn window_choice_before_;
  CdInputWindow cd_input_before_;
};

}  // namespace juv
