// Shows the Excel export window on a small result table, to look at it
// (scripts/screenshot.sh).
#include <stdlib.h>

#include <filesystem>

#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/excel/excel_export_window.h"
#include "platform/gui/events.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

int main() {
  using namespace juv;
  namespace fs = std::filesystem;
  namespace table = plat::table;
  char pattern[] = "/tmp/excel-export-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "C" / "TEMP");
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
  oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
  const auto make = [&](const char* name, std::vector<table::FieldDescriptor> fields,
                        const char* key, const char* index, int records) {
    (void)table::WorkArea::Create(root / "C" / "TEMP" / name, fields, table::TableEngine::kDbfNtx);
    table::OpenOptions options;
    options.path = root / "C" / "TEMP" / name;
    options.mode = table::ShareMode::kExclusive;
    auto area = table::WorkArea::Open(options);
    for (int i = 0; i < records; ++i) (void)(*area)->AppendBlank();
    (void)(*area)->CreateIndex({.file = root / "C" / "TEMP" / index, .key_expression = key});
    (void)(*area)->Close();
  };
  make("SKUND.DBF",
       {{"KONTO", 'C', 7, 0}, {"NAME1", 'C', 30, 0}, {"NAME2", 'C', 30, 0}, {"STR", 'C', 30, 0},
        {"PLZ", 'C', 5, 0}, {"ORT", 'C', 30, 0}, {"UMSATZ", 'N', 12, 2}, {"INFO", 'M', 10, 0}},
       "KONTO", "SKUND1.NTX", 0);
  make("ERGEBNIS.DBF", {{"SKONTO", 'C', 7, 0}}, "SKONTO", "ERGEBNISK1.NTX", 1248);
  table::OpenOptions options;
  options.path = root / "C" / "TEMP" / "SKUND.DBF";
  options.alias = "SKUND";
  options.indexes = {root / "C" / "TEMP" / "SKUND1.NTX"};
  (void)table::CurrentTableContext().Use(options);

  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 7;
  PublicVars().DeskTopSize = {1024, 720};
  GuiResponder responder;
  ResponderScope scope(responder);
  InitWindowRegistry(kUtilitiesWindowRegistry);
  (void)RegisterWindow("MainWindow", {});
  (void)RegisterWindow(kExcelExportRow, {});
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  JUV_Excel_Export_JUVGetDialog* form = JUV_EXCELEXPORT("ERGEBNIS", "SKONTO", 1, "SKUND");
  if (form == nullptr) return 1;
  while (FindWindow(kExcelExportRow)->window != nullptr) {
    plat::gui::Dispatch(plat::gui::AppEvent());
  }
  fs::remove_all(root);
  return 0;
}
