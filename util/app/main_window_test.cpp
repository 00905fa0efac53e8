#include "util/app/main_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/access/winapi.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/free_windows.h"
#include "platform/gui/events.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/menu.h"
#include "platform/gui/runtime.h"
#include "util/app/auto_start.h"
#include "util/app/main_menu.h"
#include "util/app/start_test_fixture.h"
#include "util/app/window_registry_rows.h"
#include "util/app/workstation_home.h"
#include "util/tabletools/dbmanu_window.h"

namespace juv {
namespace {

namespace gui = plat::gui;

// The real window layer, whose event loop gets one close request for the
// main window: the close box ends the program.
class ClosingLayer : public GuiLayer {
 public:
  void RunEventLoop() override {
    title = window()->title();
    menus = AppMenu() != nullptr ? AppMenu()->menus().size() : 0;
    start_picture_gone = window()->oProgStart_Static == nullptr;
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, window());
    GuiLayer::RunEventLoop();
  }
  std::string title;
  size_t menus = 0;
  bool start_picture_gone = false;
};

class MainWindowTest : public StartTest {};

TEST_F(MainWindowTest, StartsWithTitleAndMenuAndEndsByTheCloseBox) {
  WriteWorkingConfiguration();
  aoMainMenu().clear();
  int status = -1;
  {
    ClosingLayer layer;
    status = StartJuvUtil(
        std::nullopt, {.window = &layer, .responder = &responder_, .install_error_handler = false});
    EXPECT_EQ(layer.title, "[JUV_UTIL] - DEMO VERLAG - LOCAX [OEM] Utilities 25.09.08 / Qt 6");
    EXPECT_EQ(layer.menus, 12u);  // no tournament tables, no help file
    EXPECT_TRUE(layer.start_picture_gone);
  }
  EXPECT_EQ(status, 0);
  aoMainMenu().clear();
}

// The status line, the busy light and its hint as a user sees them while a
// table opens: the light at the right edge of the maximised window, the
// two texts apart.
class StatusLayer : public GuiLayer {
 public:
  void RunEventLoop() override {
    Main_JUVDialog* main = window();
    const auto look = [&](const std::string& when) {
      main->MeldeZeile->SetCaption(std::string(">F:\\ALLGEM\\DATEN\\STEXTE.DBF< Modus: SHARED"));
      main->Ampel("ROT", "Programm wird geladen und initialisiert...");
      for (int i = 0; i < 20; ++i) gui::Dispatch(gui::AppEvent(1));
      const plat::gui::Size area = main->ClientSize();
      const plat::gui::Object* light = main->oStatic_Ampel;
      if (light->position().x + light->size().width > area.width ||
          light->position().x + light->size().width < area.width - SizeBlock(30)) {
        problems.push_back(when + ": busy light at " + std::to_string(light->position().x) +
                           " in a drawing area " + std::to_string(area.width) + " wide");
      }
      for (std::string& found : plat::gui::LayoutProblems(*main)) {
        problems.push_back(when + ": " + found);
      }
      main->Ampel("GRÜN");
      main->MeldeZeile->SetCaption(std::string());
    };
    look("maximised");
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, main);
    GuiLayer::RunEventLoop();
  }
  std::vector<std::string> problems;
};

TEST_F(MainWindowTest, BusyLightAndStatusTextsStayApartAtTheBottom) {
  WriteWorkingConfiguration();
  aoMainMenu().clear();
  StatusLayer layer;
  EXPECT_EQ(StartJuvUtil(std::nullopt,
                         {.window = &layer, .responder = &responder_, .install_error_handler = false}),
            0);
  EXPECT_TRUE(layer.problems.empty()) << ::testing::PrintToString(layer.problems);
  aoMainMenu().clear();
}

// The table editor shows its table in the main window's title; when it
// closes, the title the start gave comes back.
class EditorTitleLayer : public GuiLayer {
 public:
  void RunEventLoop() override {
    (void)RunMenuAction({"Win_U_DBMANU", std::nullopt});
    const std::optional<WindowRow> row = FindWindow("Win_U_DBMANU");
    auto* form = row ? dynamic_cast<dbmanu::U_DBMANU_JUVGetDialog*>(static_cast<gui::Dialog*>(
                           const_cast<void*>(row->window)))
                     : nullptr;
    if (form != nullptr) {
      dbmanu::SetMainTitle(form->state, "RPSEUD (NTX)");
      while_open = window()->title();
      gui::PostAppEvent(gui::kEventClose, {}, {}, form);
      for (int i = 0; i < 50 && FindWindow("Win_U_DBMANU")->window != nullptr; ++i) {
        gui::Dispatch(gui::AppEvent(1));
      }
      after_close = window()->title();
    }
    gui::PostAppEvent(gui::kEventClose, {}, {}, window());
    GuiLayer::RunEventLoop();
  }
  std::string while_open;
  std::string after_close;
};

TEST_F(MainWindowTest, TitleComesBackWhenTheTableEditorCloses) {
  WriteWorkingConfiguration();
  aoMainMenu().clear();
  EditorTitleLayer layer;
  EXPECT_EQ(StartJuvUtil(std::nullopt,
                         {.window = &layer, .responder = &responder_, .install_error_handler = false}),
            0);
  EXPECT_EQ(layer.while_open, "RPSEUD (NTX)");
  EXPECT_EQ(layer.after_close, "[JUV_UTIL] - DEMO VERLAG - LOCAX [OEM] Utilities 25.09.08 / Qt 6");
  aoMainMenu().clear();
}

// A form that notes its last hook before its tables close.
class NotingForm : public JUVDialog {
 public:
  NotingForm(plat::gui::Object* parent, std::string name, std::vector<std::string>& closed)
      : JUVDialog(parent, nullptr, plat::gui::Point{10, 10}, plat::gui::Size{200, 100}),
        name_(std::move(name)),
        closed_(closed) {}
  void before_JUV_Close() override { closed_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& closed_;
};

TEST_F(MainWindowTest, TheHelpMenusNotepadItemOpensANotepad) {
  aoMainMenu().clear();
  GuiLayer layer;
  layer.Construct("JUV/JUV_UTIL");
  layer.Create();
  layer.BuildMenu();
  ASSERT_TRUE(plat::gui::SetClipboardText("Notiz"));
  EXPECT_TRUE(RunMenuAction({"JUV_Dummy_MemoEdit", std::nullopt}));
  const std::vector<plat::gui::Dialog*> open = OpenFreeWindows();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->title(), " Text-Fenster für Notizen/Zwischenablage");
  CloseFreeWindows();
  aoMainMenu().clear();
}

TEST_F(MainWindowTest, ProgramEndClosesTheLaterRowFirst) {
  FillUtilWindowRegistry();
  GuiLayer layer;
  layer.Construct("JUV/JUV_UTIL");
  layer.Create();
  std::vector<std::string> closed;
  std::vector<std::unique_ptr<JUVDialog>> forms;
  for (const char* name : {"Win_STEXTE", "Win_SMEMO"}) {
    auto form = std::make_unique<NotingForm>(layer.window()->drawing_area(), name, closed);
    form->Create();
    ASSERT_TRUE(SetWindowObject(name, static_cast<plat::gui::Dialog*>(form.get())));
    forms.push_back(std::move(form));
  }
  layer.CloseWindows();
  EXPECT_EQ(closed, (std::vector<std::string>{"Win_SMEMO", "Win_STEXTE"}));
  EXPECT_EQ(FindWindow("Win_STEXTE")->window, nullptr);
  EXPECT_EQ(FindWindow("Win_SMEMO")->window, nullptr);
  EXPECT_FALSE(forms[0]->created());
  EXPECT_FALSE(forms[1]->created());
}

TEST_F(MainWindowTest, WindowFunctionsReachTheProgramsOwnWindows) {
  FillUtilWindowRegistry();
  WindowHandle main_handle = 0;
  {
    GuiLayer layer;
    layer.Construct("JUV/JUV_UTIL");
    layer.Create();
    layer.SetTitle("Utilities");
    JUVDialog form(layer.window()->drawing_area(), nullptr, plat::gui::Point{10, 10},
                   plat::gui::Size{200, 100});
    form.Create();
    form.SetTitle("Standardtexte");
    ASSERT_TRUE(SetWindowObject("Win_STEXTE", static_cast<plat::gui::Dialog*>(&form)));

    main_handle = FINDWINDOWA(std::nullopt, "Utilities");
    EXPECT_EQ(main_handle,
              reinterpret_cast<WindowHandle>(static_cast<plat::gui::Dialog*>(layer.window())));
    const WindowHandle form_handle = FINDWINDOWA(std::nullopt, "Standardtexte");
    EXPECT_EQ(form_handle, reinterpret_cast<WindowHandle>(static_cast<plat::gui::Dialog*>(&form)));
    EXPECT_EQ(FINDWINDOWA(std::nullopt, "Fremdes Programm"), 0);

    form.Hide();
    EXPECT_EQ(SHOWWINDOW(form_handle, kSwShowNormal), 0);  // it was hidden
    EXPECT_TRUE(form.visible());
    EXPECT_EQ(SHOWWINDOW(form_handle, kSwShowMaximized), 1);
    EXPECT_EQ(form.frame_state(), plat::gui::kFrameMaximized);
    EXPECT_NE(BRINGWINDOWTOTOP(form_handle), 0);
    EXPECT_NE(SETFOREGROUNDWINDOW(main_handle), 0);
    EXPECT_EQ(SETACTIVEWINDOW(form_handle), main_handle);

    // An address that is none of the program's windows is never acted on.
    const WindowHandle stranger = form_handle + 8;
    EXPECT_EQ(SHOWWINDOW(stranger, kSwShowNormal), 0);
    EXPECT_EQ(BRINGWINDOWTOTOP(stranger), 0);

    // From a worker the call waits for the UI thread, which runs it while it
    // reads its events (not dispatched here: they are not this test's).
    std::atomic<WindowHandle> found_by_worker{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      found_by_worker = FINDWINDOWA(std::nullopt, "Standardtexte");
      done = true;
    });
    while (!done) (void)plat::gui::AppEvent(1);
    worker.join();
    EXPECT_EQ(found_by_worker, form_handle);
    (void)SetWindowObject("Win_STEXTE", nullptr);
  }
  // Without the window layer no window is found.
  EXPECT_EQ(FINDWINDOWA(std::nullopt, "Utilities"), 0);
}

TEST_F(MainWindowTest, FocusRunsTheStartParameterASecondStartHandedOver) {
  int runs = 0;
  std::vector<std::string> arguments;
  RegisterStartFunction("Test_Uebergabe", [&](const std::vector<std::string>& a) {
    ++runs;
    arguments = a;
  });
  GuiLayer layer;
  layer.Construct("JUV/JUV_UTIL");
  layer.Create();
  ASSERT_TRUE(
      WriteStartParameterHandOver(oMainWindow().JUV_Local_Home, "JUV_UTIL:Test_Uebergabe_X_SKUND"));
  layer.window()->HandleEvent(plat::gui::kEventSetDisplayFocus, {}, {});
  layer.window()->HandleEvent(plat::gui::kEventSetDisplayFocus, {}, {});  // taken once
  UnregisterStartFunction("Test_Uebergabe");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(arguments, (std::vector<std::string>{"SKUND"}));
  EXPECT_FALSE(TakeStartParameterHandOver(oMainWindow().JUV_Local_Home).has_value());
}

TEST_F(MainWindowTest, CrashMailTextReachesTheClipboardWhileTheWindowLayerRuns) {
  {
    GuiLayer layer;
    layer.Construct("JUV/JUV_UTIL");
    CrashMailHooks installed = SetCrashMailHooks({});
    ASSERT_TRUE(installed.clipboard);
    installed.clipboard("Betreff: Absturz");
    EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "Betreff: Absturz");
    (void)SetCrashMailHooks(std::move(installed));
  }
  EXPECT_FALSE(SetCrashMailHooks({}).clipboard);  // gone with the layer
}

}  // namespace
}  // namespace juv
