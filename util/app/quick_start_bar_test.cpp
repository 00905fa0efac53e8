#include "util/app/quick_start_bar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/window_list.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/main_window.h"
#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

struct ShownButton {
  plat::Value caption;
  int x = 0;
  int y = 0;
  std::string tip;
  bool enabled = false;
};

// The real window layer: notes the bar as the event loop starts, runs the
// test's steps inside the loop, then closes the main window.
class BarLayer : public GuiLayer {
 public:
  void RunEventLoop() override {
    height = window()->ClientSize().height;
    band = window()->child_window_band();
    for (plat::gui::Object* o : aoSchnellstartButtons()) {
      auto* button = static_cast<JUVPushButton*>(o);
      buttons.push_back({button->caption(), button->position().x, button->position().y,
                         button->TipText.IsChar() ? button->TipText.AsString() : "",
                         button->enabled()});
    }
    if (in_loop) in_loop();
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, window());
    GuiLayer::RunEventLoop();
  }
  std::function<void()> in_loop;
  std::vector<ShownButton> buttons;
  int height = 0;
  int band = 0;
};

class QuickStartBarTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    WriteProgramIni();
    WriteWorkstationIni("");
    aoMainMenu().clear();
  }
  void TearDown() override {
    UnregisterMenuFunction("Win_U_DBMANU");
    UnregisterMenuFunction("Win_U_DBCOPY");
    aoMainMenu().clear();
    StartTest::TearDown();
  }
  int Start(BarLayer& layer) {
    return StartJuvUtil(std::nullopt,
                        {.window = &layer, .responder = &responder_, .install_error_handler = false});
  }
};

TEST_F(QuickStartBarTest, DefaultLayoutShowsThreeButtonsInTheFirstRow) {
  WriteLocalFile("");
  std::vector<ShownButton> buttons;
  int height = 0;
  int band = 0;
  {
    BarLayer layer;
    EXPECT_EQ(Start(layer), 0);
    buttons = layer.buttons;
    height = layer.height;
    band = layer.band;
  }
  EXPECT_TRUE(aoSchnellstartButtons().empty());  // gone with the window
  ASSERT_EQ(buttons.size(), 3u);
  const int pictures[] = {1088, 1087, 1008};
  const int xs[] = {20, 130, 240};
  const char* tips[] = {"Manuelle Dateibearbeitung", "Datei anlegen/kopieren", "Programm beenden"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i].caption.AsNumber(), pictures[i]);
    EXPECT_EQ(buttons[i].x, xs[i]);
    EXPECT_EQ(buttons[i].y, height - 120);
    EXPECT_EQ(buttons[i].tip, tips[i]);
  }
  // Ending the program is always there; a function the program lacks gives
  // a disabled button.
  EXPECT_TRUE(buttons[2].enabled);
  EXPECT_EQ(buttons[0].enabled, HasMenuFunction("Win_U_DBMANU"));
  // Forms open below the bar's row, never under it.
  EXPECT_EQ(band, 130);
}

// The tournament's buttons wait for its table; the tip says what is missing.

class KickerBarTest : public QuickStartBarTest {
 protected:
  void Check(bool table, bool enabled, const char* tip) {
    RegisterMenuFunction("Kickerturnier", [](const std::optional<plat::Value>&) {});
    WriteLocalFile(
        "lSchnellStartDefault(L)=FALSE\r\ncSSB_Paramater11(C)=1054;4\r\n"
        "cSSB_Paramater12(C)=1054;6\r\n");
    if (table) WriteHost("root/ALLGEM/DATEN/KSPIEL.DBF", "");
    BarLayer layer;
    EXPECT_EQ(Start(layer), 0);
    UnregisterMenuFunction("Kickerturnier");
    ASSERT_EQ(layer.buttons.size(), 2u);
    EXPECT_EQ(layer.buttons[0].enabled, enabled);
    EXPECT_EQ(layer.buttons[0].tip, tip);
    // The single tournament waits for its own table.
    EXPECT_FALSE(layer.buttons[1].enabled);
    EXPECT_EQ(layer.buttons[1].tip, "Kickerturnier (Einzel) - nicht verfügbar: ETGAME.DBF fehlt");
  }
};

TEST_F(KickerBarTest, DisabledWithATipWithoutItsTable) {
  Check(false, false, "Kickerturnier - nicht verfügbar: KSPIEL.DBF fehlt");
}

TEST_F(KickerBarTest, EnabledOnceItsTableExists) { Check(true, true, "Kickerturnier"); }

TEST_F(QuickStartBarTest, SwitchedOffBarHasNoButtons) {
  WriteLocalFile("lSchnellStartButtons(L)=FALSE\r\ncSSB_Paramater01(C)=1054;4\r\n");
  BarLayer layer;
  EXPECT_EQ(Start(layer), 0);
  EXPECT_TRUE(layer.buttons.empty());
}

TEST_F(QuickStartBarTest, OwnLayoutButtonRunsItsCandidate) {
  int runs = 0;
  WriteLocalFile("lSchnellStartDefault(L)=FALSE\r\ncSSB_Paramater12(C)=1100;2\r\n");
  BarLayer layer;
  layer.in_loop = [&runs] {
    // The start registers the real editor window under this name: the
    // stand-in comes after it.
    RegisterMenuFunction("Win_U_DBMANU", [&runs](const std::optional<plat::Value>&) { ++runs; });
    ASSERT_EQ(aoSchnellstartButtons().size(), 1u);
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, aoSchnellstartButtons()[0]);
  };
  EXPECT_EQ(Start(layer), 0);
  ASSERT_EQ(layer.buttons.size(), 1u);
  EXPECT_EQ(layer.buttons[0].caption.AsNumber(), 1100);
  EXPECT_EQ(layer.buttons[0].x, 130);
  EXPECT_EQ(layer.buttons[0].y, layer.height - 230);
  EXPECT_TRUE(layer.buttons[0].enabled);
  EXPECT_EQ(runs, 1);
}

TEST_F(QuickStartBarTest, NestedDisablingGivesBackOnlyWhatItTook) {
  RegisterMenuFunction("Win_U_DBMANU", [](const std::optional<plat::Value>&) {});
  RegisterMenuFunction("Win_U_DBCOPY", [](const std::optional<plat::Value>&) {});
  WriteLocalFile("");
  BarLayer layer;
  std::vector<plat::gui::Object*> first, second;
  std::vector<bool> after_inner;
  layer.in_loop = [&] {
    first = Disable_SchnellstartButtons();
    second = Disable_SchnellstartButtons();
    Enable_SchnellstartButtons(second);
    for (plat::gui::Object* o : aoSchnellstartButtons()) after_inner.push_back(o->enabled());
    Enable_SchnellstartButtons(first);
  };
  EXPECT_EQ(Start(layer), 0);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(after_inner, (std::vector<bool>{false, false, false}));
}

}  // namespace
}  // namespace juv
