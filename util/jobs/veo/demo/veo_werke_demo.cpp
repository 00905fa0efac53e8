// Shows the export window of works without GEMA registration, to look at
// it (scripts/screenshot.sh).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/demo_main_window.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/jobs/veo/werke_ohne_gema.h"

namespace {

namespace table = plat::table;

void Make(const std::string& folder, const std::string& name,
          std::vector<table::FieldDescriptor> fields, const std::string& index,
          const std::string& key) {
  const std::filesystem::path host = plat::os::HostPath(folder + name + ".DBF");
  std::filesystem::create_directories(host.parent_path());
  (void)table::WorkArea::Create(host, fields, table::TableEngine::kDbfNtx);
  table::OpenOptions options;
  options.path = host;
  options.mode = table::ShareMode::kExclusive;
  auto area = table::WorkArea::Open(options);
  if (!area.ok()) return;
  (void)(*area)->CreateIndex(
      {.file = plat::os::HostPath(folder + index + ".NTX"), .key_expression = key});
  (void)(*area)->Close();
}

}  // namespace

int main() {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/veo-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F");
  fs::create_directories(root / "C" / "Temp");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  const std::string daten = R"(F:\ALLGEM\DATEN\)";
  Make(daten, "SMAT01", {{"WERKNR", 'C', 7}, {"VERLAG", 'C', 3}, {"TITEL1", 'C', 50}}, "SMAT01K1",
       "WERKNR");
  Make(daten, "SMATGM", {{"WERKNR", 'C', 7}, {"GEMANR", 'C', 10}}, "SMATGMK1", "WERKNR+GEMANR");
  Make(R"(F:\CWR\DATEN\)", "CWRWRK", {{"CWR_WORKNO", 'C', 14}}, "CWRWRKK1", "CWR_WORKNO");
  Make(daten, "TARCE2", {{"KATALOGNR", 'C', 15}, {"TRACK_NR", 'C', 3}, {"WERKNR", 'C', 7}},
       "TARCE2K2", "WERKNR+KATALOGNR");

  PublicVars().Tonvera = "F:";
  GuiResponder responder;
  ResponderScope scope(responder);
  DemoMainWindow main;
  (void)JUV_USE("SMAT01", "SMAT01", {"SMAT01K1"}, "READONLY", daten);
  (void)JUV_USE("SMATGM", "SMATGM", {"SMATGMK1"}, "READONLY", daten);
  (void)JUV_USE("CWRWRK", "CWRWRK", {"CWRWRKK1"}, "READONLY", R"(F:\CWR\DATEN\)");
  (void)JUV_USE("TARCE2", "TARCE2", {"TARCE2K2"}, "READONLY", daten);
  Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog* form = MakeWerkeOhneGemaForm();
  RunUntilClosed(*form);
  fs::remove_all(root);
  return 0;
}
