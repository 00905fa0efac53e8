// Shows one table maintenance window with sample contents, to look at it
// (scripts/screenshot.sh): "dbcopy" (a description loaded), "reindex",
// "reindex-damaged" (a run that rebuilt a damaged index, its closing message)
// or "dbmanu" (a table open, its first record shown).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "framework/access/table_registry.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "platform/table/work_area.h"
#include "util/tabletools/dbcopy_window.h"
#include "util/tabletools/dbmanu_window.h"
#include "util/tabletools/reindex_window.h"

int main(int argc, char** argv) {
  using namespace juv;
  namespace fs = std::filesystem;
  // A throwaway data root (F:) and workstation drive (C:).
  char pattern[] = "/tmp/tabletools-demo-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "F" / "ALLGEM" / "DATEN");
  fs::create_directories(root / "C" / "CLDDF");
  fs::create_directories(root / "C" / "TEMP");
  fs::create_directories(root / "F" / "ALLGEM" / "INITS");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  std::ofstream(root / "C" / "CLDDF" / "SMAT01.DDF")
      << "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n"
         "#FELD1#WERKNR#C#7#0##\r\n#FELD2#TITEL#C#60#0##\r\n#FELD3#DAUER#N#6#2##\r\n"
         "#FELD4#ERFASST#D#8#0##\r\n#FELD5#NOTIZ#M#10#0##\r\n"
         "#KEY1#SMAT01K1#WERKNR#\r\n#KEY2#SMAT01K2#UPPER(TITEL)+WERKNR#\r\n";
  (void)plat::table::WorkArea::Create(
      root / "C" / "TEMP" / "QUELLE.DBF",
      {{"WERKNR", 'C', 7, 0}, {"TITEL", 'C', 40, 0}, {"DAUER", 'N', 6, 2}},
      plat::table::TableEngine::kDbfNtx);

  {
    const fs::path aufsta = root / "F" / "ALLGEM" / "DATEN" / "AUFSTA.DBF";
    (void)plat::table::WorkArea::Create(aufsta,
                                        {{"AUFNR", 'C', 8, 0},
                                         {"KUNDE", 'C', 30, 0},
                                         {"BETRAG", 'N', 12, 2},
                                         {"DATUM", 'D', 8, 0},
                                         {"ERLEDIGT", 'L', 1, 0},
                                         {"NOTIZ", 'M', 10, 0}},
                                        plat::table::TableEngine::kDbfNtx);
    plat::table::OpenOptions options;
    options.path = aufsta;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    if (area.ok()) {
      const char* kunden[] = {"Musikverlag Nordlicht", "Edition Sonnenweg", "Tonkunst Müller"};
      for (int i = 0; i < 3; ++i) {
        (void)(*area)->AppendBlank();
        (void)(*area)->Put(1, plat::Value("A00" + std::to_string(4711 + i)));
        (void)(*area)->Put(2, plat::Value(kunden[i]));
        (void)(*area)->Put(3, plat::Value(1234567.5 * (i + 1)));
        (void)(*area)->Put(6, plat::Value(plat::Value::Memo{"Lieferung\r\nper Post"}));
      }
      plat::table::IndexCreateOptions index;
      index.file = root / "F" / "ALLGEM" / "DATEN" / "AUFSTAK1.NTX";
      index.key_expression = "AUFNR";
      (void)(*area)->CreateIndex(index);
      index.file = root / "F" / "ALLGEM" / "DATEN" / "AUFSTAK2.NTX";
      index.key_expression = "UPPER(KUNDE)";
      (void)(*area)->CreateIndex(index);
      (void)(*area)->Close();
    }
  }

  plat::gui::EnsureApplication();
  PublicVars().Tonvera = "F:";
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  SetTableRegistry({{"SKUND", 3, R"(F:\ALLGEM\DATEN\)"},
                    {"RKUND", 2, R"(F:\ALLGEM\DATEN\)"},
                    {"SMAT01", 2, R"(F:\ALLGEM\DATEN\)"},
                    {"AUFSTA", 2, R"(F:\ALLGEM\DATEN\)"}});
  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  const std::string_view which = argc > 1 ? argv[1] : "dbcopy";
  plat::gui::Dialog* window = nullptr;
  if (which == "reindex") {
    window = reindex::U_REINDEX_Make();
  } else if (which == "reindex-damaged") {
    // A run over a table whose second index file is damaged: it is made anew
    // from the description, and the closing message says so.
    SetTableRegistry({{"AUFSTA", 2, R"(F:\ALLGEM\DATEN\)"}});
    std::ofstream(root / "C" / "CLDDF" / "AUFSTA.DDF")
        << "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n"
           "#FELD1#AUFNR#C#8#0##\r\n#FELD2#KUNDE#C#30#0##\r\n"
           "#KEY1#AUFSTAK1#AUFNR#\r\n#KEY2#AUFSTAK2#UPPER(KUNDE)#\r\n";
    std::ofstream(root / "F" / "ALLGEM" / "DATEN" / "AUFSTAK2.NTX", std::ios::trunc)
        << std::string(1024, '\x7f');
    reindex::U_REINDEX_JUVGetDialog* form = reindex::U_REINDEX_Make();
    form->JUV_PushButtons.front()->Activate();  // "Start"
    window = form;
  } else if (which == "dbmanu") {
    dbmanu::U_DBMANU_JUVGetDialog* form = dbmanu::U_DBMANU_Make();
    form->rows[0].value = std::string(R"(F:\ALLGEM\DATEN\AUFSTA.DBF)");
    if (auto* input = dynamic_cast<QpGet*>(form->rows[0].control)) input->SetData();
    form->JUV_PushButtons[10]->Activate();  // "Öffnen"
    window = form;
  } else {
    dbcopy::U_DBCOPY_JUVGetDialog* form = dbcopy::U_DBCOPY_Make();
    form->rows[0].value = std::string(R"(C:\CLDDF\SMAT01.DDF)");
    if (auto* input = dynamic_cast<QpGet*>(form->rows[0].control)) input->SetData();
    (void)dbcopy::Check_Input(*form, 1);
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
