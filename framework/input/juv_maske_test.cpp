#include "framework/input/juv_maske.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/input_test_fixture.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "platform/gui/tab_page.h"

namespace juv {
namespace {

namespace gui = plat::gui;

class MaskeTest : public InputFormTest {
 protected:
  void SetUp() override {
    InputFormTest::SetUp();
    PublicVars().SizeFaktor = 1.7;
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
  }

  // A form's rows: text, number (fixed pitch), date, logical, memo, and a few
  // that test the tab-stop rule.
  void FillRows() {
    rows_ = {
        {.value = std::string(10, ' '),
         .x = 120,
         .y = 300,
         .length = 20,
         .label = "~Name:",
         .label_width = 110,
         .tip = "Nachname"},
        {.value = 12.5,
         .x = 120,
         .y = 270,
         .length = 8,
         .picture = "999.99",
         .label = "Betrag",
         .label_width = 110,
         .fixed_pitch = true},
        {.value = plat::Date::FromYmd(2026, 12, 16),
         .x = 120,
         .y = 240,
         .length = 10,
         .label = "Datum",
         .label_width = 110,
         .positions = 22,
         .display_width = 12,
         .min_date = plat::Date::FromYmd(2026, 1, 1),
         .max_date = plat::Date::FromYmd(2026, 12, 31)},
        {.value = true, .x = 120, .y = 210, .label = "~Aktiv", .label_width = 0},
        {.value = std::string("<JUV-MEMO>:40"),
         .x = 120,
         .y = 180,
         .length = 3,
         .label = "Notiz",
         .label_width = 110},
        {.x = 120, .y = 130, .length = 5, .label = "Nie", .label_width = 50},  // no value
        {.value = std::string(), .x = 120, .y = 100, .length = 5},
        {.value = "x", .x = 300, .y = 100, .length = 1, .positions = 17, .display_width = false},
        {.value = false, .x = 300, .y = 50, .positions = 18, .display_width = false},
        {.value = std::string(), .x = 300, .y = 20, .length = 2, .fixed_pitch = true},
    };
  }

  std::vector<gui::Object*> Children() { return form->drawing_area()->children(); }

  MaskRows rows_;
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
};

const char* KindName(gui::Object* o) {
  if (dynamic_cast<QpGet*>(o) != nullptr) return "field";
  if (dynamic_cast<JUV_MLE*>(o) != nullptr) return "memo";
  if (dynamic_cast<JUV_CheckBox*>(o) != nullptr) return "check";
  if (dynamic_cast<STD_QpStatic*>(o) != nullptr) return "label";
  return "?";
}

TEST_F(MaskeTest, BuildsEachKindWithItsScaledGeometryAndTabStop) {
  FillRows();
  JUV_MASKE(form.get(), &rows_);
  struct Want {
    const char* kind;
    gui::Point position;
    gui::Size size;
    bool tab_stop;
  };
  // Factor 1.7: each number scaled on its own; a line is 28 high.
  const Want want[] = {
      {"label", {8, 510}, {187, 28}, false},
      {"field", {204, 510}, {204, 28}, true},  // 20 x 6
      {"label", {8, 459}, {187, 28}, false},
      {"field", {204, 459}, {103, 28}, true},  // 8 x 7 + 5
      {"label", {8, 408}, {187, 28}, false},
      {"field", {204, 408}, {122, 28}, true},  // display width 12 x 6
      {"check", {204, 357}, {61, 28}, true},   // "~Aktiv": 6 x 6
      {"label", {8, 306}, {187, 28}, false},
      {"memo", {204, 248}, {408, 84}, true},   // 40 x 6, three lines from y 146 down
      {"field", {204, 170}, {51, 28}, false},  // empty text: the least width, no tab stop
      {"field", {510, 170}, {47, 28}, false},  // 17 positions: false in 16 turns it off
      {"check", {510, 85}, {23, 28}, true},    // 18 positions: only 18 decides; bare 14
      {"field", {510, 34}, {32, 28}, true},    // empty text, fixed pitch: 2 x 7 + 5, tab stop
  };
  const std::vector<gui::Object*> children = Children();
  ASSERT_EQ(children.size(), std::size(want));
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(KindName(children[i]), want[i].kind);
    EXPECT_EQ(children[i]->position(), want[i].position);
    EXPECT_EQ(children[i]->size(), want[i].size);
    EXPECT_EQ(children[i]->tab_stop, want[i].tab_stop);
  }
  // Controls back in their rows; the memo's marker is gone.
  EXPECT_EQ(rows_[0].control, children[1]);
  EXPECT_EQ(rows_[4].control, children[8]);
  EXPECT_EQ(rows_[5].control, nullptr);
  EXPECT_EQ(rows_[4].value.AsString(), "");
  auto* name = static_cast<QpGet*>(rows_[0].control);
  EXPECT_EQ(name->font_compound_name(), "8.Arial bold");
  EXPECT_EQ(name->TipText, "Nachname");
  EXPECT_EQ(rows_[1].control->font_compound_name(), "8.Courier bold");
  EXPECT_EQ(static_cast<QpGet*>(rows_[1].control)->Picture, "999.99");
  EXPECT_EQ(static_cast<QpGet*>(rows_[2].control)->dGetMaxGueltig,
            plat::Date::FromYmd(2026, 12, 31));
  EXPECT_EQ(rows_[3].control->caption().AsString(), "~Aktiv");
  EXPECT_EQ(children[0]->caption().AsString(), "~Name:");
  EXPECT_TRUE(static_cast<gui::Static*>(children[2])->clip_siblings);  // fixed pitch only
  EXPECT_FALSE(static_cast<gui::Static*>(children[0])->clip_siblings);
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(MaskeTest, SecondCallOnlyRefreshesAndBuildsRowsAddedSince) {
  FillRows();
  JUV_MASKE(form.get(), &rows_);
  const std::vector<gui::Object*> before = Children();
  rows_[0].value = std::string("Schulze");
  rows_[3].value = false;
  rows_.push_back({.value = "neu", .x = 10, .y = 10, .length = 3});
  JUV_MASKE(form.get(), &rows_);
  std::vector<gui::Object*> after = Children();
  ASSERT_EQ(after.size(), before.size() + 1);
  after.pop_back();
  EXPECT_EQ(after, before);
  EXPECT_EQ(static_cast<QpGet*>(rows_[0].control)->text(), "Schulze");
  EXPECT_EQ(static_cast<JUV_CheckBox*>(rows_[3].control)->value(), 0);
  EXPECT_EQ(KindName(rows_.back().control), std::string("field"));
}

TEST_F(MaskeTest, EditedFieldWritesItsRowAndSetDataShowsTheRow) {
  FillRows();
  JUV_MASKE(form.get(), &rows_);
  Start();
  auto* name = static_cast<QpGet*>(rows_[0].control);
  ASSERT_EQ(gui::AppFocus(), name);
  Type(name, {'M', 'a', 'x', gui::kKeyTab});
  EXPECT_EQ(rows_[0].value.AsString(), "Max       ");
  EXPECT_EQ(gui::AppFocus(), rows_[1].control);
  // The focus order follows the rows and leaves out the fields without a tab stop.
  const std::vector<gui::Object*> order = {rows_[0].control, rows_[1].control, rows_[2].control,
                                           rows_[3].control, rows_[4].control, rows_[8].control,
                                           rows_[9].control};
  EXPECT_EQ(controller->aControls, order);

  rows_[0].value = std::string("Neu");
  name->SetData();
  EXPECT_EQ(name->text().substr(0, 3), "Neu");
  rows_[3].value = false;
  (void)static_cast<JUV_CheckBox*>(rows_[3].control)->SetData();
  EXPECT_EQ(static_cast<JUV_CheckBox*>(rows_[3].control)->value(), 0);
}

TEST_F(MaskeTest, OptionsOfLongRowsReachControlAndLabel) {
  rows_ = {
      // 19 and more positions: bold and coloured label, hidden text, disabled
      {.value = "geheim",
       .x = 100,
       .y = 100,
       .length = 6,
       .label = "Kennwort",
       .label_width = 60,
       .enabled = false,
       .positions = 22,
       .hidden = true,
       .bold = true,
       .color = 3},
      // the same settings in a row of 15 positions are not read
      {.value = "offen",
       .x = 100,
       .y = 70,
       .length = 6,
       .label = "Name",
       .label_width = 60,
       .enabled = true,
       .hidden = true,
       .bold = true,
       .color = 3},
      // a hidden number stays readable; a check box takes bold and colour itself
      {.value = 5, .x = 100, .y = 40, .length = 3, .positions = 17, .hidden = true},
      {.value = true, .x = 100, .y = 10, .label = "Ja", .positions = 20, .bold = true, .color = 9},
  };
  JUV_MASKE(form.get(), &rows_);
  const std::vector<gui::Object*> children = Children();
  ASSERT_EQ(children.size(), 6u);
  auto* secret = static_cast<QpGet*>(rows_[0].control);
  EXPECT_TRUE(secret->unreadable);
  EXPECT_FALSE(secret->enabled());
  EXPECT_EQ(children[0]->font_compound_name(), "8.Arial bold");
  EXPECT_EQ(children[0]->color_fg(), 3);
  auto* open = static_cast<QpGet*>(rows_[1].control);
  EXPECT_FALSE(open->unreadable);
  EXPECT_TRUE(open->enabled());
  EXPECT_EQ(children[2]->font_compound_name(), "");
  EXPECT_EQ(children[2]->color_fg(), std::nullopt);
  EXPECT_FALSE(static_cast<QpGet*>(rows_[2].control)->unreadable);
  EXPECT_EQ(rows_[3].control->font_compound_name(), "8.Arial bold");
  EXPECT_EQ(rows_[3].control->color_fg(), 9);
  EXPECT_EQ(rows_[3].control->size().width, 47);  // "Ja" counts as 28
}

TEST_F(MaskeTest, RowWithoutItsNumbersIsReportedAndSkipped) {
  struct Case {
    const char* name;
    MaskRow row;
    const char* position;
  };
  const Case cases[] = {
      {"field without length", {.value = "a", .x = 10, .y = 10}, "Position 4"},
      {"memo without y", {.value = "<JUV-MEMO>:", .x = 10, .length = 2}, "Position 3"},
      {"check box without x", {.value = true, .y = 10}, "Position 2"},
      {"label without width",
       {.value = 1, .x = 10, .y = 10, .length = 3, .label = "Nr"},
       "Position 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows_ = {c.row, {.value = "b", .x = 10, .y = 40, .length = 2}};
    const size_t children = Children().size();
    responder_.AnswerKey(kKeyReturn);
    JUV_MASKE(form.get(), &rows_);
    EXPECT_EQ(rows_[0].control, nullptr);
    EXPECT_NE(rows_[1].control, nullptr);
    EXPECT_EQ(Children().size(), children + 1);
    const std::vector<std::string> lines = responder_.MessageLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[lines.size() - 2].find("Zeile 1"), std::string::npos) << lines.back();
    EXPECT_NE(lines[lines.size() - 2].find(c.position), std::string::npos);
  }
  EXPECT_TRUE(responder_.failures().empty());
}

TEST_F(MaskeTest, OnATabPageTheControlsBelongToThePagesOwner) {
  auto* page = new gui::TabPage(form->drawing_area(), form.get(), {0, 0}, {400, 300});
  page->Create();
  rows_ = {{.value = "a", .x = 60, .y = 40, .length = 3, .label = "A", .label_width = 30},
           {.value = true, .x = 60, .y = 10, .label = "B"}};
  JUV_MASKE(page, &rows_);
  ASSERT_EQ(page->children().size(), 3u);
  EXPECT_EQ(page->children()[0]->owner(), form.get());  // the label
  EXPECT_EQ(rows_[0].control->owner(), form.get());
  EXPECT_EQ(rows_[1].control->owner(), page);  // a check box belongs to the page itself
}

TEST_F(MaskeTest, WrongCallEndsTheProgramAfterItsMessage) {
  auto* label = new STD_QpStatic(form->drawing_area(), nullptr, {0, 0}, {10, 10});
  struct Case {
    gui::Object* owner;
    MaskRows* rows;
    const char* line;
  };
  const Case cases[] = {
      {label, &rows_, "Aufruf JUV_Maske <> QpTabPage/-Dialog!"},
      {form.get(), nullptr, "Aufruf JUV_Maske mit Objekt ohne :cargo-Array!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    responder_.AnswerKey(kKeyReturn);
    EXPECT_THROW(JUV_MASKE(c.owner, c.rows), ProgramEnd);
    const std::vector<std::string> lines = responder_.MessageLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.line);
    EXPECT_EQ(lines.back(), "Abbruch!");
  }
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

// Not a test: the form scripts/screenshot.sh pictures for the documentation.
//   JUV_WINDOW_TITLE="Kunde bearbeiten" scripts/screenshot.sh docs/screens/form.png
//     fw_input_test --gtest_also_run_disabled_tests --gtest_filter=FormPicture.DISABLED_Show
// The window stays until the program is ended.
TEST(FormPicture, DISABLED_Show) {
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  JUVGetDialog form(nullptr, nullptr, plat::gui::Point{40, 40}, plat::gui::Size{560, 330});
  form.SetTitle("Kunde bearbeiten");
  form.Create();
  MaskRows rows = {
      {.value = std::string("10047 "),
       .x = 110,
       .y = 250,
       .length = 6,
       .label = "Kunden-Nr.:",
       .label_width = 100,
       .fixed_pitch = true,
       .tip = "Nummer des Kunden"},
      {.value = std::string("Musikverlag Sonnenschein    "),
       .x = 110,
       .y = 225,
       .length = 28,
       .label = "Name:",
       .label_width = 100},
      {.value = std::string("VL"),
       .x = 110,
       .y = 200,
       .length = 4,
       .label = "Gruppe:",
       .label_width = 100,
       .fixed_pitch = true},
      {.value = 1250.5,
       .x = 110,
       .y = 175,
       .length = 10,
       .picture = "@E 999,999.99",
       .label = "Kreditlimit:",
       .label_width = 100},
      {.value = plat::Date::FromYmd(2026, 12, 16),
       .x = 110,
       .y = 150,
       .length = 10,
       .label = "Seit:",
       .label_width = 100},
      {.value = true, .x = 110, .y = 125, .label = "~Aktiv"},
      {.value = std::string("<JUV-MEMO>:60"),
       .x = 110,
       .y = 100,
       .length = 3,
       .label = "Notiz:",
       .label_width = 100},
  };
  JUV_MASKE(&form, &rows);
  rows[2].side_label = JUV_STATIC(
      &form,
      {.field = {110, 200}, .length = 4, .buttons = 1, .text = "Verlage", .fixed_pitch = true});
  JUV_XBUTTON(
      &form,
      {.field = {110, 200}, .length = 4, .caption = 2012, .tip = "Suchen", .fixed_pitch = true});
  rows[6].value = std::string("Erstkontakt auf der Messe, Kataloge gewünscht.");
  (void)static_cast<JUV_MLE*>(rows[6].control)->SetData();
  auto* ok = new JUVPushButton(form.drawing_area(), nullptr, {440, 20}, {90, 24});
  ok->SetCaption("~Speichern");
  ok->tab_stop = true;
  ok->Create();
  form.InitShortCuts(&form);
  form.Show();
  form.GetInit(2);
  for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
}

}  // namespace
}  // namespace juv
