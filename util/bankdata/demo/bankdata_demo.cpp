// Shows one import window after a small run, to look at it
// (scripts/screenshot.sh): "blz" or "plz".
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "framework/access/table_open.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/demo_main_window.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/bankdata/import_form.h"

namespace {

namespace table = plat::table;

void Make(const std::string& name, std::vector<table::FieldDescriptor> fields,
          const std::vector<std::pair<std::string, std::string>>& keys) {
  const std::string folder = R"(F:\ALLGEM\DATEN\)";
  const std::filesystem::path host = plat::os::HostPath(folder + name + ".DBF");
  (void)table::WorkArea::Create(host, fields, table::TableEngine::kDbfNtx);
  table::OpenOptions options;
  options.path = host;
  options.mode = table::ShareMode::kExclusive;
  auto area = table::WorkArea::Open(options);
  if (!area.ok()) return;
  for (const auto& [file, key] : keys) {
    (void)(*area)->CreateIndex(
        {.file = plat::os::HostPath(folder + file + ".NTX"), .key_expression = key});
  }
  (void)(*area)->Close();
}

// Answers the run's two boxes and nothing else: the picture shows the form.
class DemoResponder : public juv::GuiResponder {
 public:
  int Meldung(const juv::MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.front() == "Import starten?") return 10;
    return 13;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/bankdata-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F" / "ALLGEM" / "DATEN");
  fs::create_directories(root / "C" / "A-NEU");
  fs::create_directories(root / "C" / "Temp");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  const bool blz = !(argc > 1 && std::string_view(argv[1]) == "plz");
  Make("SBLZ", {{"BLZ", 'C', 8}, {"LFDNR", 'C', 3}, {"BANKBEZ", 'C', 27}, {"SWIFT_BIC", 'C', 11}},
       {{"SBLZK1", "BLZ+LFDNR"}, {"SBLZK2", "UPPER(BANKBEZ)"}});
  Make("SPLZ", {{"PLZ", 'C', 5}, {"ORT", 'C', 40}}, {{"SPLZK1", "PLZ"}, {"SPLZK2", "UPPER(ORT)"}});
  {
    std::ofstream list(root / "C" / "A-NEU" / "plz_import.txt", std::ios::binary);
    list << "osm_id,ort,plz,bundesland\n2,K\xc3\xb6ln,50667,Nordrhein-Westfalen\n"
            "3,Bergheim,50126,Nordrhein-Westfalen\n4,Berg,50126,Nordrhein-Westfalen\n";
    std::ofstream codes(root / "C" / "A-NEU" / "blz.txt", std::ios::binary);
    std::string r(168, ' ');
    r.replace(0, 8, "37010050");
    r.replace(107, 17, "BEISPIELBANK K\xf6LN");
    r.replace(139, 11, "BSPLDEK1XXX");
    r[158] = 'U';
    codes << r << "\r\n";
  }

  PublicVars().Tonvera = "F:";
  DemoResponder responder;
  ResponderScope scope(responder);
  DemoMainWindow main;
  const ImportFormDesign& design = blz ? BlzImportDesign() : PlzImportDesign();
  (void)JUV_USE(design.alias, design.alias,
                {std::string(design.alias) + "K1", std::string(design.alias) + "K2"}, "EXCLUSIVE",
                R"(F:\ALLGEM\DATEN\)");
  Import_JUVGetDialog* form = MakeImportForm(design);
  if (blz) {
    form->cargo.front().value = plat::Value(std::string(R"(C:\A-NEU\blz.txt)"));
    if (auto* field = dynamic_cast<QpGet*>(form->cargo.front().control)) field->SetData();
  }
  const ImportEnd end = form->Start_Import();
  if (end != ImportEnd::kDone) fprintf(stderr, "run ended %d\n", static_cast<int>(end));
  RunUntilClosed(*form);
  fs::remove_all(root);
  return 0;
}
