// Shows the pre-print dialog on three sample forms with the programs' report
// engine, to look at it (scripts/screenshot.sh). The forms and the printer
// settings live in a temporary folder that serves as drive C:.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/print/pre_druck.h"
#include "framework/print/standard_engine.h"
#include "platform/gui/events.h"

int main() {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/pre_druck_demo_XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  ::setenv("JUV_DRIVE_C", root.c_str(), 1);
  const fs::path forms = root / "Tonvera/Formulare";
  fs::create_directories(forms);
  fs::create_directories(root / "Tonvera/Drucker");
  for (const char* name : {"Kennzeichen_Liste.lst", "Kennzeichen_Kurz.lst", "Laender.lst"}) {
    fs::copy_file(fs::path(JUV_SOURCE_DIR) / "resources/reports/Kennzeichen_Liste.lst",
                  forms / name);
  }
  std::ofstream(root / "Tonvera/Drucker/Kennzeichen_Liste.PRN")
      << R"({"printer": "Laserdrucker_Vertrieb", "page_setup": "A4"})";

  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
  GuiResponder responder;
  ResponderScope scope(responder);
  InstallStandardReportEngine();
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();

  PreDruckArgs args;
  args.cFrmPfad = R"(C:\Tonvera\Formulare)";
  args.cFrmMaske = "Kennzeichen_*.lst";
  args.cPrinterPfad = R"(C:\Tonvera\Drucker\)";
  args.bLL_Block = [](int) {};
  args.cArt = "VL ";
  args.cTitel = "Kennzeichen";
  args.cAktivFrm = "Kennzeichen_Liste.lst";
  args.lTestDruckButton = true;
  args.lPreviewVorschlag = true;
  args.lBriefkopf_Druck = false;
  args.nKopieAnzahl = 0;
  (void)JUV_PRE_DRUCK(args);
  fs::remove_all(root);
  return 0;
}
