// Windows to look at: not tests, but the quick-start dialogs that
// scripts/screenshot.sh pictures for the documentation. Run one with
//   util_app_test --gtest_also_run_disabled_tests
//                 --gtest_filter=QuickStartPictures.DISABLED_Show
// and the environment variable JUV_SHOW set to "ssb_definition" (the layout
// dialog in its own-layout mode) or "ssb_konfiguration" (the button
// configuration dialog). The window stays until the program is ended.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"
#include "util/app/app_start.h"
#include "util/app/ssb_definition.h"
#include "util/app/ssb_konfiguration.h"
#include "util/app/window_registry_rows.h"

namespace juv {
namespace {

TEST(QuickStartPictures, DISABLED_Show) {
  const char* show = ::getenv("JUV_SHOW");
  ASSERT_NE(show, nullptr);
  const std::string what = show;
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 8;
  GuiResponder responder;
  ResponderScope scope(responder);
  FillUtilWindowRegistry();
  QuickStart() = {.aSSB_Defines = {{1008, "APPQUIT", "Programm beenden"},
                                   {1088, "Win_U_DBMANU", "Manuelle Dateibearbeitung"},
                                   {1087, "Win_U_DBCOPY", "Datei anlegen/kopieren"},
                                   {1054, "Kickerturnier", "Kickerturnier"},
                                   {1081, "Kickerturnier_Monitor", "Kickerturnier Monitor"},
                                   {1054, "KickerEinzel", "Kickerturnier (Einzel)"},
                                   {1081, "KickerEinzel_Monitor", "Kickerturnier (Einzel) Monitor"}},
                  .aSSB_Default = {{1088, 2}, {1087, 3}, {1008, 1}}};
  MainWindowConfig& config = oMainWindow();
  config.lSchnellStartDefault = false;
  config.lSchnellStartIndividuell = true;
  config.cSSB_Paramater[0] = "1088;2";
  config.cSSB_Paramater[1] = "1087;3";
  config.cSSB_Paramater[3] = "1054;4";
  config.cSSB_Paramater[4] = "1081;5";
  config.cSSB_Paramater[11] = "1100;1";

  const plat::gui::Size desktop = plat::gui::DesktopSize();
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, desktop);
  main.SetTitle("JUV Utilities");
  main.Create({.main = true});
  main.Show();
  for (;;) {
    if (what == "ssb_definition") JUV_SchnellstartButtons();
    if (what == "ssb_konfiguration") (void)JUV_SSB_Konfiguration(1088.0, 2.0);
  }
}

}  // namespace
}  // namespace juv
