#include "framework/windows/cd_input_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/test_responder.h"
#include "framework/dialogs/window_test_fixture.h"
#include "framework/input/qp_get.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/controls.h"
#include "platform/xbase/date_format.h"

namespace juv {
namespace {

using plat::gui::AltKey;
using plat::gui::Object;

CdInputArgs WithDefaults(CdInputArgs args) {
  if (!args.aButtons) args.aButtons = CdInputDefaultButtons();
  if (!args.picture) args.picture = "@K";
  args.fixed_font = args.fixed_font.value_or(false) || args.xInputVar.IsDate() ||
                    args.xInputVar.IsNumeric();
  return args;
}

TEST(CdInputLayoutTest, SizesFieldsAndButtons) {
  struct Case {
    const char* name;
    CdInputArgs args;
    std::optional<double> fensterplus;
    int width, height, field_length, field_width;
    std::vector<int> button_x;
  };
  const std::vector<std::string> three = {"a", "b", "c"};
  const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
  const Case cases[] = {
      {"no line", {.xInputVar = "ab"}, {}, 330, 115, 4, 24, {75, 175}},
      {"one line", {.lines = {"a"}, .xInputVar = "ab"}, {}, 330, 115, 4, 24, {75, 175}},
      {"three lines", {.lines = three, .xInputVar = "ab"}, {}, 330, 137, 4, 24, {75, 175}},
      {"five lines", {.lines = five, .xInputVar = "ab"}, {}, 330, 165, 4, 24, {75, 175}},
      {"FENSTERPLUS", {.xInputVar = "ab"}, 30.0, 330, 145, 4, 24, {75, 175}},
      {"fixed font", {.xInputVar = "ab", .fixed_font = true}, {}, 330, 115, 3, 35, {75, 175}},
      {"long text", {.xInputVar = std::string(40, 'x')}, {}, 390, 115, 40, 240, {105, 205}},
      {"number", {.xInputVar = 1.5, .picture = "@E 9999,999.99"}, {}, 330, 115, 11, 115, {75, 175}},
      {"short picture", {.xInputVar = 1.5, .picture = "999"}, {}, 330, 115, 3, 35, {75, 175}},
      {"date", {.xInputVar = plat::Date(), .picture = "@D"}, {}, 330, 115, 0, 105, {75, 175}},
      {"one own button", {.xInputVar = "ab", .aButtons = {{{13, "~OK"}}}}, {}, 330, 115, 4, 24, {125}},
      {"three own buttons",
       {.xInputVar = "ab", .aButtons = {{{13, "~Ja"}, {10, "~Nein"}, {27, "~Abbruch"}}}},
       {}, 330, 115, 4, 24, {25, 125, 225}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CdInputLayout l = LayoutCdInput(WithDefaults(c.args), 6, 10, c.fensterplus);
    EXPECT_EQ(l.design_width, c.width);
    EXPECT_EQ(l.design_height, c.height);
    EXPECT_EQ(l.field_length, c.field_length);
    EXPECT_EQ(l.field_width, c.field_width);
    EXPECT_EQ(l.button_x, c.button_x);
  }
}

TEST(CdInputResponderTest, TheTestResponderAnswersFromItsScript) {
  TestResponder responder;
  ResponderScope scope(responder);
  responder.AnswerText("Neu");
  EXPECT_EQ(JUV_CD_INPUT({.lines = {"Name?"}, .xInputVar = "Alt"}).AsString(), "Neu");
  responder.AnswerKey(kKeyEsc);
  EXPECT_TRUE(JUV_CD_INPUT({.xInputVar = "Alt"}).IsNil());
  responder.AnswerText("12.5");
  EXPECT_EQ(JUV_CD_INPUT({.xInputVar = 1.0}).AsNumber(), 12.5);
  responder.AnswerCancel();
  const plat::Value own =
      JUV_CD_INPUT({.xInputVar = "Alt", .aButtons = {{{kKeyReturn, "~OK"}}}});
  ASSERT_TRUE(own.IsArray());
  EXPECT_EQ(own.AsArray()[0].AsNumber(), 0);
  EXPECT_EQ(own.AsArray()[1].AsString(), "Alt");
  // Four rows are no own buttons: the plain value.
  responder.AnswerText("X");
  EXPECT_EQ(JUV_CD_INPUT({.xInputVar = "A",
                          .aButtons = {{{13, "a"}, {14, "b"}, {15, "c"}, {16, "d"}}}})
                .AsString(),
            "X");
  const std::vector<TestResponder::Shown> shown = responder.shown();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].kind, BoxKind::kCdInput);
  EXPECT_EQ(shown[0].title, " Datum-/Texteingabe");
  EXPECT_EQ(shown[0].lines, (std::vector<std::string>{"Name?"}));
  EXPECT_EQ(shown[4].buttons, CdInputDefaultButtons());
}

TEST(CdInputResponderTest, ProposalsOnADateGiveTheMessage) {
  TestResponder responder;
  ResponderScope scope(responder);
  responder.AnswerKey(kKeyReturn);
  plat::Value value = plat::xbase::Ctod("01.02.2026");
  const plat::Value before = value;
  JUV_CD_INPUT_UEBERNAHME_VORSCHLAG(nullptr, {"a"}, value);
  EXPECT_EQ(responder.MessageLines(),
            (std::vector<std::string>{"Aufruf Vorschlagsliste für JUV_CD_Input mit ungültigem",
                                      "Datentyp: D", "Funktion wird beendet!"}));
  EXPECT_TRUE(value.ExactlyEquals(before));
}

class CdInputWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    PublicVars().FixFontPoints = 8;
  }
  plat::gui::Dialog* Focused() { return plat::gui::AppFocus()->window(); }
  StandardWindows installed_;
};

TEST_F(CdInputWindowTest, DefaultButtons) {
  Script({{.text = "Abc", .keys = {AltKey('O')}}});
  EXPECT_EQ(JUV_CD_INPUT({.lines = {"Bitte den Namen"}, .label = "Name", .xInputVar = "Xyz   "})
                .AsString(),
            "Abc   ");
  Script({{.text = "Abc", .keys = {plat::gui::kKeyEsc}}});
  EXPECT_TRUE(JUV_CD_INPUT({.xInputVar = "Xyz"}).IsNil());
  Script({{.keys = {AltKey('A')}}});
  EXPECT_TRUE(JUV_CD_INPUT({.xInputVar = "Xyz"}).IsNil());
}

TEST_F(CdInputWindowTest, OwnButtonsAnswerKeyAndValue) {
  Script({{.text = "Ab", .keys = {AltKey('O')}}});
  plat::Value answer = JUV_CD_INPUT({.xInputVar = "Xyz", .aButtons = {{{kKeyReturn, "~OK"}}}});
  ASSERT_TRUE(answer.IsArray());
  EXPECT_EQ(answer.AsArray()[0].AsNumber(), kKeyReturn);
  EXPECT_EQ(answer.AsArray()[1].AsString(), "Ab ");

  on_window_ = [&] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, Focused()); };
  Script({{}});
  answer = JUV_CD_INPUT({.xInputVar = "Xyz", .aButtons = {{{kKeyReturn, "~OK"}}}});
  ASSERT_TRUE(answer.IsArray());
  EXPECT_EQ(answer.AsArray()[0].AsNumber(), 0);
  EXPECT_EQ(answer.AsArray()[1].AsString(), "Xyz");
}

TEST_F(CdInputWindowTest, HeightsAndTheNumberField) {
  struct Case {
    std::vector<std::string> lines;
    int height;
  };
  const Case cases[] = {{{"a"}, 115}, {{"a", "b", "c"}, 137}, {{"a", "b", "c", "d", "e"}, 165}};
  for (const Case& c : cases) {
    int height = 0;
    on_window_ = [&] { height = Focused()->ClientSize().height; };
    Script({{.keys = {plat::gui::kKeyEsc}}});
    (void)JUV_CD_INPUT({.lines = c.lines, .xInputVar = "x"});
    EXPECT_EQ(height, c.height);
  }
  int field_width = 0;
  on_window_ = [&] {
    for (Object* child : Focused()->drawing_area()->children()) {
      if (auto* field = dynamic_cast<QpGet*>(child)) field_width = field->size().width;
    }
  };
  Script({{.keys = {plat::gui::kKeyEsc}}});
  (void)JUV_CD_INPUT({.xInputVar = 12.5, .picture = "@E 9999,999.99"});
  EXPECT_EQ(field_width, 11 * 8 + 5);
}

TEST_F(CdInputWindowTest, AProposalFillsTheValue) {
  std::vector<std::string> proposals;
  for (int i = 1; i <= 20; ++i) proposals.push_back("Vorschlag " + std::to_string(i));
  proposals[2] = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  int met = 0;
  int rows = 0;
  std::string choice_title;
  plat::gui::Dialog* box = nullptr;
  on_window_ = [&] {
    ++met;
    plat::gui::Dialog* w = Focused();
    if (met == 1) {
      box = w;
      for (Object* child : w->drawing_area()->children()) {
        if (child->caption().IsNumeric()) {
          plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, child);
        }
      }
    } else if (met == 2) {
      choice_title = w->title();
      for (Object* child : w->drawing_area()->children()) {
        if (dynamic_cast<plat::gui::LineEdit*>(child) != nullptr) ++rows;
      }
      box->cargo = plat::Value();  // the box is answered once more afterwards
    }
  };
  Script({{}, {.keys = {plat::gui::kKeyDown, plat::gui::kKeyDown, plat::gui::kKeyReturn}},
          {.keys = {AltKey('O')}}});
  const plat::Value answer =
      JUV_CD_INPUT({.xInputVar = "0123456789", .aVorschlag_Auswahl = proposals});
  EXPECT_EQ(choice_title, " Auswahl aus Vorschlagsliste");
  EXPECT_EQ(rows, 15);
  EXPECT_EQ(answer.AsString(), "ABCDEFGHIJ");
}

}  // namespace
}  // namespace juv
