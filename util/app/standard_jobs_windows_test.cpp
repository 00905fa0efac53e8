#include "util/app/standard_jobs_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/login/employees.h"
#include "framework/windows/win_close.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/xbase/text_functions.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/jobs/standard/bewdat_loeschen.h"
#include "util/jobs/standard/bewdat_window.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

class StandardJobsWindowsTest : public StandardJobsTest {
 protected:
  void SetUp() override {
    StandardJobsTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    std::vector<TableRegistryRow> rows;
    for (const std::string& table : BewdatFensterTabellen()) {
      MakeTable(table, table == "STEXTE" || table == "RKUND" ? 0 : 1);
      rows.push_back({table, 0, R"(F:\ALLGEM\DATEN\)"});
    }
    SetTableRegistry(rows);
    FillUtilWindowRegistry();
    aoMainMenu() = {&item_};
  }
  void TearDown() override {
    aoMainMenu().clear();
    StandardJobsTest::TearDown();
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
  TableRegistryScope tables_;
  plat::gui::DrawingArea item_{nullptr, nullptr, {}, {}};
};

TEST_F(StandardJobsWindowsTest, RegistryRowOpensTheCatalogueExclusively) {
  const std::vector<std::string> tables = BewdatFensterTabellen();
  const std::vector<OpenListEntry> list = FindWindow(kBewdatRegistryRow)->open_list;
  ASSERT_EQ(list.size(), tables.size());
  ASSERT_EQ(list.size(), 135u);
  for (size_t i = 0; i < list.size(); ++i) {
    // Readers trim around the table name, so compare what they read.
    const size_t alias = list[i].text.find(" ALIAS ");
    ASSERT_NE(alias, std::string::npos) << i;
    EXPECT_EQ(plat::xbase::AllTrim(list[i].text.substr(0, alias)), tables[i]) << i;
    EXPECT_EQ(plat::xbase::AllTrim(list[i].text.substr(alias + 7)), tables[i]) << i;
    EXPECT_EQ(list[i].mode, "EXCLUSIVE");
  }
}

TEST_F(StandardJobsWindowsTest, WindowDisablesMenuRunsAndGivesEverythingBack) {
  RegisterStandardJobFunctions();
  ASSERT_TRUE(item_.enabled());
  EXPECT_TRUE(RunMenuAction({"BREL_BEWDAT_Loeschen", std::nullopt}));
  const void* window = FindWindow(kBewdatRegistryRow)->window;
  ASSERT_NE(window, nullptr);
  auto* form = dynamic_cast<BREL_BEWDAT__Loeschen_Class*>(
      static_cast<plat::gui::Dialog*>(const_cast<void*>(window)));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), " BREL-Version Tonvera - Bewegungsdaten komplett löschen");
  EXPECT_FALSE(item_.enabled());
  ASSERT_EQ(form->JUV_PushButtons.size(), 1u);
  EXPECT_EQ(form->JUV_PushButtons[0]->caption().AsString(), "Bewegungsdaten löschen");
  EXPECT_EQ(Area("SMAT01").mode(), plat::table::ShareMode::kExclusive);

  Secrets({"BREL_Service_Kz=SVC", "BREL_Service_Name=Service",
           "BREL_Service_Passwort_HASH=" + Passwort_Verschluesseln("dienst1", 1000)});
  Service();
  responder_.AnswerKey(13);
  form->Daten_Loeschen();
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);
  EXPECT_EQ(Area("SMAT01").RecordCount().value_or(9), 0u);
  EXPECT_EQ(form->JUV_Statics.front()->caption().AsString(), "RKUND - Demo-Konto");

  BREL_BEWDAT_Loeschen();  // to the front: no second window
  EXPECT_EQ(FindWindow(kBewdatRegistryRow)->window, window);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf(kBewdatRegistryRow), kBewdatRegistryRow));
  EXPECT_EQ(FindWindow(kBewdatRegistryRow)->window, nullptr);
  EXPECT_TRUE(item_.enabled());
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SMAT01"), nullptr);
}

}  // namespace
}  // namespace juv
