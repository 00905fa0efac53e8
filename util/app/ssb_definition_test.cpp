#include "util/app/ssb_definition.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/dialogs/juv_push_button.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "util/app/display_scaling.h"
#include "util/app/quick_start_test_fixture.h"
#include "util/app/ssb_konfiguration.h"

namespace juv {
namespace {

using Form = JUV_SSB_Definition_JUVGetDialog;
constexpr const char* kRow = "JUV_SchnellstartButtons";
constexpr const char* kIni = "C/Tonvera/LOCAX/JUV_UTIL.INI";

class SsbDefinitionTest : public QuickStartDialogTest {
 protected:
  static void Press(plat::gui::Object* button) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, button);
  }
  static void Click(Form& form, int box, bool on) {
    form.boxes[static_cast<size_t>(box - 1)]->SetValue(on ? 1 : 0);
    form.Check_Input(box);
  }
  static void Close(Form& form) { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, &form); }

  // A folder the program cannot write into, whoever runs the test.
  bool RefuseWriting(const std::filesystem::path& folder, bool refuse) {
    if (::geteuid() != 0) {
      return ::chmod(folder.c_str(), refuse ? 0555 : 0755) == 0;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = refuse ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
};

TEST_F(SsbDefinitionTest, GridFollowsTheMainWindowWidth) {
  struct Case {
    int width;
    GridSize grid;
  };
  for (const Case& c :
       {Case{799, {1, 6}}, Case{800, {2, 8}}, Case{1030, {2, 8}}, Case{1031, {5, 10}}}) {
    SCOPED_TRACE(c.width);
    MakeMainWindow(c.width);
    GridSize shown;
    int buttons = 0;
    bool slot_18_shown = false;
    WhenOpen<Form>(kRow, [&](Form& form) {
      shown = form.grid;
      for (const auto& row : form.oSSB_Buttons) {
        for (JUVPushButton* b : row) buttons += b != nullptr ? 1 : 0;
      }
      slot_18_shown = form.oSSB_Buttons[1][7] != nullptr;
      Close(form);
    });
    JUV_SchnellstartButtons();
    EXPECT_EQ(shown, c.grid);
    EXPECT_EQ(buttons, c.grid.rows * c.grid.columns);
    EXPECT_EQ(slot_18_shown, c.grid.rows > 1);
    EXPECT_EQ(FindWindow(kRow)->window, nullptr);
    main_->Destroy();
  }
}

// At every screen scaling the program chooses, and with the main window at
// the widths that switch the grid, no control covers another (the button
// "Standard-Buttons übernehmen" stood over "Speichern"), every caption fits
// and can be read.
TEST_F(SsbDefinitionTest, LayoutIsCleanAtEveryScaling) {
  struct Case {
    int desktop;
    int desktop_height;
    int main_width;
  };
  constexpr Case kCases[] = {{640, 900, 640},   {800, 900, 799},    {800, 900, 800},
                             {1024, 900, 1024}, {1024, 900, 1030},  {1280, 800, 1031},
                             {1280, 800, 1280}, {1600, 1000, 1031}, {1600, 1000, 1280},
                             {1600, 1000, 1600}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.desktop) + "x" + std::to_string(c.desktop_height) + " " +
                 std::to_string(c.main_width));
    init_oMainWindow(c.desktop, c.desktop_height, PublicVars());
    oMainWindow().lSchnellStartButtons = true;
    oMainWindow().lSchnellStartDefault = false;
    oMainWindow().lSchnellStartIndividuell = true;
    MakeMainWindow(c.main_width);
    std::vector<std::string> problems;
    WhenOpen<Form>(kRow, [&](Form& form) {
      problems = plat::gui::LayoutProblems(form);
      Close(form);
    });
    JUV_SchnellstartButtons();
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    main_->Destroy();
  }
}

// By keys alone: the window opens on the first box, Tab goes through the
// boxes to the buttons, each showing the focus, and Space on a box ticks it
// and leaves the focus there: it never saves the window away.
TEST_F(SsbDefinitionTest, TabReachesTheBoxesAndSpaceTicksThemWithoutSaving) {
  oMainWindow().lSchnellStartButtons = true;
  oMainWindow().lSchnellStartDefault = true;
  oMainWindow().lSchnellStartIndividuell = false;
  MakeMainWindow(1024);
  std::vector<std::string> captions;  // of the focus, in turn
  bool still_open = false;
  bool box3 = false;
  WhenOpen<Form>(kRow, [&](Form& form) {
    const auto key = [&](int code) {
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, code, {}, plat::gui::AppFocus());
      for (int n = 0; n < 20; ++n) plat::gui::Dispatch(plat::gui::AppEvent(1));
    };
    const auto note = [&] {
      plat::gui::Object* f = plat::gui::AppFocus();
      captions.push_back(f != nullptr && f->caption().IsChar() ? f->caption().AsString() : "?");
    };
    note();
    for (int i = 0; i < 3; ++i) {
      key(plat::gui::kKeyTab);
      note();
    }
    // Box 3 has the focus now: ticked, then unticked, the window stays.
    key(plat::gui::kKeyShiftTab);
    key(plat::gui::kKeySpace);
    box3 = form.boxes[2]->value() != 0;
    note();
    key(plat::gui::kKeySpace);
    still_open = form.created();
    Close(form);
  });
  JUV_SchnellstartButtons();
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Schnellstartbuttons anzeigen  ", "Standard-Buttons anzeigen  ",
                          "Buttons und Motive selbst festlegen  ", "~Speichern",
                          "Buttons und Motive selbst festlegen  "}));
  EXPECT_TRUE(box3);
  EXPECT_TRUE(still_open);
  EXPECT_FALSE(std::filesystem::exists(Host(kIni)));
  main_->Destroy();
}

TEST_F(SsbDefinitionTest, DefaultsTakenOverRewriteOnlyTheQuickStartKeys) {
  WriteHost(kIni,
            "[Parameter]\r\n"
            "cFont(C)=8.Arial\r\n"
            "\r\n"
            "LSCHNELLSTARTBUTTONS(L)=FALSE\r\n"
            "  lSchnellStartDefault(L)=TRUE  \r\n"
            "cSSB_Paramater20(C)=1054;4\r\n"
            "nZahl(N)= 3\r\n"
            "cSSB_Paramater20(C)=1054;4\r\n");
  oMainWindow().lSchnellStartButtons = false;
  MakeMainWindow(1280);
  WhenOpen<Form>(kRow, [](Form& form) {
    Click(form, 1, true);
    Click(form, 3, true);
    Press(form.oButtonsStandard_Uebernehmen);
    Press(form.speichern);
  });
  JUV_SchnellstartButtons();
  EXPECT_EQ(ReadHost(kIni),
            "[Parameter]\r\n"
            "cFont(C)=8.Arial\r\n"
            "\r\n"
            "lSchnellStartButtons(L)=TRUE\r\n"
            "  lSchnellStartDefault(L)=TRUE  \r\n"
            "nZahl(N)= 3\r\n"
            "lSchnellStartDefault(L)=FALSE\r\n"
            "lSchnellStartIndividuell(L)=TRUE\r\n"
            "cSSB_Paramater01(C)=1088;2\r\n"
            "cSSB_Paramater02(C)=1087;3\r\n"
            "cSSB_Paramater03(C)=1008;1\r\n");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Die Einstellungen wurden gespeichert, sind aber erst",
                                      "nach dem Neustart des Programm aktiv!"}));
  // The clicks changed the members, saving did not touch them.
  EXPECT_TRUE(oMainWindow().lSchnellStartIndividuell);
  EXPECT_EQ(FindWindow(kRow)->window, nullptr);
}

TEST_F(SsbDefinitionTest, DefaultModeRemovesTheSlotLines) {
  WriteHost(kIni, "[Parameter]\r\ncSSB_Paramater01(C)=1054;4\r\n");
  MakeMainWindow(1024);
  WhenOpen<Form>(kRow, [](Form& form) { Press(form.speichern); });
  JUV_SchnellstartButtons();
  EXPECT_EQ(ReadHost(kIni),
            "[Parameter]\r\n"
            "lSchnellStartButtons(L)=TRUE\r\n"
            "lSchnellStartDefault(L)=TRUE\r\n"
            "lSchnellStartIndividuell(L)=FALSE\r\n");
}

TEST_F(SsbDefinitionTest, StoredSlotsAreSavedResolvedOrDropped) {
  WriteHost(kIni,
            "[Parameter]\r\nlSchnellStartDefault(L)=FALSE\r\n"
            "cSSB_Paramater01(C)=500;2\r\ncSSB_Paramater02(C)=1088;9\r\n"
            "cSSB_Paramater15(C)=1088;2;7\r\n");
  MainWindowConfig& config = oMainWindow();
  config.lSchnellStartDefault = false;
  config.lSchnellStartIndividuell = true;
  config.cSSB_Paramater[0] = "500;2";
  config.cSSB_Paramater[1] = "1088;9";
  config.cSSB_Paramater[14] = "1088;2;7";
  MakeMainWindow(799);  // slot 15 is not shown, but saved all the same
  plat::Value first_caption;
  WhenOpen<Form>(kRow, [&](Form& form) {
    first_caption = form.oSSB_Buttons[0][0]->caption();
    Press(form.speichern);
  });
  JUV_SchnellstartButtons();
  EXPECT_EQ(first_caption.AsNumber(), 1088);
  EXPECT_EQ(ReadHost(kIni),
            "[Parameter]\r\nlSchnellStartDefault(L)=FALSE\r\n"
            "cSSB_Paramater01(C)=1088;2\r\n"
            "cSSB_Paramater15(C)=1088;2\r\n"
            "lSchnellStartButtons(L)=TRUE\r\n"
            "lSchnellStartIndividuell(L)=TRUE\r\n");
}

TEST_F(SsbDefinitionTest, RefusedWriteKeepsTheDialogAndTheFile) {
  const std::string before = "[Parameter]\r\ncFont(C)=8.Arial\r\n";
  WriteHost(kIni, before);
  MakeMainWindow(1024);
  if (!RefuseWriting(Host("C/Tonvera/LOCAX"), true)) GTEST_SKIP() << "cannot refuse writing here";
  bool written = true;
  bool still_open = false;
  WhenOpen<Form>(kRow, [&](Form& form) {
    written = form.Datensatz_Speichern();
    still_open = form.created();
    Close(form);
  });
  JUV_SchnellstartButtons();
  ASSERT_TRUE(RefuseWriting(Host("C/Tonvera/LOCAX"), false));
  EXPECT_FALSE(written);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(ReadHost(kIni), before);
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Datei konnte nicht geschrieben werden:");
  EXPECT_NE(lines[1].find("JUV_UTIL.INI"), std::string::npos);
}

// Esc with changes asks first: "~Abbruch" stays, "~Nein" closes and puts
// the main window's flags back, "~Ja" saves and closes. Without changes, or
// after a change undone, Esc closes at once.
TEST_F(SsbDefinitionTest, EscWithChangesAsksToSaveThem) {
  struct Case {
    const char* name;
    bool change;
    std::vector<int> answers;  // to the question, in turn
    bool asked;
    bool saved;
  };
  const Case cases[] = {
      {"no change", false, {}, false, false},
      {"abort, then no", true, {27, 13}, true, false},
      {"yes", true, {10, 13}, true, true},  // the second: the saved notice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Host(kIni));
    oMainWindow().lSchnellStartButtons = true;
    oMainWindow().lSchnellStartDefault = true;
    oMainWindow().lSchnellStartIndividuell = false;
    MakeMainWindow(1024);
    const size_t shown_before = responder_.shown().size();
    for (int answer : c.answers) responder_.AnswerKey(answer);
    bool open_after_abort = false;
    WhenOpen<Form>(kRow, [&](Form& form) {
      if (c.change) Click(form, 3, true);
      const auto esc = [&] {
        plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, &form);
        for (int n = 0; n < 20 && form.created(); ++n) plat::gui::Dispatch(plat::gui::AppEvent(1));
      };
      esc();
      if (c.answers.size() > 1 && c.answers[0] == 27) {
        open_after_abort = form.created();
        EXPECT_TRUE(oMainWindow().lSchnellStartIndividuell);
        esc();
      }
      if (form.created()) Close(form);
    });
    JUV_SchnellstartButtons();
    std::vector<std::string> firsts;
    for (size_t i = shown_before; i < responder_.shown().size(); ++i) {
      firsts.push_back(responder_.shown()[i].lines.at(0));
    }
    const bool asked = std::find(firsts.begin(), firsts.end(),
                                 "Die Schnellstartbuttons wurden geändert.") != firsts.end();
    EXPECT_EQ(asked, c.asked);
    if (c.answers.size() > 1 && c.answers[0] == 27) {
      EXPECT_TRUE(open_after_abort);
    }
    EXPECT_EQ(std::filesystem::exists(Host(kIni)), c.saved);
    // Saved, the flags are the new ones; left, the old ones.
    EXPECT_EQ(oMainWindow().lSchnellStartIndividuell, c.saved);
    EXPECT_EQ(oMainWindow().lSchnellStartDefault, !c.saved);
    EXPECT_EQ(responder_.pending(), 0u);
    main_->Destroy();
  }
}

TEST_F(SsbDefinitionTest, PictureButtonsConfigureOnlyTheOwnLayout) {
  MakeMainWindow(1024);
  WhenOpen<Form>(kRow, [this](Form& form) {
    Press(form.oSSB_Buttons[0][0]);  // default mode: refused
    WhenOpen<Form>(kRow, [this](Form& form) {
      Click(form, 3, true);
      Press(form.oSSB_Buttons[1][3]);  // slot 14, free: the configuration opens
      WhenOpen<JUV_SSB_Konfiguration_JUVGetDialog>("WinModal_Dummy",
                                                   [](JUV_SSB_Konfiguration_JUVGetDialog& choose) {
                                                     choose.list->SetCurrent(5);  // candidate 4
                                                     choose.CheckComboBox();
                                                     Press(choose.speichern);
                                                   });
      WhenOpen<Form>(kRow, [](Form& form) { Close(form); });
    });
  });
  JUV_SchnellstartButtons();
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Sie können die Buttons nur dann konfigurieren, wenn Sie");
  EXPECT_EQ(lines[1], "'Buttons und Motive selbst festlegen' aktiviert haben!");
}

TEST_F(SsbDefinitionTest, ChosenModuleAndMotifLandInTheSlot) {
  oMainWindow().lSchnellStartDefault = false;
  oMainWindow().lSchnellStartIndividuell = true;
  MakeMainWindow(1024);
  std::optional<SlotAssignment> slot14;
  plat::Value caption;
  plat::Value tip;
  WhenOpen<Form>(kRow, [&](Form& form) {
    Press(form.oSSB_Buttons[1][3]);
    WhenOpen<JUV_SSB_Konfiguration_JUVGetDialog>(
        "WinModal_Dummy", [](JUV_SSB_Konfiguration_JUVGetDialog& choose) {
          choose.list->SetCurrent(5);  // candidate 4, motif 1054
          choose.CheckComboBox();
          Press(choose.speichern);
        });
    WhenOpen<Form>(kRow, [&](Form& form) {
      slot14 = form.aSSB_AktBelegung[13];
      caption = form.oSSB_Buttons[1][3]->caption();
      tip = form.oSSB_Buttons[1][3]->TipText;
      Close(form);
    });
  });
  JUV_SchnellstartButtons();
  ASSERT_TRUE(slot14.has_value());
  EXPECT_EQ(*slot14, (SlotAssignment{{1054, ""}, 4}));
  EXPECT_EQ(caption.AsNumber(), 1054);
  EXPECT_EQ(tip.AsString(), "Kickerturnier");
}

}  // namespace
}  // namespace juv
