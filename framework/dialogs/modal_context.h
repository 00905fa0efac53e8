#pragma once
// The own tables and settings of a window that runs its own event loop on
// the UI thread while its caller waits (the message box, input boxes): a
// fresh set of work areas and the settings every thread of the system starts
// with, so that the caller's tables, selection and settings come back
// untouched however the window ends.
//
// Thread safety: belongs to the thread that made it.

#include "framework/base/thread_setup.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/events.h"
#include "platform/gui/object.h"
#include "platform/table/table_context.h"

namespace juv {

class ModalWindowContext {
 public:
  ModalWindowContext() : saved_(plat::CurrentSettings()) { ApplyThreadSetup(); }
  ~ModalWindowContext() { plat::CurrentSettings() = saved_; }
  ModalWindowContext(const ModalWindowContext&) = delete;
  ModalWindowContext& operator=(const ModalWindowContext&) = delete;

 private:
  plat::ThreadSettings saved_;
  plat::table::ContextScope tables_;
};

// Gives the focus back to the control that had it when a box opened, once
// the box is gone, so that typing goes on where it stopped.
class FocusReturn {
 public:
  FocusReturn() : control_(plat::gui::AppFocus()) {}
  ~FocusReturn() {
    if (control_ != nullptr && plat::gui::ObjectAlive(control_) && control_->created()) {
      (void)plat::gui::SetAppFocus(control_);
    }
  }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  plat::gui::Object* control_;
};

}  // namespace juv
