// Shows the AKM supplement window after a small run, to look at it
// (scripts/screenshot.sh).
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/demo_main_window.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/jobs/quistar_zivo/akm_import_window.h"

namespace {

namespace table = plat::table;

void Make(const std::string& name, std::vector<table::FieldDescriptor> fields,
          const std::string& index, const std::string& key,
          const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
  const std::string folder = R"(F:\ALLGEM\DATEN\)";
  const std::filesystem::path host = plat::os::HostPath(folder + name + ".DBF");
  (void)table::WorkArea::Create(host, fields, table::TableEngine::kDbfNtx);
  table::OpenOptions options;
  options.path = host;
  options.mode = table::ShareMode::kExclusive;
  auto area = table::WorkArea::Open(options);
  if (!area.ok()) return;
  (void)(*area)->CreateIndex(
      {.file = plat::os::HostPath(folder + index + ".NTX"), .key_expression = key});
  for (const auto& row : rows) {
    (void)(*area)->AppendBlank();
    for (const auto& [field, value] : row) (void)(*area)->Put(field, plat::Value(value));
  }
  (void)(*area)->Close();
}

// Answers the run's boxes without showing them: the picture shows the form.
class DemoResponder : public juv::GuiResponder {
 public:
  int Meldung(const juv::MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.back() == "Möchten Sie diese jetzt öffnen?") return 27;
    return 13;
  }
  void MsgBox(std::string_view, std::string_view) override {}
};

}  // namespace

int main() {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/akm-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F" / "ALLGEM" / "DATEN");
  fs::create_directories(root / "F" / "ARCHIVE" / "AKM_IMPORT");
  fs::create_directories(root / "C" / "Temp");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  Make("GIDATA",
       {{"AKM_ABRNR", 'C', 7},
        {"LFDNR", 'C', 5},
        {"A_TITEL", 'C', 60},
        {"A_KOMPO", 'C', 40},
        {"VWGES_AUSL", 'C', 3}},
       "GIDATAK1", "AKM_ABRNR+LFDNR",
       {{{"AKM_ABRNR", "0004711"}, {"LFDNR", "00001"}, {"A_KOMPO", "MOZART"}},
        {{"AKM_ABRNR", "0004711"}, {"LFDNR", "00002"}, {"A_TITEL", "DONAU"}}});
  std::vector<std::vector<std::pair<std::string, std::string>>> kinds;
  for (const char* k : {"1", "2", "3", "5", "9", "6"}) {
    kinds.push_back({{"ART", "PAR"}, {"KZ", std::string("SA") + k}});
  }
  Make("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 50}}, "STEXTEK1", "ART+KZ", kinds);
  {
    std::ofstream file(root / "F" / "ARCHIVE" / "AKM_IMPORT" / "0004711_Zivo.txt",
                       std::ios::binary);
    for (int i = 0; i < 2; ++i) {
      std::string r(228, ' ');
      r[0] = '9';
      r.replace(25, 14, "DONAUWALZER OP");
      r.replace(85, 23, "MOZART WOLFGANG AMADEUS");
      file << r << "\n";
    }
  }

  PublicVars().Tonvera = "F:";
  oMainWindow().JUV_Local_Temp = R"(C:\Temp\)";
  DemoResponder responder;
  ResponderScope scope(responder);
  DemoMainWindow main;
  (void)JUV_USE("GIDATA", "GIDATA", {"GIDATAK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)");
  (void)JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)");
  AKM_Abr_Import_JUVGetDialog* form = MakeAkmImportForm();
  form->run.esc_poll = [] { return false; };
  form->Datei_Massen_Import();
  RunUntilClosed(*form);
  fs::remove_all(root);
  return 0;
}
