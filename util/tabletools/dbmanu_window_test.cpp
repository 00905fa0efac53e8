#include "util/tabletools/dbmanu_window.h"

#include <string>
#include <vector>

#include "framework/input/qp_get.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

class DbManuWindowTest : public DbManuTest {
 protected:
  void SetUp() override {
    DbManuTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
  }
  void TearDown() override {
    if (form_ != nullptr) {
      form_->before_JUV_Close();
      form_->Destroy();
      delete form_;
    }
    DbManuTest::TearDown();
  }

  U_DBMANU_JUVGetDialog& Open() {
    form_ = U_DBMANU_Make();
    return *form_;
  }

  // The buttons enabled, as 0/1 per button in creation order.
  std::vector<int> Enabled() const {
    std::vector<int> on;
    for (const JUVPushButton* b : form_->JUV_PushButtons) on.push_back(b->enabled() ? 1 : 0);
    return on;
  }

  void Press(int number) { form_->JUV_PushButtons[number - 1]->Activate(); }

  U_DBMANU_JUVGetDialog* form_ = nullptr;
};

TEST_F(DbManuWindowTest, ButtonsFollowTheOpenMode) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  U_DBMANU_JUVGetDialog& form = Open();
  EXPECT_EQ(form.title(), "Manuelle Tabellenbearbeitung 2.01");
  ASSERT_EQ(form.JUV_PushButtons.size(), 25u);
  EXPECT_EQ(form.oButtonAuskunft, form.JUV_PushButtons[24]);
  EXPECT_EQ(form.JUV_Statics.size(), 56u);
  EXPECT_EQ(form.nFirstFeldStatic, 7);
  EXPECT_EQ(form.aFeldButtons.size(), 10u);
  EXPECT_EQ(form.nXposFeldScrollButtons, 373);
  // The default history names another installation's tables: the path
  // field proposes the registered one instead.
  EXPECT_EQ(form.state.aDateinamen.front(), R"(E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF)");
  EXPECT_EQ(form.rows[0].value.AsString(), plat::xbase::PadR(Path("AUFSTA.DBF"), kPathLength));
  const std::vector<int> closed = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0};
  EXPECT_EQ(Enabled(), closed);

  form.rows[0].value = plat::xbase::PadR(Path("AUFSTA.DBF"), kPathLength);
  dynamic_cast<QpGet*>(form.rows[0].control)->SetData();
  Press(11);
  EXPECT_EQ(form.state.OpenMode, "SHARED");
  const std::vector<int> shared = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1,
                                   1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(Enabled(), shared);
  EXPECT_EQ(form.oUeberschrift->caption().AsString(), "AUFSTA (NTX)");
  EXPECT_EQ(form.JUV_Statics[0]->caption().AsString(), "2");
  EXPECT_EQ(form.oSortierung->items(),
            (std::vector<std::string>{"- kein Index -", "[1] NR", "[2] UPPER(NAME)"}));
  EXPECT_EQ(form.oSortierung->current(), 2);
  EXPECT_EQ(form.aFeldButtons[0]->caption().AsString(), "NR");
  EXPECT_TRUE(form.aFeldButtons[4]->enabled());
  EXPECT_FALSE(form.aFeldButtons[5]->enabled());
  EXPECT_EQ(form.JUV_Statics[form.nFirstFeldStatic - 1 + 4]->caption().AsString(), "0001");

  Press(13);
  Press(12);
  EXPECT_EQ(form.state.OpenMode, "EXCLUSIVE");
  const std::vector<int> exclusive = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1,
                                      1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(Enabled(), exclusive);
  // The window's end closes the table.
  form.before_JUV_Close();
  EXPECT_EQ(Area(form.state), nullptr);
}

// The key of the current record is read like the record number beside it.
TEST_F(DbManuWindowTest, KeyShowsInTheFixedFontAtItsOwnSize) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  PublicVars().JUV_Font_Fix = "8.Courier";
  U_DBMANU_JUVGetDialog& form = Open();
  EXPECT_EQ(form.JUV_Statics[5]->font_compound_name(), "8.Courier bold");
}

// With a table open, at the program's scalings and at the font the
// demonstration uses: every label whole, nothing covered, texts readable.
TEST_F(DbManuWindowTest, OpenTableLayoutIsCleanAtEveryScaling) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  struct Case {
    double size_faktor;
    const char* font;
    const char* fixed_font;
    double fixed_points;
    double points;
  };
  constexpr Case kCases[] = {{1, "7.Arial", "7.Courier", 8, 7},
                             {1, "8.Arial", "8.Courier", 8, 7},
                             {1.2, "8.Arial", "8.Courier", 9, 7},
                             {1.7, "13.Arial", "15.Courier", 8, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.font) + " x" + std::to_string(c.size_faktor));
    PublicVars().SizeFaktor = c.size_faktor;
    PublicVars().JUVFont = c.font;
    PublicVars().JUV_Font_Fix = c.fixed_font;
    PublicVars().FixFontPoints = c.fixed_points;
    PublicVars().StdFontPoints = c.points;
    U_DBMANU_JUVGetDialog& form = Open();
    form.rows[0].value = plat::xbase::PadR(Path("AUFSTA.DBF"), kPathLength);
    dynamic_cast<QpGet*>(form.rows[0].control)->SetData();
    Press(11);
    ASSERT_EQ(form.state.OpenMode, "SHARED");
    const std::vector<std::string> problems = plat::gui::LayoutProblems(form);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    form.before_JUV_Close();
    form.Destroy();
    delete form_;
    form_ = nullptr;
  }
}

TEST_F(DbManuWindowTest, RecordButtonsMoveThePointer) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  U_DBMANU_JUVGetDialog& form = Open();
  form.rows[0].value = plat::xbase::PadR(Path("AUFSTA.DBF"), kPathLength);
  dynamic_cast<QpGet*>(form.rows[0].control)->SetData();
  Press(11);
  Press(10);  // last record
  EXPECT_EQ(form.rows[1].value.AsNumber(), 3);
  Press(14);  // flag it
  EXPECT_EQ(form.JUV_Statics[4]->caption().AsString(), "gelöscht");
  Press(7);
  EXPECT_EQ(form.rows[1].value.AsNumber(), 1);
  EXPECT_EQ(form.JUV_Statics[4]->caption().AsString(), "aktiv");
}

TEST_F(DbManuWindowTest, KeysChooseFilesAndMoveOnlyWithATableOpen) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  U_DBMANU_JUVGetDialog& form = Open();
  auto* path = dynamic_cast<QpGet*>(form.rows[0].control);
  (void)plat::gui::SetAppFocus(path);
  if (!path->HasInputFocus()) GTEST_SKIP() << "no input focus on this platform";

  responder_.AnswerCancel();  // F3: the file dialog, cancelled
  form.Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(plat::gui::NextAppEvent(), plat::gui::kEventNone);
  responder_.AnswerText(Path("aufsta.dbf"));
  form.Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(form.rows[0].value.AsString(), plat::xbase::PadR(Path("aufsta.dbf"), kPathLength));
  EXPECT_EQ(plat::gui::NextAppEvent(), plat::gui::kEventKeyboard);

  form.Keyboard(plat::gui::kKeyAlt + plat::gui::kKeyRight);  // nothing open: passed on
  EXPECT_EQ(form.state.OpenMode, "CLOSE");
  Press(11);
  EXPECT_EQ(form.rows[1].value.AsNumber(), 1);
  form.Keyboard(plat::gui::kKeyAlt + plat::gui::kKeyRight);
  EXPECT_EQ(form.rows[1].value.AsNumber(), 2);
  form.Keyboard(plat::gui::kKeyAlt + plat::gui::kKeyPageDown);
  EXPECT_EQ(form.rows[1].value.AsNumber(), 3);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

}  // namespace
}  // namespace juv::dbmanu
