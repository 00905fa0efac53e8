// Shows one global change window with sample conditions filled in, to look
// at it (scripts/screenshot.sh): "rbet1", "rbet2", "smat01" or "einart".
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/globalchange/global_change_window.h"
#include "util/globalchange/income_type_window.h"

namespace {

using plat::Value;
namespace table = plat::table;

// A table with its rows and one NTX order on `key`.
void Make(const std::string& folder, const std::string& name,
          std::vector<table::FieldDescriptor> fields, const std::vector<std::vector<Value>>& rows,
          const std::string& key) {
  const std::filesystem::path host = plat::os::HostPath(folder + name + ".DBF");
  (void)table::WorkArea::Create(host, fields, table::TableEngine::kDbfNtx);
  table::OpenOptions options;
  options.path = host;
  options.mode = table::ShareMode::kExclusive;
  plat::Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  if (!area.ok()) return;
  for (const auto& row : rows) {
    (void)(*area)->AppendBlank();
    for (size_t i = 0; i < row.size(); ++i) (void)(*area)->Put(static_cast<int>(i) + 1, row[i]);
  }
  table::IndexCreateOptions index;
  index.file = plat::os::HostPath(folder + name + "K1.NTX");
  index.key_expression = key;
  (void)(*area)->CreateIndex(index);
  (void)(*area)->Close();
}

void Type(juv::MaskRows& rows, int n, const std::string& text) {
  rows[n - 1].value = Value(text);
  if (auto* field = dynamic_cast<juv::QpGet*>(rows[n - 1].control)) field->SetData();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/globalchange-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F" / "ALLGEM" / "DATEN");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  const std::string daten = R"(F:\ALLGEM\DATEN\)";
  Make(daten, "RKUND", {{"KONTO", 'C', 7}, {"KURZ", 'C', 30}},
       {{"5000018", "Meier, Anna"}, {"5000020", "Musikverlag Lindgrün"}}, "KONTO");
  Make(daten, "STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}},
       {{"VL ", "ABC", "Musikverlag Lindgrün"}, {"EIN", "XT3", "Sonderausschüttung"}}, "ART+KZ");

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
  (void)JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", daten);
  (void)JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "READONLY", daten);

  const std::string_view which = argc > 1 ? argv[1] : "rbet1";
  plat::gui::Dialog* window = nullptr;
  if (which == "einart") {
    H_EinArt_JUVGetDialog* form = MakeEinArtForm();
    Type(form->cargo, 1, "XT3");
    Type(form->cargo, 2, "XT9");
    form->FeldShow(1, 1);
    window = form;
  } else {
    const GlobalChangeKind kind = which == "smat01"  ? GlobalChangeKind::kSmat01
                                  : which == "rbet2" ? GlobalChangeKind::kRbet2
                                                     : GlobalChangeKind::kRbet1;
    GlobalChangeForm* form = MakeGlobalChangeForm(kind);
    Type(form->cargo, 1, "5000018");
    Type(form->cargo, 4, "ABC");
    form->FeldShow(1, 4);
    window = form;
  }
  bool closed = false;
  window->SetSlot(plat::gui::Slot::kClose,
                  [&closed](const Value&, const Value&, plat::gui::Object*) {
                    closed = true;
                    return Value();
                  });
  while (!closed) plat::gui::Dispatch(plat::gui::AppEvent());
  window->Destroy();
  fs::remove_all(root);
  return 0;
}
