#include "util/app/global_change_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/win_close.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/globalchange/globalchange_test_fixture.h"

namespace juv {
namespace {

class GlobalChangeWindowsTest : public GlobalChangeTest {
 protected:
  void SetUp() override {
    GlobalChangeTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeSmat01({{"0000001", "Sonate", "", "ABC", " ", "J"}});
    MakeRbet({{"0000001", "K", "5000018", "5000018", "J"}});
    MakeTable(R"(F:\ABTRECHT\DATEN\RPSEUD.DBF)", {{"KONTO", 'C', 7}, {"PSEUDONYM", 'C', 30}}, {});
    SetTableRegistry({{"RBET", 3, kDaten},
                      {"SMAT01", 1, kAllgem},
                      {"STEXTE", 1, kAllgem},
                      {"RKUND", 1, kDaten},
                      {"RPSEUD", 0, kDaten}});
    FillUtilWindowRegistry();
    aoMainMenu() = {&item_};
  }
  void TearDown() override {
    aoMainMenu().clear();
    GlobalChangeTest::TearDown();
  }

  static int RowOf(std::string_view name) {
    for (const OpenWindow& open : OpenRegisteredWindows()) {
      if (FindWindow(name)->window ==
          static_cast<const void*>(static_cast<plat::gui::Dialog*>(open.window)))
        return open.row;
    }
    return 0;
  }

  WindowRegistryScope registry_;
  plat::gui::DrawingArea item_{nullptr, nullptr, {}, {}};
};

TEST_F(GlobalChangeWindowsTest, EachOpensOnceAndGivesMenuAndTablesBackOnClose) {
  struct Case {
    const char* row;
    std::function<void()> open;
    const char* title;
    const char* table;  // an alias the window opens
  };
  const Case cases[] = {
      {"Win_H_SMAT01", WIN_H_SMAT01, " Globale Änderung Werkstamm", "SMAT01_S"},
      {"Win_H_RBET_1", WIN_H_RBET_1, " Globale Beteiligungsänderung OEM 1.01", "RBET_S"},
      {"Win_H_RBET_2", WIN_H_RBET_2, " Globale Beteiligungsänderung (Version Brelvan)", "RBET_S"},
      {"Win_H_EinArt", WIN_H_EINART, " Globale Änderung eines Einnahme-Art-Kennzeichens", "STEXTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(item_.enabled());
    c.open();
    const void* window = FindWindow(c.row)->window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<const plat::gui::Dialog*>(window)->title(), c.title);
    EXPECT_FALSE(item_.enabled());
    EXPECT_NE(Tables().Find(c.table), nullptr);
    c.open();  // to the front: no second window, no second open
    EXPECT_EQ(FindWindow(c.row)->window, window);
    EXPECT_TRUE(JUV_WIN_CLOSE(RowOf(c.row), c.row));
    EXPECT_EQ(FindWindow(c.row)->window, nullptr);
    EXPECT_TRUE(item_.enabled());
    EXPECT_EQ(Tables().Find(c.table), nullptr);
  }
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(GlobalChangeWindowsTest, IncomeTypeWindowHoldsStexteAloneAndReadOnly) {
  EXPECT_EQ(FindWindow("Win_H_EinArt")->open_list,
            (std::vector<OpenListEntry>{{"STEXTE ALIAS STEXTE", "READONLY"}}));
  // A workstation holding an income-type table keeps the window openable.
  ASSERT_TRUE(JUV_USE("STEXTE", "OTHER", {}, "READONLY", kAllgem));
  WIN_H_EINART();
  EXPECT_NE(FindWindow("Win_H_EinArt")->window, nullptr);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("Win_H_EinArt"), "Win_H_EinArt"));
}

TEST_F(GlobalChangeWindowsTest, MenuItemsReachTheWindows) {
  RegisterGlobalChangeWindows();
  EXPECT_TRUE(RunMenuAction({"Win_H_RBET_1", std::nullopt}));
  EXPECT_NE(FindWindow("Win_H_RBET_1")->window, nullptr);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("Win_H_RBET_1"), "Win_H_RBET_1"));
}

}  // namespace
}  // namespace juv
