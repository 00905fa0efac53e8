// Shows the SQL export window in the middle of a run, to look at it
// (scripts/screenshot.sh docs/screens/sql_export.png build/util/sqlexport/sql_export_demo).
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/access/table_registry.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "util/sqlexport/sql_export_window.h"

int main() {
  using namespace juv;
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/sqlexport-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  plat::gui::EnsureApplication();
  PublicVars().Tonvera = "F:";
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  std::vector<TableRegistryRow> rows;
  for (const char* name : {"SKUND", "RKUND", "SMAT01", "RBET", "STEXTE", "VAUFT0", "VARTIK"}) {
    rows.push_back({name, 1, R"(F:\ALLGEM\DATEN\)"});
  }
  SetTableRegistry(rows);
  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  sqlexport::U_DBF_To_SQL_JUVGetDialog* form = sqlexport::U_DBF_To_SQL_Make(true);
  form->rows[0].value = std::string("juvtest                       ");
  if (auto* input = dynamic_cast<QpGet*>(form->rows[0].control)) input->SetData();
  // As the run shows the fourth table.
  form->run.nAktuell_Index = 4;
  form->run.cAktuell_Datei = "RBET";
  sqlexport::ShowStatics(*form, "DATEI");
  form->JUV_Statics[4]->SetCaption(std::string("12.480"));
  form->JUV_Statics[5]->SetCaption(std::string("7.000"));
  form->Show();
  bool closed = false;
  form->SetSlot(plat::gui::Slot::kClose,
                [&closed](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                  closed = true;
                  return plat::Value();
                });
  while (!closed) plat::gui::Dispatch(plat::gui::AppEvent());
  form->Destroy();
  fs::remove_all(root);
  return 0;
}
