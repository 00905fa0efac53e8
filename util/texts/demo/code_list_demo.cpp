// Shows the standard-text editor ("stexte") or the standard-memo editor
// ("smemo") on a small sample table in a temporary data root, with a kind and
// a code shown, to look at it (scripts/screenshot.sh).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/standard_windows.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/events.h"
#include "platform/table/work_area.h"
#include "util/texts/code_list_dialog.h"

namespace {

using plat::Value;

void MakeTable(const std::filesystem::path& dbf, std::vector<plat::table::FieldDescriptor> fields,
               const std::vector<std::vector<Value>>& rows) {
  (void)plat::table::WorkArea::Create(dbf, fields, plat::table::TableEngine::kDbfNtx);
  plat::table::OpenOptions options;
  options.path = dbf;
  options.mode = plat::table::ShareMode::kExclusive;
  auto area = plat::table::WorkArea::Open(options);
  if (!area.ok()) return;
  for (const auto& row : rows) {
    (void)(*area)->AppendBlank();
    for (size_t i = 0; i < row.size(); ++i) (void)(*area)->Put(static_cast<int>(i) + 1, row[i]);
  }
  plat::table::IndexCreateOptions index;
  index.file = dbf.parent_path() / (dbf.stem().string() + "K1.NTX");
  index.key_expression = "ART+KZ";
  (void)(*area)->CreateIndex(index);
  (void)(*area)->Close();
}

std::vector<Value> Row(const char* art, const char* kz, const char* bez, const char* second) {
  return {Value(art), Value(kz), Value(bez), Value(second)};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace juv;
  const std::string_view which = argc > 1 ? argv[1] : "stexte";
  char folder[] = "/tmp/juv_code_list_demo_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::filesystem::path data = std::filesystem::path(folder) / "ALLGEM/DATEN";
  std::filesystem::create_directories(data);
  setenv("JUV_DRIVE_F", folder, 1);
  PublicVars().Tonvera = "F:";
  MakeTable(data / "STEXTE.DBF", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
            {Row("000", "MWS", "Mehrwertsteuer", ""), Row("MWS", "V19", "19,00", "voller Satz"),
             Row("000", "VL ", "Verlage", ""), Row("VL ", "A01", "Tonvera Musikverlag", "1000001"),
             Row("VL ", "B02", "Edition Nordlicht", "1000002")});
  MakeTable(data / "SMEMO.DBF", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 30}, {"BEZMEMO", 'M', 10}},
            {Row("000", "000", "Memo-Arten", ""), Row("000", "MTT", "Mailtexte Abrechnung", ""),
             Row("MTT", "B_D", "Betreff deutsch", "Ihre Abrechnung {PERIODE}"),
             Row("MTT", "T_D", "Text deutsch",
                 "Sehr geehrte Damen und Herren,\r\n\r\nanbei erhalten Sie Ihre Abrechnung.\r\n\r\n"
                 "Mit freundlichen Grüßen")});

  plat::gui::EnsureApplication();
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  // Installations give their windows this much more height for the title bar.
  PublicVars().aLocalParameter.push_back({"FENSTERPLUS", Value(25)});
  oMainWindow().lCheckZugangsberechtigung = false;
  SetTableRegistry({{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}, {"SMEMO", 1, R"(F:\ALLGEM\DATEN\)"}});
  InitWindowRegistry(kUtilitiesWindowRegistry);
  (void)RegisterWindow("Win_STEXTE",
                       {{"STEXTE ALIAS STEXTE_S", "SHARED"}, {"STEXTE ALIAS STEXTE", "READONLY"}});
  (void)RegisterWindow("Win_SMEMO",
                       {{"SMEMO ALIAS SMEMO_S", "SHARED"}, {"SMEMO ALIAS SMEMO", "READONLY"}});

  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();

  const bool memo = which == "smemo";
  CodeListDialog* form = OpenCodeListEditor(memo ? SmemoProfile() : StexteProfile());
  if (form == nullptr) return 1;
  const auto type = [form](int row, const char* text) {
    form->cargo.at(static_cast<size_t>(row - 1)).value = Value(text);
    if (auto* field = dynamic_cast<QpGet*>(form->cargo.at(static_cast<size_t>(row - 1)).control)) {
      field->SetData();
    }
    (void)form->Check_Input(row);
  };
  type(1, memo ? "MTT" : "VL ");
  if (memo) type(3, "T_D");
  for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
}
