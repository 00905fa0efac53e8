#include "util/globalchange/income_type_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/public_vars.h"
#include "framework/input/qp_get.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "util/globalchange/income_type_test_fixture.h"

namespace juv {
namespace {

class IncomeTypeWindowTest : public IncomeTypeChangeTest {
 protected:
  void SetUp() override {
    IncomeTypeChangeTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    ASSERT_TRUE(RegisterWindow(kEinArtRegistryRow, {{"STEXTE ALIAS STEXTE", "READONLY"}}).ok());
    ASSERT_TRUE(OEFFNEN(kEinArtRegistryRow));
    form_ = MakeEinArtForm();
  }
  void TearDown() override {
    form_->Destroy();
    delete form_;
    IncomeTypeChangeTest::TearDown();
  }

  // Whether the field lets the focus go.
  bool Leave(int row, const std::string& code) {
    form_->cargo[row - 1].value = plat::Value(code);
    dynamic_cast<QpGet*>(form_->cargo[row - 1].control)->SetData();  // as if typed
    return form_->Check_Input(row);
  }
  std::string Code(int row) { return form_->cargo[row - 1].value.AsString(); }
  std::string Shown() { return form_->cargo[0].side_label->caption().AsString(); }

  WindowRegistryScope registry_;
  H_EinArt_JUVGetDialog* form_ = nullptr;
};

TEST_F(IncomeTypeWindowTest, CodesAreCheckedAsTheyAreLeft) {
  EXPECT_EQ(form_->title(), " Globale Änderung eines Einnahme-Art-Kennzeichens");
  EXPECT_EQ(Shown(), "");
  // A refused code stays in its field, which keeps the focus, and a box
  // says why.
  struct Case {
    int row;
    const char* typed;
    const char* shown;    // beside the old code
    const char* message;  // the box of a refused code
  };
  const Case cases[] = {
      {1, "XT3", "Sonderausschüttung", nullptr},
      {2, "VGM", "Sonderausschüttung",  // exists already; the old text stays
       "Das Kennzeichen: VGM ist bereits angelegt..."},
      {2, "XT9", "Sonderausschüttung", nullptr},
      {1, "QQQ", "ungültiges Kennzeichen!", "ungültiges Kennzeichen!"},
      {1, "000", "ungültiges Kennzeichen!",  // the kind's head row is no income type to rename
       "ungültiges Kennzeichen!"},
      {2, "000", "ungültiges Kennzeichen!", "Das Kennzeichen: 000 ist bereits angelegt..."},
      {1, "   ", "", nullptr},  // nothing typed: nothing to refuse
      {2, "   ", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in row " + std::to_string(c.row));
    const size_t before = responder_.MessageLines().size();
    if (c.message != nullptr) responder_.AnswerKey(kKeyReturn);
    EXPECT_EQ(Leave(c.row, c.typed), c.message == nullptr);
    EXPECT_EQ(Code(c.row), c.typed);
    EXPECT_EQ(Shown(), c.shown);
    const std::vector<std::string> lines = responder_.MessageLines();
    if (c.message != nullptr) {
      ASSERT_EQ(lines.size(), before + 1);
      EXPECT_EQ(lines.back(), c.message);
    } else {
      EXPECT_EQ(lines.size(), before);
    }
  }
}

TEST_F(IncomeTypeWindowTest, ButtonRunsTheChangeOnTheTablesHeldAloneAndReopensItsOwn) {
  ASSERT_TRUE(Leave(1, "XT3"));
  ASSERT_TRUE(Leave(2, "XT9"));
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);  // end message
  form_->Kz_Aendern();
  EXPECT_EQ(Column(TablePath("RBET01").c_str(), "EINART"),
            (std::vector<std::string>{"XT9", "VGM", "XT9"}));
  EXPECT_EQ(form_->JUV_Statics[0]->caption().AsString().rfind("Datei: SBMTR1 (8 von 8) ", 0), 0u);
  ASSERT_NE(Tables().Find("STEXTE"), nullptr);  // the window's own again
  EXPECT_EQ(Tables().Find("RBET01"), nullptr);
  // The old code is gone now.
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(Leave(1, "XT3"));
  EXPECT_EQ(responder_.MessageLines().back(), "ungültiges Kennzeichen!");
}

TEST_F(IncomeTypeWindowTest, F3InTheNewCodeFieldOpensNothing) {
  plat::gui::Object* field = form_->cargo[1].control;
  (void)plat::gui::SetAppFocus(field);
  if (!field->HasInputFocus()) GTEST_SKIP() << "no input focus on this platform";
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(IncomeTypeWindowTest, PickerWithAnotherRowEndsTheProgram) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_THROW((void)form_->STEXTE_Auswahl(2), ProgramEnd);
  EXPECT_EQ(responder_.MessageLines().at(1), "nIndex =   2");
}

}  // namespace
}  // namespace juv
