// Shows one of the individual ranking's windows on a small tournament of
// eight players in a temporary data root, to look at it
// (scripts/screenshot.sh):
//
//   einzel_demo            the main window
//   einzel_demo ergebnis   the result entry of game 3, 4:2 so far
//   einzel_demo monitor    the monitor, game 3 being played
//
// The temporary root is removed when the window is closed.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/standard_windows.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/events.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/tabletools/ddf_reader.h"
#include "util/tournament/einzel_ergebnis.h"
#include "util/tournament/einzel_plan.h"
#include "util/tournament/einzel_tables.h"
#include "util/tournament/windows/einzel_ergebnis_window.h"
#include "util/tournament/windows/einzel_monitor_window.h"
#include "util/tournament/windows/einzel_window.h"

namespace {

namespace fs = std::filesystem;
using namespace juv;

void MakeTable(const fs::path& folder, const std::string& name) {
  dbcopy::DdfDescription d;
  if (!dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d)) std::exit(1);
  std::vector<plat::table::FieldDescriptor> fields;
  for (const dbcopy::DdfField& f : d.aFelder)
    fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
  const fs::path file = folder / (name + ".DBF");
  if (!plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok())
    std::exit(1);
  plat::table::OpenOptions options;
  options.path = file;
  options.mode = plat::table::ShareMode::kExclusive;
  auto area = plat::table::WorkArea::Open(options);
  if (!area.ok()) std::exit(1);
  for (const dbcopy::DdfKey& key : d.aKeys) {
    plat::table::IndexCreateOptions index;
    index.file = folder / (key.name + ".NTX");
    index.key_expression = key.expression;
    (void)(*area)->CreateIndex(index);
  }
  (void)(*area)->Close();
}

void Put(const char* alias, const std::vector<std::pair<const char*, plat::Value>>& values) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  (void)area->AppendBlank();
  for (const auto& [field, value] : values) (void)area->Put(field, value);
  (void)area->Commit();
  (void)area->Unlock();
}

void Open(const char* table, const char* alias, const std::vector<std::string>& keys,
          const char* mode) {
  if (!JUV_USE(table, alias, keys, mode, einzel::DataFolder())) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  const fs::path root = fs::temp_directory_path() / ("einzel_demo_" + std::to_string(getpid()));
  fs::create_directories(root / "F" / "Kicker2" / "Daten");
  fs::create_directories(root / "F" / "ALLGEM" / "INITS");
  fs::create_directories(root / "C" / "Temp");
  setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
  plat::gui::EnsureApplication();
  PublicVars().Tonvera = "F:";
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  plat::CurrentSettings().deleted_hidden = true;
  for (const char* table : {"ETGAME", "ETRANK", "EJETZT"})
    MakeTable(root / "F" / "Kicker2" / "Daten", table);
  // The refresh threads open their tables through the registry.
  SetTableRegistry({{"ETGAME", 1, R"(F:\Kicker2\Daten\)"},
                    {"ETRANK", 4, R"(F:\Kicker2\Daten\)"},
                    {"EJETZT", 1, R"(F:\Kicker2\Daten\)"}});
  // All settings at once: a new file is written without a message.
  einzel::EinzelSettings settings;
  einzel::LoadEinzelSettings(
      settings, {"cTurniername", "cGrafik_Pfad", "cGrafik_Filename", "cGrafik_Filenames",
                 "nIntervall_Anzeige", "nIntervall_Monitor"});
  Open("ETGAME", "ETGAME_S", einzel::kGameKeys, "SHARED");
  Open("ETRANK", "ETRANK_S", einzel::kPlayerKeys, "SHARED");
  Open("EJETZT", "EJETZT_S", einzel::kJetztKeys, "SHARED");
  Open("ETGAME", "ETGAME", einzel::kGameKeys, "READONLY");
  Open("ETRANK", "ETRANK", einzel::kPlayerKeys, "READONLY");
  Open("EJETZT", "EJETZT", einzel::kJetztKeys, "READONLY");
  for (const char* alias : {"ETRANK_1", "ETRANK_2", "ETRANK_3", "ETRANK_4"})
    Open("ETRANK", alias, einzel::kPlayerKeys, "READONLY");
  const char* names[8] = {"Anna", "Bernd", "Cem", "Dora", "Emil", "Frieda", "Gül", "Hans"};
  for (int i = 0; i < 8; ++i) {
    Put("ETRANK_S", {{"PLAY_ID", plat::Value(einzel::ThreeDigits(i + 1))},
                     {"NAME", plat::Value(std::string(names[i]))},
                     {"AKTIV_JN", plat::Value(std::string("J"))},
                     {"TTL_PROZ", plat::Value(80.0 - 7 * i)}});
  }
  // A started plan: ten games, the first two played.
  einzel::EinzelTurnier turnier({}, einzel::SeededRandom(2011));
  const auto add = [&turnier](int n) {
    for (int g = 0; g < n; ++g) (void)turnier.WriteNextGame(0);
  };
  add(10);
  const auto result = [&turnier](const std::string& id, int a, int b, bool save) {
    if (!einzel::Spiel_Sperren(id)) return;
    einzel::EinzelErgebnis entry;
    entry.Write_Actual_Game();
    for (int i = 0; i < a; ++i) (void)entry.Ergebnis_PlusMinus(1, +1);
    for (int i = 0; i < b; ++i) (void)entry.Ergebnis_PlusMinus(2, +1);
    if (save) {
      (void)entry.Ergebnis_Speichern([&turnier] { turnier.Team_Punkte_Berechnen(); });
      entry.ReleaseLocks();
    }
  };
  result("001", 5, 3, true);
  result("002", 2, 5, true);
  result("003", 4, 2, which != "ergebnis");
  if (which == "monitor") result("004", 1, 0, false);
  if (which != "ergebnis") {
    if (plat::table::WorkArea* game = plat::table::CurrentTableContext().Find("ETGAME_S"))
      (void)game->Unlock();
  }

  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  plat::gui::Dialog* form = nullptr;
  Kickerturnier_Einzel_JUV_GetDialog* turnier_form = nullptr;
  if (which == "monitor") {
    for (const char* alias : {"ETGAME_S", "ETRANK_S", "EJETZT_S", "ETGAME", "ETRANK", "EJETZT"})
      (void)plat::table::CurrentTableContext().Close(alias);
    for (const char* alias : {"ETRANK_1", "ETRANK_2", "ETRANK_3", "ETRANK_4"})
      (void)plat::table::CurrentTableContext().Close(alias);
    Open("ETGAME", "ETGAME", einzel::kGameKeys, "READONLY");
    Open("ETRANK", "ETRANK", einzel::kPlayerKeys, "READONLY");
    Open("EJETZT", "EJETZT", einzel::kJetztKeys, "READONLY");
    form = MakeKickerEinzelMonitorForm();
  } else {
    turnier_form = MakeKickerEinzelForm();
    form = turnier_form;
    if (which == "ergebnis") {
      (void)LESEN(einzel::kGamesWrite, 1, plat::Value(std::string("003")));
      form = MakeEinzelErgebnisForm(turnier_form);
    }
  }
  bool closed = false;
  form->SetSlot(plat::gui::Slot::kClose,
                [&closed](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                  closed = true;
                  return plat::Value();
                });
  while (!closed) plat::gui::Dispatch(plat::gui::AppEvent());
  (void)plat::table::CurrentTableContext().CloseAll();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
