// Shows the sales-order archiving window over a few orders after one run,
// to look at it (scripts/screenshot.sh).
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/demo_main_window.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/sales/order_archive_window.h"
#include "util/tabletools/ddf_reader.h"

namespace {

namespace table = plat::table;
using plat::Value;

const char* const kTables[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0",
                               "XAUFT1", "XSTATE", "XORMER", "VAUFTF"};

std::vector<std::string> Make(const std::string& name, const std::string& folder) {
  juv::dbcopy::DdfDescription d;
  std::vector<std::string> keys;
  if (!juv::dbcopy::READ_DDF(JUV_DDF_FOLDER "\\" + name + ".DDF", d, false)) return keys;
  std::vector<table::FieldDescriptor> fields;
  for (const auto& f : d.aFelder) fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
  const std::filesystem::path host = plat::os::HostPath(folder + name + ".DBF");
  (void)table::WorkArea::Create(host, fields, table::TableEngine::kDbfNtx);
  table::OpenOptions options;
  options.path = host;
  options.mode = table::ShareMode::kExclusive;
  auto area = table::WorkArea::Open(options);
  if (!area.ok()) return keys;
  if (name == "VAUFT0" || name == "VAUFT1" || name == "VSTATE") {
    char auftrag[8];
    for (int i = 1; i <= 140; ++i) {
      std::snprintf(auftrag, sizeof auftrag, "%07d", 4000 + i);
      const int lines = name == "VAUFT0" ? 1 : 3;
      for (int p = 1; p <= lines; ++p) {
        (void)(*area)->AppendBlank();
        (void)(*area)->Put("AUFTRAG", Value(std::string(auftrag)));
        if (name == "VAUFT0") {
          (void)(*area)->Put("AUFTRDAT", Value(plat::Date::FromYmd(2025, 1, 2) + i));
          (void)(*area)->Put("BUCHDAT", Value(plat::Date::FromYmd(2025, 1, 3) + i));
        } else {
          (void)(*area)->Put("POSITION", Value("00" + std::to_string(p)));
        }
      }
    }
  }
  for (const auto& k : d.aKeys) {
    (void)(*area)->CreateIndex(
        {.file = plat::os::HostPath(folder + k.name + ".NTX"), .key_expression = k.expression});
    keys.push_back(k.name);
  }
  (void)(*area)->Close();
  return keys;
}

// Answers the run's two boxes: the picture shows the window after a run.
class DemoResponder : public juv::GuiResponder {
 public:
  int Meldung(const juv::MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.front() == "Archivierung starten?") return 10;
    return 13;
  }
};

}  // namespace

int main() {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/archive-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F" / "ABTVERT" / "DATEN");
  fs::create_directories(root / "F" / "ALLGEM" / "DATEN");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  plat::CurrentSettings().date_format = "dd.mm.yyyy";
  plat::CurrentSettings().century = true;

  PublicVars().Tonvera = "F:";
  DemoResponder responder;
  ResponderScope scope(responder);
  DemoMainWindow main;
  for (const char* name : kTables) {
    const std::vector<std::string> keys = Make(name, R"(F:\ABTVERT\DATEN\)");
    (void)JUV_USE(name, name, keys, std::string(name) == "VAUFTF" ? "READONLY" : "EXCLUSIVE",
                  R"(F:\ABTVERT\DATEN\)");
  }
  (void)JUV_USE("STEXTE", "STEXTE_S", Make("STEXTE", R"(F:\ALLGEM\DATEN\)"), "SHARED",
                R"(F:\ALLGEM\DATEN\)");
  Auftragsarchivierung_JUVGetDialog* form = MakeArchivForm();
  FormatCheck();
  auto* field = dynamic_cast<QpGet*>(form->cargo.front().control);
  form->cargo.front().value = Value(std::string("0004025"));
  if (field != nullptr) field->SetData();
  if (!form->Start_Archivierung()) fprintf(stderr, "the run did not start\n");
  form->cargo.front().value = Value(std::string("0004070"));
  if (field != nullptr) field->SetData();
  form->FeldShow(1, 1);
  RunUntilClosed(*form);
  (void)plat::table::CurrentTableContext().CloseAll();
  fs::remove_all(root);
  return 0;
}
