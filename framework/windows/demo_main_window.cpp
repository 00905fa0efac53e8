#include "framework/windows/demo_main_window.h"

#include "framework/base/public_vars.h"
#include "platform/gui/events.h"

namespace juv {

DemoMainWindow::Setup::Setup() {
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
}

DemoMainWindow::DemoMainWindow()
    : main_(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690}) {
  main_.HostChildWindows();
  main_.SetTitle("Tonvera Utilities");
  main_.Create({.size_block = true, .main = true});
  main_.Show();
}

void RunUntilClosed(plat::gui::Object& form) {
  bool closed = false;
  form.SetSlot(plat::gui::Slot::kClose,
               [&closed](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                 closed = true;
                 return plat::Value();
               });
  while (!closed) plat::gui::Dispatch(plat::gui::AppEvent());
  form.Destroy();
}

}  // namespace juv
