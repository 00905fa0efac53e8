// The AKM supplement window opened from its registry row under the menu name
// of its item, with the menu disabled while it is open.
#include "util/app/quistar_windows.h"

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
#include "util/jobs/quistar_zivo/quistar_test_fixture.h"

namespace juv {
namespace {

class QuistarWindowsTest : public QuistarTest {
 protected:
  void SetUp() override {
    QuistarTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("GIDATA");
    MakeTable("STEXTE");
    ASSERT_TRUE(Use("STEXTE", "SHARED"));
    for (const char* kind : {"1", "2", "3", "5", "9", "6"}) {
      Add("STEXTE", {{"ART", "PAR"}, {"KZ", std::string("SA") + kind}});
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("STEXTE").ok());
    SetTableRegistry({{"GIDATA", 1, R"(F:\ALLGEM\DATEN\)"}, {"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}});
    FillUtilWindowRegistry();
    aoMainMenu() = {&item_};
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                        plat::gui::Size{800, 600});
    main_->Create({.size_block = true, .main = true});
  }
  void TearDown() override {
    main_->Destroy();
    main_.reset();
    aoMainMenu().clear();
    QuistarTest::TearDown();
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
  std::unique_ptr<JUVDialog> main_;
  plat::gui::DrawingArea item_{nullptr, nullptr, {}, {}};
};

TEST_F(QuistarWindowsTest, MenuNameOpensTheWindowWhichDisablesTheMenuUntilClosed) {
  RegisterQuistarZivoFunctions();
  ASSERT_TRUE(HasMenuFunction("QW_Import_Erganz"));
  EXPECT_TRUE(RunMenuAction({"QW_Import_Erganz", std::nullopt}));
  ASSERT_NE(FindWindow("AKM_AbrechnungsImport")->window, nullptr);
  EXPECT_FALSE(item_.enabled());
  EXPECT_NE(plat::table::CurrentTableContext().Find("GIDATA"), nullptr);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("AKM_AbrechnungsImport"), "AKM_AbrechnungsImport"));
  EXPECT_EQ(FindWindow("AKM_AbrechnungsImport")->window, nullptr);
  EXPECT_TRUE(item_.enabled());
  EXPECT_EQ(plat::table::CurrentTableContext().Find("GIDATA"), nullptr);
}

TEST_F(QuistarWindowsTest, TableHeldElsewhereNamesTheWindowFunction) {
  ASSERT_TRUE(JUV_USE("GIDATA", "ANDERER", {}, "EXCLUSIVE", R"(F:\ALLGEM\DATEN\)"));
  responder_.AnswerKey(13);  // what the open reported
  responder_.AnswerKey(13);  // the window's message
  QW_Import_Erganz();
  EXPECT_EQ(FindWindow("AKM_AbrechnungsImport")->window, nullptr);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Das Öffnen der Dateien für das Fenster 'QW_IMPORT_ERGANZ'"),
            lines.end());
}

}  // namespace
}  // namespace juv
