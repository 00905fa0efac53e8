// The archiving window opened by its window function from the program's
// registry row, with the rest of the program disabled until it closes; and
// the menu names of the sales tools.
#include "util/app/sales_windows.h"

#include <memory>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/win_close.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/sales/order_archive_window.h"
#include "util/sales/sales_job_test_fixture.h"

namespace juv {
namespace {

const char* const kSalesTables[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0",
                                    "XAUFT1", "XSTATE", "XORMER", "VAUFTF"};

class SalesWindowsTest : public SalesJobTest {
 protected:
  void SetUp() override {
    SalesJobTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("STEXTE");
    std::vector<TableRegistryRow> registry = {{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}};
    for (const char* name : kSalesTables) {
      registry.push_back({name, static_cast<int>(Keys(name).size()), kVertriebDaten});
    }
    SetTableRegistry(registry);
    FillUtilWindowRegistry();
    aoMainMenu() = {&item_};
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                        plat::gui::Size{800, 600});
    main_->Create({.size_block = true, .main = true});
  }
  void TearDown() override {
    if (const std::optional<WindowRow> row = FindWindow(kArchivRow); row && row->window) {
      (void)JUV_WIN_CLOSE(Row(), kArchivRow, true);
    }
    main_->Destroy();
    main_.reset();
    aoMainMenu().clear();
    SalesJobTest::TearDown();
  }

  static int Row() {
    for (const OpenWindow& open : OpenRegisteredWindows()) {
      if (FindWindow(kArchivRow)->window ==
          static_cast<const void*>(static_cast<plat::gui::Dialog*>(open.window)))
        return open.row;
    }
    return 0;
  }

  WindowRegistryScope registry_;
  TableRegistryScope tables_;
  std::unique_ptr<JUVDialog> main_;
  plat::gui::DrawingArea item_{nullptr, nullptr, {}, {}};
};

TEST_F(SalesWindowsTest, ServiceCodeOpensTheWindowWhichDisablesTheMenuUntilClosed) {
  for (const char* name : kSalesTables) MakeSalesTable(name);
  responder_.AnswerKey(13);  // no service code: nothing opens
  Archivierung_Vertrieb();
  EXPECT_EQ(FindWindow(kArchivRow)->window, nullptr);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("VAUFT0"), nullptr);

  Service();
  Archivierung_Vertrieb();
  ASSERT_NE(FindWindow(kArchivRow)->window, nullptr);
  EXPECT_FALSE(item_.enabled());
  EXPECT_NE(plat::table::CurrentTableContext().Find("XSTATE"), nullptr);
  EXPECT_NE(plat::table::CurrentTableContext().Find("STEXTE_S"), nullptr);
  // A second call brings the open window to the front.
  const void* open = FindWindow(kArchivRow)->window;
  Service();
  Archivierung_Vertrieb();
  EXPECT_EQ(FindWindow(kArchivRow)->window, open);

  EXPECT_TRUE(JUV_WIN_CLOSE(Row(), kArchivRow));
  EXPECT_EQ(FindWindow(kArchivRow)->window, nullptr);
  EXPECT_TRUE(item_.enabled());
  EXPECT_EQ(plat::table::CurrentTableContext().Find("VAUFT0"), nullptr);
}

TEST_F(SalesWindowsTest, TableHeldElsewhereNamesTheWindowFunction) {
  for (const char* name : kSalesTables) MakeSalesTable(name);
  ASSERT_TRUE(UseSales("VSTATE", "SHARED", "ANDERER"));
  Service();
  responder_.AnswerKey(13);  // what the open reported
  responder_.AnswerKey(13);  // the window's message
  Archivierung_Vertrieb();
  EXPECT_EQ(FindWindow(kArchivRow)->window, nullptr);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Das Öffnen der Dateien für das Fenster 'ARCHIVIERUNG_VERTRIEB'"),
            lines.end());
  EXPECT_EQ(plat::table::CurrentTableContext().Find("VAUFT0"), nullptr);
}

TEST_F(SalesWindowsTest, MenuNamesReachTheTools) {
  RegisterSalesFunctions();
  for (const char* name : {"Archivierung_Vertrieb", "CHK_VAUFT1_VSTATE"}) {
    EXPECT_TRUE(HasMenuFunction(name)) << name;
  }
  responder_.AnswerKey(27);  // the check's prompt: "~Nein"
  EXPECT_TRUE(RunMenuAction({"CHK_VAUFT1_VSTATE"}));
  EXPECT_EQ(FirstLines().back(), "Prüfung VSTATE nach VAUFT1");
}

}  // namespace
}  // namespace juv
