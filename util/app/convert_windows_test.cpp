#include "util/app/convert_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/access/table_access_fixture.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/win_close.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"

namespace juv {
namespace {

class ConvertWindowsRegistryTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    oMainWindow().lSuperUser = true;  // the service key comes without its prompt
    SetTableRegistry({{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}});
    FillUtilWindowRegistry();
  }

  static int RowOf(std::string_view name) {
    for (const OpenWindow& open : OpenRegisteredWindows()) {
      if (FindWindow(name)->window ==
          static_cast<const void*>(static_cast<plat::gui::Dialog*>(open.window)))
        return open.row;
    }
    return 0;
  }
};

TEST_F(ConvertWindowsRegistryTest, MenuItemsReachTheConverters) {
  RegisterConvertWindows();
  for (const char* name : {"Win_DBF_to_TXT", "Win_TXT_to_DBF", "JUV_NTX_to_CDX",
                           "Win_KILL_CHR236_inMEMO", "U_KILL_CHR10_inChars"}) {
    EXPECT_TRUE(HasMenuFunction(name)) << name;
  }
  // The gate answered with OK opens nothing.
  responder_.AnswerKey(13);
  EXPECT_TRUE(RunMenuAction({"Win_DBF_to_TXT", std::nullopt}));
  EXPECT_EQ(FindWindow("Win_DBF_to_TXT")->window, nullptr);

  responder_.AnswerKey(kKeySpecialFunctions);
  WIN_DBF_TO_TXT();
  const void* window = FindWindow("Win_DBF_to_TXT")->window;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(static_cast<const plat::gui::Dialog*>(window)->title(),
            "TXT-Export DBF's -> " + plat::os::ShownPath(R"(C:\Tonvera\_TXT_Export_)") +
                " (alle Dateien!)");
  // The memo cleaner shares the export's row: its window comes to the front.
  responder_.AnswerKey(kKeySpecialFunctions);
  WIN_KILL_CHR236_INMEMO();
  EXPECT_EQ(FindWindow("Win_DBF_to_TXT")->window, window);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("Win_DBF_to_TXT"), "Win_DBF_to_TXT"));
  EXPECT_EQ(FindWindow("Win_DBF_to_TXT")->window, nullptr);

  // The NTX-to-CDX window: "~Nein" in the warning opens nothing.
  responder_.AnswerKey(27);
  JUV_NTX_TO_CDX();
  EXPECT_EQ(FindWindow("Win_NTX_to_CDX")->window, nullptr);
  responder_.AnswerKey(13);
  JUV_NTX_TO_CDX();
  ASSERT_NE(FindWindow("Win_NTX_to_CDX")->window, nullptr);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("Win_NTX_to_CDX"), "Win_NTX_to_CDX"));
}

}  // namespace
}  // namespace juv
