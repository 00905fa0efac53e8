// Shows the transaction-data deletion window, to look at it
// (scripts/screenshot.sh). Nothing is opened and nothing is deleted.
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "util/jobs/standard/bewdat_window.h"

int main() {
  using namespace juv;
  plat::gui::EnsureApplication();
  PublicVars().Tonvera = "F:";
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  BREL_BEWDAT__Loeschen_Class* form = MakeBewdatForm();
  form->JUV_Statics.front()->SetCaption(std::string("SMAT01 - ZAP"));
  bool closed = false;
  form->SetSlot(plat::gui::Slot::kClose,
                [&closed](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                  closed = true;
                  return plat::Value();
                });
  while (!closed) plat::gui::Dispatch(plat::gui::AppEvent());
  form->Destroy();
  return 0;
}
