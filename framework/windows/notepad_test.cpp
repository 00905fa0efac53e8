#include "framework/windows/notepad.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/util/file_faults.h"
#include "framework/windows/free_windows.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/runtime.h"
#include "platform/os/os_status.h"
#include "platform/os/testing/host_sandbox.h"

namespace juv {
namespace {

using plat::gui::Object;

constexpr char kNote[] = R"(C:\Tonvera\InputSafe\Tonvera_Notizzettel.txt)";
constexpr char kHostNote[] = "C/Tonvera/InputSafe/Tonvera_Notizzettel.txt";

// A workstation home on drive C: of a temporary folder.
class NotepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    sandbox_.SetEnv("JUV_DRIVE_C", (sandbox_.root() / "C").string());
    std::filesystem::create_directories(sandbox_.root() / "C" / "Tonvera");
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    PublicVars().SizeFaktor = 1;
    PublicVars().DeskTopSize = {800, 700};
    ASSERT_TRUE(plat::gui::SetClipboardText("vom Clipboard"));
  }
  void TearDown() override {
    CloseFreeWindows();
    Drain();
    EXPECT_TRUE(responder_.failures().empty());
  }

  static void Drain() {
    for (int i = 0; i < 50 && plat::gui::NextAppEvent() != plat::gui::kEventNone; ++i) {
      plat::gui::Dispatch(plat::gui::AppEvent(1));
    }
  }
  static void Press(Object* button) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, button);
    Drain();
  }
  bool NoteExists() const { return std::filesystem::exists(sandbox_.root() / kHostNote); }

  plat::os::testing::HostSandbox sandbox_{"fw_notepad"};
  MainWindowConfigScope config_;
  PublicVarsScope publics_;
  TestResponder responder_;
  ResponderScope scope_{responder_};
};

TEST_F(NotepadTest, OpensWithTheClipboardAndSavesTheNoteAsItStands) {
  NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
  EXPECT_EQ(w->title(), " Text-Fenster für Notizen/Zwischenablage");
  EXPECT_EQ(w->oMLE->text(), "vom Clipboard");
  EXPECT_EQ(w->cNotizSpeicher, kNote);
  w->oMLE->SetText("a\r\nb");
  Press(w->oSave);  // InputSafe is missing: it is made
  EXPECT_EQ(sandbox_.Get(kHostNote), "a\r\nb");
  EXPECT_TRUE(OpenFreeWindows().empty());
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(NotepadTest, LoadsTheNoteAlsoFromUtf16) {
  sandbox_.Put(kHostNote, std::string("\xFF\xFE"
                                      "a\0\r\0\n\0b\0",
                                      10));
  NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
  Press(w->oLoad);
  EXPECT_EQ(w->oMLE->text(), "a\r\nb\r\n");
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(NotepadTest, LoadAndDeleteWithoutANote) {
  NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
  Press(w->oLoad);
  Press(w->oDelete);
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{std::string("Es gibt keinen gespeicherten Notizzettel:\r") + kNote,
                                "Notiz gelöscht"}));
  EXPECT_EQ(w->oMLE->text(), "vom Clipboard");
}

TEST_F(NotepadTest, DeleteRemovesTheNoteAndKeepsTheText) {
  sandbox_.Put(kHostNote, "alt");
  NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
  Press(w->oDelete);
  EXPECT_FALSE(NoteExists());
  EXPECT_EQ(responder_.MessageLines(), (std::vector<std::string>{"Notiz gelöscht"}));
  EXPECT_EQ(w->oMLE->text(), "vom Clipboard");
}

TEST_F(NotepadTest, ARefusedNoteIsReportedAndTheWindowStays) {
  struct Case {
    const char* name;
    FileOp op;
    const char* path;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"file refused", FileOp::kCreate, kNote, plat::os::kAccessDenied, "Keine Zugriffsrechte!"},
      {"folder refused", FileOp::kMakeDir, R"(C:\Tonvera\InputSafe)", plat::os::kAccessDenied,
       "Keine Zugriffsrechte!"},
      {"disk full", FileOp::kCreate, kNote, plat::os::kDiskFull, "Der Datenträger ist voll!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(sandbox_.root() / "C/Tonvera/InputSafe");
    FileFaultScope faults;
    faults.Fail(c.op, c.path, c.code);
    NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
    w->oMLE->SetText("wichtig");
    responder_.AnswerKey(kKeyReturn);
    Press(w->oSave);
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().lines,
              (std::vector<std::string>{"Die Notiz konnte nicht gespeichert werden:", kNote,
                                        "Fehler Nr.: " + std::to_string(-c.code), c.reason}));
    EXPECT_TRUE(w->created());
    EXPECT_EQ(w->oMLE->text(), "wichtig");
    EXPECT_FALSE(NoteExists());
    CloseFreeWindows();
  }
}

TEST_F(NotepadTest, CloseBoxWritesNothing) {
  NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
  w->oMLE->SetText("geändert");
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, w);
  Drain();
  EXPECT_FALSE(w->created());
  EXPECT_FALSE(NoteExists());
}

TEST_F(NotepadTest, SizeButtonsAndPlace) {
  struct Case {
    const char* name;
    std::optional<double> xsize;
    int width, memo_width, first_button;
  };
  const Case cases[] = {{"default", std::nullopt, 300, 280, 43},
                        {"XSIZE_SATELLIT 500", 500.0, 500, 480, 143}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicVars().aLocalParameter.clear();
    if (c.xsize) PublicVars().aLocalParameter.push_back({"XSIZE_SATELLIT", *c.xsize});
    NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
    EXPECT_EQ(w->ClientSize().width, c.width);
    EXPECT_EQ(w->oMLE->size(), (plat::gui::Size{c.memo_width, 320}));
    const int x0 = c.first_button;
    EXPECT_EQ(w->oSave->position(), (plat::gui::Point{x0, 15}));
    EXPECT_EQ(w->oLoad->position().x, x0 + 80);
    EXPECT_EQ(w->oClose->position().x, x0 + 117);
    EXPECT_EQ(w->oDelete->position().x, x0 + 197);
    EXPECT_EQ(w->oLoad->caption().AsNumber(), 3037);
    EXPECT_EQ(w->oDelete->caption().AsNumber(), 3036);
    CloseFreeWindows();
  }
  // Twice at the upper right of the desktop, 10 in and 20 down.
  NotepadWindow* first = JUV_DUMMY_MEMOEDIT();
  NotepadWindow* second = JUV_DUMMY_MEMOEDIT();
  const plat::gui::Size outer = first->size();
  EXPECT_EQ(first->position(), (plat::gui::Point{800 - outer.width - 10, 700 - outer.height - 20}));
  EXPECT_EQ(second->position(), first->position());
  EXPECT_EQ(OpenFreeWindows().size(), 2u);
}

// Below a main window's menu bar, at every size of it: the notepad hides
// none of the menus, and keeps its own "~Schliessen".
TEST_F(NotepadTest, OpensBelowTheMainWindowsMenuBar) {
  struct Case {
    plat::gui::Size size;
    double factor;  // 1.7: the window is taller than the room below the bar
  };
  const Case cases[] = {{{1280, 800}, 1}, {{1366, 768}, 1}, {{800, 600}, 1}, {{1366, 768}, 1.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " at " +
                 std::to_string(c.factor));
    PublicVars().DeskTopSize = {c.size.width, c.size.height};
    PublicVars().SizeFaktor = c.factor;
    JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, c.size);
    main.HostChildWindows();
    auto* bar = new plat::gui::MenuBar(&main);  // owned by the window
    for (const char* caption : {"Quistar ~ZIVO", "~Hilfe"}) {
      auto* menu = new plat::gui::Menu(bar);
      menu->SetCaption(std::string(caption));
      (void)menu->AddItem("~Eintrag");
      (void)bar->AddMenu(menu);
    }
    main.Create({.size_block = true, .main = true});
    bar->Create();
    main.SetChildWindowFoot(33);  // the status line
    main.Show();
    Drain();
    const int bar_height =
        main.size().height - plat::gui::kNominalFrame.height - main.ClientSize().height;
    ASSERT_GT(bar_height, 0);
    // Lower-left origin: the menu bar's lower edge, the status line's upper one.
    const int bar_foot = main.position().y + main.size().height - kTitleBarHeight - bar_height;
    const int status_top =
        main.position().y + plat::gui::kNominalFrame.height - kTitleBarHeight + 33;
    NotepadWindow* w = JUV_DUMMY_MEMOEDIT();
    EXPECT_EQ(w->position().y + w->size().height, bar_foot);
    EXPECT_GE(w->position().y, status_top);
    // The memo and the buttons inside, in their order.
    EXPECT_GT(w->oMLE->position().y, w->oSave->position().y + w->oSave->size().height);
    EXPECT_LE(w->oMLE->position().y + w->oMLE->size().height, w->ClientSize().height);
    EXPECT_EQ(w->oClose->caption().AsString(), "~Schliessen");
    CloseFreeWindows();
    Drain();
  }
}

}  // namespace
}  // namespace juv
