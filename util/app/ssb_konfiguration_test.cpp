#include "util/app/ssb_konfiguration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "util/app/quick_start_test_fixture.h"

namespace juv {
namespace {

using SsbKonfigurationForm = JUV_SSB_Konfiguration_JUVGetDialog;
constexpr const char* kSsbKonfigurationRow = "WinModal_Dummy";

class SsbKonfigurationTest : public QuickStartDialogTest {
 protected:
  // What the form showed when it opened.
  struct Shown {
    int entry = 0;
    std::string entry_text;
    plat::Value preview;
    std::string title;
  };
  void NoteAndThen(Shown& shown, std::function<void(SsbKonfigurationForm&)> then) {
    WhenOpen<SsbKonfigurationForm>(
        kSsbKonfigurationRow, [&shown, then](SsbKonfigurationForm& form) {
          shown = {form.list->current(), form.list->text(), form.preview->caption(), form.title()};
          then(form);
        });
  }
  static void Press(plat::gui::Object* button) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, button);
  }
  static void Choose(SsbKonfigurationForm& form, int entry) {
    form.list->SetCurrent(entry);
    plat::gui::PostAppEvent(plat::gui::kEventItemSelected, entry, {}, form.list);
  }
};

TEST_F(SsbKonfigurationTest, UnassignedSlotSavedUnchangedStaysUnassigned) {
  MakeMainWindow(1024);
  Shown shown;
  NoteAndThen(shown, [](SsbKonfigurationForm& form) { Press(form.speichern); });
  EXPECT_EQ(JUV_SSB_Konfiguration(0.0, 0.0), (SsbChoice{0, 0}));
  EXPECT_EQ(shown.entry, 1);
  EXPECT_EQ(shown.entry_text, "0 Button nicht anzeigen");
  EXPECT_TRUE(shown.preview.IsNil());
  EXPECT_EQ(shown.title, " Schnellstartbutton: Zuweisung Programm-Modul und Motiv");
  EXPECT_EQ(FindWindow(kSsbKonfigurationRow)->window, nullptr);  // the row is free again
}

TEST_F(SsbKonfigurationTest, EscGivesTheProposalBack) {
  MakeMainWindow(1024);
  Shown shown;
  NoteAndThen(shown, [](SsbKonfigurationForm& form) {
    form.MotivWahl(1100.0);  // chosen, but not saved
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, form.speichern);
  });
  EXPECT_EQ(JUV_SSB_Konfiguration(1054.0, 4.0), (SsbChoice{1054, 4}));
  EXPECT_EQ(shown.entry_text, "4 Kickerturnier");
  EXPECT_EQ(shown.preview.AsNumber(), 1054);
}

TEST_F(SsbKonfigurationTest, NonNumbersProposeTheFirstMotifAndCandidate) {
  MakeMainWindow(1024);
  Shown shown;
  NoteAndThen(shown, [](SsbKonfigurationForm& form) { Press(form.speichern); });
  EXPECT_EQ(JUV_SSB_Konfiguration(std::string("x"), plat::Value()), (SsbChoice{1001, 1}));
  EXPECT_EQ(shown.entry_text, "1 Programm beenden");
  EXPECT_EQ(shown.preview.AsNumber(), 1001);
}

TEST_F(SsbKonfigurationTest, ModuleProposesItsMotifAndTheGridOverridesIt) {
  MakeMainWindow(1280);
  int motif_after_module = 0;
  plat::Value preview_after_paging;
  WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow, [&](SsbKonfigurationForm& form) {
    Choose(form, 3);  // candidate 2
    WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow, [&](SsbKonfigurationForm& form) {
      motif_after_module = form.nAktMotivNummer;
      Press(form.oButton_Weiter);
      WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow, [&](SsbKonfigurationForm& form) {
        preview_after_paging = form.preview->caption();
        Press(form.oSSB_Buttons[4][9]);  // the last place of 1051 to 1100
        Press(form.speichern);
      });
    });
  });
  EXPECT_EQ(JUV_SSB_Konfiguration(0.0, 0.0), (SsbChoice{1100, 2}));
  EXPECT_EQ(motif_after_module, 1088);
  EXPECT_EQ(preview_after_paging.AsNumber(), 1088);  // paging keeps the choice

  // Choosing no button keeps the motif.
  WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow, [&](SsbKonfigurationForm& form) {
    Choose(form, 1);
    WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow,
                                   [](SsbKonfigurationForm& form) { Press(form.speichern); });
  });
  EXPECT_EQ(JUV_SSB_Konfiguration(1100.0, 2.0), (SsbChoice{1100, 0}));
}

TEST_F(SsbKonfigurationTest, PagesFollowTheMainWindowWidth) {
  struct Case {
    int width;
    std::vector<int> starts;
    std::vector<int> last_page;  // 0: a disabled empty place
  };
  std::vector<int> wide_last(28);
  for (int i = 0; i < 28; ++i) wide_last[static_cast<size_t>(i)] = 1101 + i;
  wide_last.resize(50, 0);
  const Case cases[] = {
      {1024, {1001, 1017, 1033, 1049, 1065, 1081, 1097, 1113}, {}},
      {1280, {1001, 1051, 1101}, wide_last},
      // Six places a row do not fit beside a 640 pixel window: five do.
      {640, {}, {1126, 1127, 1128, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    MakeMainWindow(c.width);
    std::vector<int> starts;
    std::vector<int> last_page;
    bool back_on_first = true;
    bool forward_on_last = true;
    WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow, [&](SsbKonfigurationForm& form) {
      back_on_first = form.oButton_Zurueck->enabled();
      starts.push_back(form.page.first);
      while (form.oButton_Weiter->enabled()) {
        form.Button_Move("VOR");
        starts.push_back(form.page.first);
      }
      forward_on_last = form.oButton_Weiter->enabled();
      for (int row = 0; row < form.grid.rows; ++row) {
        for (int column = 0; column < form.grid.columns; ++column) {
          JUVPushButton* b = form.oSSB_Buttons[row][column];
          last_page.push_back(b->enabled() ? static_cast<int>(b->caption().AsNumber()) : 0);
        }
      }
      form.Button_Move("ZURÜCK");
      Press(form.speichern);
    });
    (void)JUV_SSB_Konfiguration(0.0, 0.0);
    EXPECT_FALSE(back_on_first);
    EXPECT_FALSE(forward_on_last);
    if (!c.starts.empty()) {
      EXPECT_EQ(starts, c.starts);
    }
    if (!c.last_page.empty()) {
      EXPECT_EQ(last_page, c.last_page);
    }
    main_->Destroy();
  }
}

// The window opens whole on the main window's drawing area, also where the
// screen is low for the full grid; its pages then hold fewer rows.
TEST_F(SsbKonfigurationTest, TheWindowFitsOnTheMainWindow) {
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{1600, 1000}, Case{1280, 720}, Case{1024, 600}, Case{800, 600}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // As the program's main window: the quick-start bar's band on top, the
    // status line's foot below.
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                        plat::gui::Size{c.width, c.height});
    main_->HostChildWindows();
    main_->Create({.size_block = true, .main = true});
    main_->SetChildWindowBand(120);
    main_->SetChildWindowFoot(40);
    plat::gui::Size room = main_->ClientSize();
    room.height -= 120;
    plat::gui::Point at;
    plat::gui::Size size;
    int rows = 0;
    WhenOpen<SsbKonfigurationForm>(kSsbKonfigurationRow, [&](SsbKonfigurationForm& form) {
      at = form.position();
      size = form.size();
      rows = form.grid.rows;
      Press(form.speichern);
    });
    (void)JUV_SSB_Konfiguration(0.0, 0.0);
    EXPECT_GE(at.x, 0);
    EXPECT_GE(at.y, 40);
    EXPECT_LE(at.x + size.width, room.width);
    EXPECT_LE(at.y + size.height, room.height);
    EXPECT_GE(rows, 1);
    main_->Destroy();
  }
}

TEST_F(SsbKonfigurationTest, MissingRegistryRowSaysSoAndKeepsTheProposal) {
  InitWindowRegistry(kUtilitiesWindowRegistry);
  MakeMainWindow(1024);
  EXPECT_EQ(JUV_SSB_Konfiguration(1054.0, 4.0), (SsbChoice{1054, 4}));
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Fenster WinModal_Dummy ist noch nicht definiert!"}));
}

}  // namespace
}  // namespace juv
