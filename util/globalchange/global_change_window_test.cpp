#include "util/globalchange/global_change_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/app_quit.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/qp_get.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "util/globalchange/globalchange_test_fixture.h"

namespace juv {
namespace {

using Row = std::vector<plat::Value>;

class GlobalChangeWindowTest : public GlobalChangeTest {
 protected:
  void SetUp() override {
    GlobalChangeTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeSmat01(
        {{"0000001", "Sonate", "", "ABC", " ", "J"}, {"0000002", "Lied", "", "XYZ", " ", "J"}});
    MakeRbet(
        {{"0000001", "K", "5000018", "5000018", "J"}, {"0000002", "t", "5000018", "5000019", "N"}});
  }
  void TearDown() override {
    if (form_ != nullptr) {
      form_->Destroy();
      delete form_;
    }
    GlobalChangeTest::TearDown();
  }

  GlobalChangeForm& Open(GlobalChangeKind kind) {
    if (kind == GlobalChangeKind::kSmat01) {
      EXPECT_TRUE(JUV_USE("SMAT01", "SMAT01_S", {"SMAT01K1"}, "SHARED", kAllgem));
      EXPECT_TRUE(JUV_USE("RBET", "RBET", {"RBETK1", "RBETK2", "RBETK3"}, "READONLY", kDaten));
      EXPECT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", kAllgem));
      EXPECT_TRUE(JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "READONLY", kDaten));
    } else {
      OpenParticipationTables();
    }
    form_ = MakeGlobalChangeForm(kind);
    return *form_;
  }

  // Types `text` into row n and leaves it.
  void Leave(int n, const std::string& text) {
    form_->cargo[n - 1].value = plat::Value(text);
    dynamic_cast<QpGet*>(form_->cargo[n - 1].control)->SetData();  // as if typed
    EXPECT_TRUE(form_->Check_Input(n));
  }
  // Clicks the box of row n.
  void Click(int n) {
    auto* box = dynamic_cast<plat::gui::DataRef*>(form_->cargo[n - 1].control);
    ASSERT_NE(box, nullptr);
    const bool ticked = form_->cargo[n - 1].value.AsLogical();
    (void)box->SetData(plat::Value(!ticked));
    EXPECT_TRUE(form_->Check_Input(n));
  }
  std::string Text(int n) { return form_->cargo[n - 1].value.AsString(); }
  std::string Shown(int n) { return form_->cargo[n - 1].side_label->caption().AsString(); }
  bool Enabled(int n) { return form_->cargo[n - 1].control->enabled(); }

  GlobalChangeForm* form_ = nullptr;
};

TEST_F(GlobalChangeWindowTest, EachWindowBuildsItsRowsWhereItsLayoutSays) {
  struct Case {
    GlobalChangeKind kind;
    const char* title;
    int rows;
    int first_y;
    int last_y;
    std::vector<int> enabled;  // rows enabled at start
  };
  const Case cases[] = {
      {GlobalChangeKind::kRbet1,
       " Globale Beteiligungsänderung OEM 1.01",
       19,
       252,
       45,
       {1, 2, 3, 4, 5, 8, 10, 12, 14, 16, 18}},
      {GlobalChangeKind::kRbet2,
       " Globale Beteiligungsänderung (Version Brelvan)",
       23,
       286,
       45,
       {1, 2, 3, 4, 5, 8, 10, 12, 14, 16, 18, 20, 22}},
      {GlobalChangeKind::kSmat01, " Globale Änderung Werkstamm", 10, 167, 45, {1, 2, 3, 4, 5, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GlobalChangeForm& form = Open(c.kind);
    EXPECT_EQ(form.title(), c.title);
    ASSERT_EQ(form.row_count(), c.rows);
    EXPECT_EQ(form.cargo.front().y.AsNumber(), c.first_y);
    EXPECT_EQ(form.cargo.back().y.AsNumber(), c.last_y);
    std::vector<int> enabled;
    for (int n = 1; n <= c.rows; ++n) {
      if (Enabled(n)) enabled.push_back(n);
    }
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(Shown(1), "Alle");
    EXPECT_EQ(Shown(3), "Alle");
    EXPECT_EQ(Shown(4), "Alle");
    EXPECT_TRUE(form.cargo[6].value.AsLogical());  // "ungesperrt" ticked
    ASSERT_EQ(form.JUV_PushButtons.size(), 6u);
    // Each button has an Alt letter of its own, none of the main menu's.
    EXPECT_EQ(form.JUV_PushButtons[0]->caption().AsString(), "Prü~fen");
    EXPECT_EQ(form.JUV_PushButtons[1]->caption().AsString(), "Ä~nderungen durchführen");
    EXPECT_TRUE(plat::gui::ShortcutClashes(form).empty())
        << ::testing::PrintToString(plat::gui::ShortcutClashes(form));
    form_->Destroy();
    delete form_;
    form_ = nullptr;
    (void)Tables().CloseAll();
  }
}

TEST_F(GlobalChangeWindowTest, ConditionFieldsAreCorrectedAndNamed) {
  Open(GlobalChangeKind::kRbet1);
  struct Case {
    int row;
    const char* typed;
    const char* kept;
    const char* shown;
  };
  const Case cases[] = {
      {1, "18     ", "5000018", "Meier, Anna"},
      {2, "5000020", "5000020", "Verlag ABC"},
      {3, "k", " ", "Alle"},
      {3, "t", "t", "Textdichter"},
      {4, "ABC", "ABC", "Verlag ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Leave(c.row, c.typed);
    EXPECT_EQ(Text(c.row), c.kept);
    EXPECT_EQ(Shown(c.row), c.shown);
  }
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// An unknown code is named, stays for correction and keeps the field.
TEST_F(GlobalChangeWindowTest, UnknownCodesAreNamedAndKeptForCorrection) {
  Open(GlobalChangeKind::kRbet1);
  struct Case {
    int row;
    const char* typed;
    const char* box;
  };
  const Case cases[] = {
      {1, "99     ", "Konto unbekannt: 5000099|Bitte korrigieren Sie die Eingabe!"},
      {2, "1234567", "Konto unbekannt: 1234567|Bitte korrigieren Sie die Eingabe!"},
      {4, "QQQ", "Verlag unbekannt: QQQ|Bitte korrigieren Sie die Eingabe!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form_->cargo[c.row - 1].value = plat::Value(std::string(c.typed));
    dynamic_cast<QpGet*>(form_->cargo[c.row - 1].control)->SetData();
    responder_.AnswerKey(kKeyReturn);
    EXPECT_FALSE(form_->Check_Input(c.row));
    EXPECT_EQ(Text(c.row), c.typed);
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    ASSERT_FALSE(shown.empty());
    std::string box;
    for (const std::string& line : shown.back().lines) {
      box += (box.empty() ? "" : "|") + line;
    }
    EXPECT_EQ(box, c.box);
    EXPECT_NE(Shown(c.row), "Alle");
  }
}

TEST_F(GlobalChangeWindowTest, SwitchesEnableTheirFieldsAndKeepPairsOpposite) {
  Open(GlobalChangeKind::kSmat01);
  Click(8);  // "Internet-Sperre"
  EXPECT_TRUE(Enabled(9));
  EXPECT_TRUE(Enabled(10));
  EXPECT_FALSE(Enabled(6));
  Click(10);  // unticking "ungesperrt" ticks "gesperrt"
  EXPECT_TRUE(form_->cargo[8].value.AsLogical());
  EXPECT_FALSE(form_->cargo[9].value.AsLogical());
  Click(8);
  EXPECT_FALSE(Enabled(9));
  EXPECT_TRUE(form_->cargo[8].value.AsLogical());  // kept
  const WerkForm values = form_->WorkValues();
  EXPECT_FALSE(values.inet_sperre);
  EXPECT_TRUE(values.inet_gesperrt);
}

TEST_F(GlobalChangeWindowTest, ButtonsRunThePassesOnTheFormsValues) {
  Open(GlobalChangeKind::kRbet1);
  Leave(1, "18");
  Click(5);
  Click(6);                       // "gesperrt"
  responder_.AnswerKey(kKeyEsc);  // "Protokoll öffnen?": "~Nein"
  form_->Bet_Aendern("PRÜFEN");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Sätze geprüft:       2", "Sätze zu ändern:       1",
                                      "Protokoll öffnen?"}));
  EXPECT_EQ(form_->MeldeZeile->caption().AsString(), "Abbruch mit Esc");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  form_->Bet_Aendern("ÄNDERN");
  EXPECT_EQ(Column(kRbet, "ABRECHJN"), (std::vector<std::string>{"N", "N"}));
  EXPECT_EQ(responder_.MessageLines().back(), "Sätze geändert:       1");
}

TEST_F(GlobalChangeWindowTest, DatedFormHandsItsEightValueRowsToTheRun) {
  Open(GlobalChangeKind::kRbet2);
  Click(16);  // "Abrechnen ab"
  EXPECT_TRUE(Enabled(17));
  form_->cargo[16].value = plat::Value(plat::Date::FromYmd(2027, 1, 1));
  const BetForm values = form_->ParticipationValues();
  ASSERT_EQ(values.values.size(), DatedBetVersion().rows.size());
  EXPECT_TRUE(values.values[4].on);
  EXPECT_EQ(DatedBetVersion().rows[4].field, "VERTRDAT");
  EXPECT_EQ(values.values[4].value.AsDate(), plat::Date::FromYmd(2027, 1, 1));
}

TEST_F(GlobalChangeWindowTest, PublisherPickerWithAnotherRowEndsTheProgram) {
  Open(GlobalChangeKind::kRbet1);
  responder_.AnswerKey(kKeyReturn);
  EXPECT_THROW((void)form_->STEXTE_Auswahl(5), ProgramEnd);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Falscher Aufruf STEXTE_Auskunft!", "nIndex =   5",
                                      "Programm wird abgebrochen!"}));
}

TEST_F(GlobalChangeWindowTest, F3InAChangeRowOpensNothing) {
  Open(GlobalChangeKind::kRbet1);
  plat::gui::Object* box = form_->cargo[7].control;  // "GEMA-Anteil (Aufführungen)"
  (void)plat::gui::SetAppFocus(box);
  if (!box->HasInputFocus()) GTEST_SKIP() << "no input focus on this platform";
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_TRUE(responder_.MessageLines().empty());
  EXPECT_EQ(Text(3), " ");
}

TEST_F(GlobalChangeWindowTest, ClosingGivesMenuAndWindowsBack) {
  plat::gui::DrawingArea item(nullptr, nullptr, {}, {});
  plat::gui::DrawingArea off(nullptr, nullptr, {}, {});
  off.Disable();
  aoMainMenu() = {&item, &off};
  Open(GlobalChangeKind::kSmat01);
  EXPECT_FALSE(item.enabled());
  form_->before_JUV_Close();
  EXPECT_TRUE(item.enabled());
  EXPECT_FALSE(off.enabled());
  aoMainMenu().clear();
}

}  // namespace
}  // namespace juv
