#include "util/app/main_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/dialogs/window_list.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "util/app/main_menu.h"
#include "util/app/start_test_fixture.h"
#include "util/app/window_registry_rows.h"

namespace juv {
namespace {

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

TEST_F(MainWindowTest, ProgramEndClosesTheLaterRowFirst) {
  FillUtilWindowRegistry();
  GuiLayer layer;
  layer.Construct("JUV/JUV_UTIL");
  layer.Create();
  std::vector<std::string> closed;
  std::vector<std::unique_ptr<JUVDialog>> forms;
  for (const char* name : {"Win_STEXTE", "Win_SMEMO"}) {
    auto form = std::make_unique<JUVDialog>(layer.window()->drawing_area(), nullptr,
                                            plat::gui::Point{10, 10}, plat::gui::Size{200, 100});
    form->Create();
    form->SetSlot(plat::gui::Slot::kClose,
                  [&closed, name](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                    closed.push_back(name);
                    return plat::Value();
                  });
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

}  // namespace
}  // namespace juv
