// Shows one converter window with sample contents, to look at it
// (scripts/screenshot.sh): "export", "import", "kill236" or "ntx2cdx".
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "framework/access/table_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "util/convert/converter_window.h"
#include "util/convert/ntx_to_cdx_window.h"

int main(int argc, char** argv) {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/convert-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F" / "ALLGEM" / "DATEN");
  fs::create_directories(root / "C" / "Tonvera");
  fs::create_directories(root / "E" / "ALT");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  setenv("JUV_DRIVE_E", (root / "E").c_str(), 1);

  plat::gui::EnsureApplication();
  PublicVars().Tonvera = "F:";
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
  oMainWindow().lCharset_ANSI = true;
  SetTableRegistry({{"SKUND", 3, R"(F:\ALLGEM\DATEN\)"},
                    {"RKUND", 2, R"(F:\ALLGEM\DATEN\)"},
                    {"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"},
                    {"SMAT01", 2, R"(F:\ALLGEM\DATEN\)"}});
  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  const std::string_view which = argc > 1 ? argv[1] : "export";
  plat::gui::Dialog* window = nullptr;
  if (which == "ntx2cdx") {
    convert::JUV_NTX__to_CDX_JUVGetDialog* form = convert::NtxToCdxMake();
    form->cargo[0].value = std::string(R"(E:\ALT\Tonvera.ini)") + std::string(82, ' ');
    if (auto* input = dynamic_cast<QpGet*>(form->cargo[0].control)) input->SetData();
    form->JUV_Statics.front()->SetCaption(
        std::string(R"(E:\ALT\ALLGEM\DATEN\STEXTE.dbf - Keys: 1 - 3/4 - 5.678 Sätze)"));
    window = form;
  } else {
    const convert::ConverterVariant variant = which == "import" ? convert::ConverterVariant::kImport
                                              : which == "kill236"
                                                  ? convert::ConverterVariant::kMemoCleaner
                                                  : convert::ConverterVariant::kExport;
    convert::ConverterForm* form = convert::ConverterMake(variant);
    const convert::ConvertDisplay display = convert::DisplayOf(*form);
    display.Set(3, "3");
    display.Set(4, R"(f:\allgem\daten\stexte.dbf)");
    display.Set(5, "1.234");
    display.Set(6, "800");
    window = form;
  }
  bool closed = false;
  window->SetSlot(plat::gui::Slot::kClose,
                  [&closed](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                    closed = true;
                    return plat::Value();
                  });
  while (!closed) plat::gui::Dispatch(plat::gui::AppEvent());
  window->Destroy();
  fs::remove_all(root);
  return 0;
}
