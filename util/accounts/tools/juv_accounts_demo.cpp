// Shows the contact-persons window ("kontakte") or the document window
// ("dokumente") of one account on small demonstration tables in a temporary
// data root, opened from a calling account window as another program of the
// product family would open them, to look at them (scripts/screenshot.sh).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/standard_windows.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/events.h"
#include "platform/os/clock.h"
#include "platform/table/work_area.h"
#include "util/accounts/konto_ansprechpartner.h"
#include "util/accounts/konto_docs.h"

namespace {

using plat::Value;

void MakeTable(const std::filesystem::path& dbf, std::vector<plat::table::FieldDescriptor> fields,
               const std::vector<std::vector<Value>>& rows, const std::vector<std::string>& keys) {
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
  for (size_t k = 0; k < keys.size(); ++k) {
    plat::table::IndexCreateOptions index;
    index.file = dbf.parent_path() / (dbf.stem().string() + "K" + std::to_string(k + 1) + ".NTX");
    index.key_expression = keys[k];
    (void)(*area)->CreateIndex(index);
  }
  (void)(*area)->Close();
}

// The account window of the calling program, reduced to what the account
// windows ask of it.
class DemoCaller : public juv::KontoCallWindow {
 public:
  std::string CallerEditMode() const override { return "READ"; }
  void enable() override {}
  void disable() override {}
  void JUV_Enable() override {}
};

}  // namespace

int main(int argc, char** argv) {
  using namespace juv;
  const std::string_view which = argc > 1 ? argv[1] : "kontakte";
  char folder[] = "/tmp/juv_accounts_demo_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::filesystem::path root(folder);
  const std::filesystem::path data = root / "ALLGEM/DATEN";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(root / "ALLGEM/DOKS/SKUND");
  setenv("JUV_DRIVE_F", folder, 1);
  PublicVars().Tonvera = "F:";

  const plat::Date today = plat::os::Today();
  MakeTable(data / "SKUND.DBF",
            {{"KONTO", 'C', 7}, {"KURZ", 'C', 30}, {"APARTNER", 'M', 10}, {"AENDDAT", 'D', 8},
             {"PORT_ID", 'C', 10}, {"USER_ID", 'C', 3}},
            {{Value("1000001"), Value("Edition Nordlicht"),
              Value("<NAME01> Karin Meier </NAME01><FUNKTION01> Lizenzen </FUNKTION01>"
                    "<TELEFON01> +49 40 123456-10 </TELEFON01><EMAIL01> k.meier@nordlicht.de "
                    "</EMAIL01><NAME02> Jonas Kurz </NAME02><FUNKTION02> Buchhaltung </FUNKTION02>"
                    "<TELEFON02> +49 40 123456-22 </TELEFON02><EMAIL02> buchhaltung@nordlicht.de "
                    "</EMAIL02><NAME03> Eva Roth </NAME03><FUNKTION03> Geschäftsführung "
                    "</FUNKTION03><EMAIL03> e.roth@nordlicht.de </EMAIL03>"),
              Value(today), Value(""), Value("")}},
            {"KONTO"});
  MakeTable(data / "SKUDOK.DBF",
            {{"DOK_NR", 'C', 7}, {"KONTO", 'C', 7}, {"INFO_KURZ", 'C', 40}, {"INFO_MEMO", 'M', 10},
             {"EXTENSION", 'C', 4}, {"DATUM", 'D', 8}, {"USER_ID", 'C', 3}},
            {{Value("0000001"), Value("1000001"), Value("Verlagsvertrag 2024"),
              Value("Originaldatei:\r\nC:\\Dokumente\\Vertrag_Nordlicht.pdf"), Value("pdf"),
              Value(today), Value("AB ")},
             {Value("0000002"), Value("1000001"), Value("Abrechnung 2. Halbjahr"),
              Value("Originaldatei:\r\nC:\\Dokumente\\Abrechnung_H2.xlsx\r\n"
                    "Mit den Korrekturen vom Oktober."),
              Value("xlsx"), Value(today), Value("AB ")}},
            {"DOK_NR", "KONTO+DOK_NR"});
  MakeTable(data / "STEXTE.DBF", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
            {{Value("PMT"), Value("AB "), Value("Anna Berger"), Value("")}}, {"ART+KZ"});
  for (const char* name : {"0000001.pdf", "0000002.xlsx"}) {
    std::ofstream(root / "ALLGEM/DOKS/SKUND" / name) << "Demo";
  }

  plat::gui::EnsureApplication();
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  PublicVars().aLocalParameter.push_back({"FENSTERPLUS", Value(25)});
  oMainWindow().lCheckZugangsberechtigung = false;
  oMainWindow().User_ID = "AB ";
  SetTableRegistry({{"SKUND", 1, R"(F:\ALLGEM\DATEN\)"},
                    {"SKUDOK", 2, R"(F:\ALLGEM\DATEN\)"},
                    {"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}});
  InitWindowRegistry(kUtilitiesWindowRegistry);
  // The calling program's rows: its account window and the contact window.
  (void)RegisterWindow("WinSKUND", {{"SKUND ALIAS XKUND", "SHARED"},
                                    {"SKUDOK ALIAS XKUDOK", "SHARED"},
                                    {"STEXTE ALIAS STEXTE", "SHARED"}});
  (void)RegisterWindow(kContactWindowRow, {});
  (void)RegisterWindow(kDocumentWindowRow, {});

  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();

  if (!OEFFNEN("WinSKUND") || !LESEN("XKUND", 1, Value("1000001"))) return 1;
  DemoCaller caller;
  if (which == "dokumente") {
    KONTO_DOCS(&caller, "1000001", "XKUND", "XKUDOK", R"(F:\ALLGEM\DOKS\SKUND)");
  } else {
    KONTO_ANSPRECHPARTNER(&caller, "XKUND", {});
  }
  for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
}
