// The two import windows behind their gate, opened from their registry rows,
// with the menu disabled while they are open; and the menu names of the
// bank-data tools.
#include "util/app/bankdata_windows.h"

#include <algorithm>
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
#include "util/bankdata/bankdata_test_fixture.h"

namespace juv {
namespace {

class BankdataWindowsTest : public BankdataTest {
 protected:
  void SetUp() override {
    BankdataTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("SBLZ");
    MakeTable("SPLZ");
    SetTableRegistry({{"SBLZ", 2, R"(F:\ALLGEM\DATEN\)"}, {"SPLZ", 2, R"(F:\ALLGEM\DATEN\)"}});
    FillUtilWindowRegistry();
    aoMainMenu() = {&item_};
    // The forms disable the rest of the program only where there is a main window.
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                        plat::gui::Size{800, 600});
    main_->Create({.size_block = true, .main = true});
  }
  void TearDown() override {
    main_->Destroy();
    main_.reset();
    aoMainMenu().clear();
    BankdataTest::TearDown();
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

TEST_F(BankdataWindowsTest, GateOpensTheWindowWhichDisablesTheMenuUntilClosed) {
  const struct {
    const char* row;
    void (*open)();
    const char* table;
    const char* first_line;
  } cases[] = {{"Win_BLZ_Import", WIN_BLZ_IMPORT, "SBLZ", "Start BLZ-Import:"},
               {"Win_PLZ_Import", U_PLZ_Import, "SPLZ", "Start PLZ-Import:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // "~OK" is no service code: no window, no table, the light untouched.
    responder_.AnswerKey(13);
    c.open();
    EXPECT_EQ(FindWindow(c.row)->window, nullptr);
    EXPECT_EQ(plat::table::CurrentTableContext().Find(c.table), nullptr);
    EXPECT_EQ(FirstLines().back(), c.first_line);

    Service();
    c.open();
    ASSERT_NE(FindWindow(c.row)->window, nullptr);
    EXPECT_FALSE(item_.enabled());
    EXPECT_NE(plat::table::CurrentTableContext().Find(c.table), nullptr);
    EXPECT_TRUE(JUV_WIN_CLOSE(RowOf(c.row), c.row));
    EXPECT_EQ(FindWindow(c.row)->window, nullptr);
    EXPECT_TRUE(item_.enabled());
    EXPECT_EQ(plat::table::CurrentTableContext().Find(c.table), nullptr);
  }
}

TEST_F(BankdataWindowsTest, TableHeldElsewhereNamesTheWindowFunction) {
  ASSERT_TRUE(JUV_USE("SPLZ", "ANDERER", {}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
  Service();
  responder_.AnswerKey(13);  // what the open reported
  responder_.AnswerKey(13);  // the window's message
  U_PLZ_Import();
  EXPECT_EQ(FindWindow("Win_PLZ_Import")->window, nullptr);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Das Öffnen der Dateien für das Fenster 'U_PLZ_IMPORT'"),
            lines.end());
}

TEST_F(BankdataWindowsTest, MenuNamesReachTheTools) {
  RegisterBankdataFunctions();
  for (const char* name : {"Win_BLZ_Import", "U_PLZ_Import", "JUV_IBAN_Eintrag",
                           "JUV_KK_Verschluesseln", "JUV_Bankdatenloeschen"}) {
    EXPECT_TRUE(HasMenuFunction(name)) << name;
  }
  responder_.AnswerKey(13);  // the card run's first prompt: "~OK"
  EXPECT_TRUE(RunMenuAction({"JUV_KK_Verschluesseln", plat::Value("SKUND")}));
  EXPECT_EQ(FirstLines().back(), "Kreditkartennummern verschlüsseln - Service Start!");
}

}  // namespace
}  // namespace juv
