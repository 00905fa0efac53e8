#pragma once
// The team league's windows offscreen in a sandbox root: the tables and
// their registry rows, the settings file (fast refresh), our own pictures in
// the picture folder, a main window with one menu entry, and the windows
// opened as the program's window functions open them (registry row, its
// tables, the close box through the common close).

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/win_close.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/object.h"
#include "util/tournament/kicker_test_fixture.h"
#include "util/tournament/spielplan.h"

namespace juv::kicker {

class KickerWindowTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("STEXTE");
    std::vector<TableRegistryRow> rows;
    for (const char* name : {"KTEAMS", "KSPIEL", "KJETZT", "STEXTE"}) {
      rows.push_back({name, static_cast<int>(Keys(name).size()), R"(F:\ALLGEM\DATEN\)"});
    }
    SetTableRegistry(rows);
    InitWindowRegistry(kUtilitiesWindowRegistry);
    ASSERT_TRUE(RegisterWindow("Kickerturnier", {{"KTEAMS ALIAS KTEAMS_S", "SHARED"},
                                                 {"KSPIEL ALIAS KSPIEL_S", "SHARED"},
                                                 {"KJETZT ALIAS KJETZT_S", "SHARED"},
                                                 {"KTEAMS ALIAS KTEAMS", "READONLY"},
                                                 {"KSPIEL ALIAS KSPIEL", "READONLY"},
                                                 {"STEXTE ALIAS STEXTE", "READONLY"}})
                    .ok());
    ASSERT_TRUE(RegisterWindow("Kickerturnier_Monitor", {{"KTEAMS ALIAS KTEAMS", "READONLY"},
                                                         {"KSPIEL ALIAS KSPIEL", "READONLY"},
                                                         {"KJETZT ALIAS KJETZT", "READONLY"}})
                    .ok());
    ASSERT_TRUE(RegisterWindow("Kickerturnier_Ergebniseintrag", {}).ok());
    WriteSettings(1);  // the shortest refresh a settings file may ask for
    const std::filesystem::path pictures = root_ / "F" / "ALLGEM" / "GRAFIK";
    std::filesystem::create_directories(pictures);
    for (const char* name : {"kicker2011.gif", "kicker2011_faces1.jpg"}) {
      std::filesystem::copy_file(
          std::filesystem::path(JUV_SOURCE_DIR) / "resources" / "kicker" / name, pictures / name);
    }
    aoMainMenu() = {&menu_item_};
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                        plat::gui::Size{900, 700});
    main_->Create({.size_block = true, .main = true});
  }

  void TearDown() override {
    for (const char* name :
         {"Kickerturnier_Ergebniseintrag", "Kickerturnier_Monitor", "Kickerturnier"}) {
      if (const int row = Row(name); row > 0) (void)JUV_WIN_CLOSE(row, name, true);
    }
    main_->Destroy();
    main_.reset();
    aoMainMenu().clear();
    KickerTest::TearDown();
  }

  // The settings file of both windows, refreshing every `interval` seconds.
  void WriteSettings(double interval) {
    const std::filesystem::path inits = root_ / "F" / "ALLGEM" / "INITS";
    std::filesystem::create_directories(inits);
    std::ofstream out(inits / "Kickerturnier.QPI", std::ios::binary | std::ios::trunc);
    out << "cTurniername=Pokal 2026\r\n"
        << "cGrafik_Pfad=%TONVERA%\\Allgem\\Grafik\\\r\n"
        << "cGrafik_Filename=kicker2011_faces1.jpg\r\n"
        << "cGrafik_Filenames=kicker2011.gif;kicker2011_faces1.jpg;\r\n"
        << "nIntervall_Anzeige=" << interval << "\r\n"
        << "nIntervall_Monitor=" << interval << "\r\n";
  }

  // `teams` teams and their plan, the tables closed again.
  void Plan(int teams) {
    OpenTables();
    Teams(teams);
    responder_.AnswerKey(kKeyReturn);  // "Der Spielplan wurde erfolgreich ..."
    Spielplan_Berechnen({});
    ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  }

  // The registry row (from 1) of the open window `name`; 0 when none.
  static int Row(const std::string& name) {
    const std::optional<WindowRow> row = FindWindow(name);
    if (!row || row->window == nullptr) return 0;
    for (const OpenWindow& open : OpenRegisteredWindows()) {
      if (static_cast<const void*>(static_cast<plat::gui::Dialog*>(open.window)) == row->window) {
        return open.row;
      }
    }
    return 0;
  }

  // Opens a window as the program's window functions do: the row's tables,
  // the window noted in its row, its close box through the common close.
  template <typename Form>
  Form* OpenRegistered(const std::string& name, const std::function<Form*()>& make) {
    if (!OEFFNEN(name)) return nullptr;
    Form* form = make();
    if (form == nullptr) {
      JUV_CLOSE(name);
      return nullptr;
    }
    (void)SetWindowObject(name, static_cast<const void*>(static_cast<plat::gui::Dialog*>(form)));
    const int row = Row(name);
    form->SetSlot(plat::gui::Slot::kClose,
                  [row, name](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                    (void)JUV_WIN_CLOSE(row, name);
                    return plat::Value();
                  });
    return form;
  }

  // Dispatches events until `done`.
  static void RunUntil(const std::function<bool()>& done) {
    plat::gui::WaitKeepingEventsFlowing(done);
  }
  static void Press(plat::gui::Object* button) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, button);
  }
  // The close box of the window open under `name`, until it has gone.
  static void CloseBox(const std::string& name) {
    const std::optional<WindowRow> row = FindWindow(name);
    ASSERT_TRUE(row && row->window != nullptr) << name;
    auto* dialog = static_cast<plat::gui::Dialog*>(const_cast<void*>(row->window));
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, dialog);
    RunUntil([&name] { return Row(name) == 0; });
  }

  // True when a work area of its own could lock record `recno` of `table`
  // (another workstation's view of the lock).
  bool FreeElsewhere(const std::string& table, plat::table::RecNo recno) {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / (table + ".DBF");
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    if (!area.ok()) return false;
    plat::Result<bool> locked = (*area)->LockRecord(recno);
    return locked.ok() && *locked;
  }

  WindowRegistryScope windows_;
  TableRegistryScope tables_;
  std::unique_ptr<JUVDialog> main_;
  plat::gui::DrawingArea menu_item_{nullptr, nullptr, {}, {}};
};

}  // namespace juv::kicker
