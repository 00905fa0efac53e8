#include "framework/input/qp_get.h"

#include <optional>
#include <string>
#include <vector>

#include "framework/base/test_responder.h"
#include "framework/input/input_test_fixture.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kShiftRight = gui::kKeyShift + gui::kKeyRight;
constexpr int kShiftLeft = gui::kKeyShift + gui::kKeyLeft;
constexpr int kCtrlLeft = gui::kKeyCtrl + gui::kKeyLeft;
constexpr int kCtrlRight = gui::kKeyCtrl + gui::kKeyRight;
constexpr int kCtrlA = 1;
constexpr int kCtrlY = 25;

using FieldKeysTest = InputFormTest;

struct KeyRow {
  const char* name;
  plat::Value value;
  std::optional<std::string> picture;
  bool insert;
  std::optional<gui::Marked> marked_before;  // none: as the field set it on entry
  std::vector<int> keys;
  std::string text;
  gui::Marked marked;
  int pos;
  plat::Value value_after;
  int tones = 0;
};

TEST_F(FieldKeysTest, EditsThroughThePictureAndMarks) {
  const std::vector<KeyRow> rows = {
      {"overwrite: shift+right widens from the cursor", "abcdefghij", {}, false,
       gui::Marked{3, 4}, {kShiftRight}, "abcdefghij", {3, 5}, 4, "abcdefghij"},
      {"overwrite: shift+right twice", "abcdefghij", {}, false, gui::Marked{3, 4},
       {kShiftRight, kShiftRight}, "abcdefghij", {3, 6}, 5, "abcdefghij"},
      {"insert: shift+left at the start marks nothing", "abcdefghij", {}, true,
       gui::Marked{1, 1}, {kShiftLeft}, "abcdefghij", {1, 1}, 0, "abcdefghij"},
      {"comma moves to the decimals", 1234.5, "@E 999,999.99", false, std::nullopt,
       {',', '7'}, "  1.234,70", {10, 11}, 10, 1234.7},
      {"K clears on the first key and ! upper-cases", "abc  ", "@K!", false, std::nullopt,
       {'x', 'y'}, "XY   ", {3, 4}, 3, "XY   "},
      {"overwrite: three marked are replaced", "abcdef", {}, false, gui::Marked{2, 5}, {'z'},
       "azef  ", {3, 4}, 3, "azef  "},
      {"overwrite: the cursor character is replaced", "abcdef", {}, false, gui::Marked{2, 3},
       {'z'}, "azcdef", {3, 4}, 3, "azcdef"},
      {"insert: delete takes the character right of the caret", "abcdef", {}, true,
       gui::Marked{3, 3}, {gui::kKeyDelete}, "abdef ", {3, 3}, 3, "abdef "},
      {"insert: typing pushes the rest", "abcdef", {}, true, gui::Marked{2, 2}, {'z'},
       "azbcde", {3, 3}, 3, "azbcde"},
      {"ctrl+a marks the whole text", "abc", {}, false, std::nullopt, {kCtrlA}, "abc", {1, 4}, 0,
       "abc"},
      {"ctrl+y deletes to the end", "abcdef", {}, true, gui::Marked{3, 3}, {kCtrlY}, "ab    ",
       {3, 3}, 3, "ab    "},
      {"backspace", "abcdef", {}, true, gui::Marked{3, 3}, {gui::kKeyBackspace}, "acdef ",
       {2, 2}, 2, "acdef "},
      {"ctrl+a, backspace clears the field (insert)", "abcdef", {}, true, gui::Marked{3, 3},
       {kCtrlA, gui::kKeyBackspace}, "      ", {1, 1}, 1, "      "},
      {"ctrl+a, backspace clears the field (overwrite)", "abcdef", {}, false, gui::Marked{3, 4},
       {kCtrlA, gui::kKeyBackspace}, "      ", {1, 2}, 1, "      "},
      {"backspace takes a marked part only", "abcdef", {}, true, gui::Marked{2, 4},
       {gui::kKeyBackspace}, "adef  ", {2, 2}, 2, "adef  "},
      {"overwrite: backspace beside the cursor takes one", "abcdef", {}, false,
       gui::Marked{3, 4}, {gui::kKeyBackspace}, "acdef ", {2, 3}, 2, "acdef "},
      {"ctrl+right goes a word on", "one two three", {}, true, gui::Marked{1, 1}, {kCtrlRight},
       "one two three", {5, 5}, 5, "one two three"},
      {"ctrl+left goes a word back", "one two three", {}, true, gui::Marked{10, 10}, {kCtrlLeft},
       "one two three", {9, 9}, 9, "one two three"},
      {"insert: end puts the caret behind the text", "ab   ", {}, true, gui::Marked{1, 1},
       {gui::kKeyEnd}, "ab   ", {3, 3}, 3, "ab   "},
      {"overwrite: end marks the last character", "ab   ", {}, false, gui::Marked{1, 2},
       {gui::kKeyEnd}, "ab   ", {2, 3}, 2, "ab   "},
      {"ctrl+u undoes the typing", "abc", {}, false, gui::Marked{1, 2}, {'x', 'y', 21}, "abc",
       {1, 2}, 1, "abc"},
      {"a character outside the code page sounds", "abc", {}, false, std::nullopt, {0x81}, "abc",
       {1, 2}, 1, "abc", 1},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    values.clear();
    QpGet* field = AddField(row.value, row.picture);
    AddField("second");
    gui::SetInsertMode(row.insert);
    Start();
    ASSERT_EQ(gui::AppFocus(), field);
    if (row.marked_before) {
      field->SetMarked(*row.marked_before);
      field->Get->SetPos(row.marked_before->start);
    }
    Type(field, row.keys);
    EXPECT_EQ(field->text(), row.text);
    const gui::Marked marked = field->QueryMarked();
    EXPECT_EQ(marked.start, row.marked.start);
    EXPECT_EQ(marked.end, row.marked.end);
    if (row.pos > 0) {
      EXPECT_EQ(field->Get->pos(), row.pos);
    }
    EXPECT_TRUE(field->value.ExactlyEquals(row.value_after)) << field->value.AsString();
    EXPECT_EQ(static_cast<int>(tones.size()), row.tones);
  }
}

TEST_F(FieldKeysTest, EnteringABlankTextMarksItAndLeavingStoresIt) {
  QpGet* name = AddField(std::string(10, ' '));
  QpGet* other = AddField("x");
  Start();
  EXPECT_EQ(name->QueryMarked(), (gui::Marked{1, 11}));
  Type(name, {'M', 'a', 'x', gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), other);
  EXPECT_EQ(values[0].AsString(), "Max       ");
  EXPECT_TRUE(name->original.ExactlyEquals(plat::Value("Max       ")));
  EXPECT_FALSE(name->changed());
}

// A stored value that its picture cannot show in full (more digits, a
// longer text) survives a pass through the field with nothing typed.
TEST_F(FieldKeysTest, PassingThroughKeepsAValueThePictureCannotShow) {
  struct Row {
    plat::Value value;
    const char* picture;
  };
  const Row rows[] = {{12345.67, "999.99"}, {1234567.0, "@E 999,999"}, {"ABCDEFGH", "XXX"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.picture);
    TearDown();
    SetUp();
    values.clear();
    QpGet* field = AddField(row.value, std::string(row.picture));
    QpGet* other = AddField("x");
    Start();
    ASSERT_EQ(gui::AppFocus(), field);
    Type(field, {gui::kKeyTab});
    EXPECT_EQ(gui::AppFocus(), other);
    EXPECT_TRUE(values[0].ExactlyEquals(row.value)) << values[0].AsString() << values[0].AsNumber();
    EXPECT_TRUE(field->GetData().ExactlyEquals(row.value));
  }
}

// A date that does not exist is refused with a word that names it: the
// typed text stays to be mended, the stored date is not touched.
TEST_F(FieldKeysTest, BadDateIsRefusedNamedAndKeepsTheFocusAndTheText) {
  TestResponder responder(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(responder);
  const plat::Date feb1 = plat::Date::FromYmd(2024, 2, 1);
  QpGet* date = AddField(feb1, "@D");
  AddField("x");
  Start();
  Type(date, {'3', '1', gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), date);
  EXPECT_EQ(date->text(), "31.02.2024");
  EXPECT_EQ(values[0].AsDate(), feb1);
  EXPECT_EQ(tones, std::vector<int>({kToneFailHz}));
  EXPECT_EQ(responder.MessageLines(), std::vector<std::string>{"Kein gültiges Datum: 31.02.2024"});
}

TEST_F(FieldKeysTest, PlusAndMinusGoToTheFormWhenItAsks) {
  QpGet* amount = AddField(0.0, "9999");
  AddField("x");
  Start();
  Type(amount, {'+', '-'});
  EXPECT_TRUE(form->keys.empty());
  form->lHandle_Num_Plus_Taste_declared = true;
  amount->lHandle_Num_Minus_Taste = true;
  Type(amount, {'+', '-'});
  EXPECT_EQ(form->keys, std::vector<int>({'+', '-'}));
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

using FieldDataTest = InputFormTest;

TEST_F(FieldDataTest, ReadsWritesAndUndoesThroughTheDataLink) {
  QpGet* name = AddField(std::string(30, ' '));
  QpGet* other = AddField("x");
  EXPECT_EQ(name->buffer_length, 30);
  Start();
  Type(name, {'A', 'b'});
  EXPECT_TRUE(name->changed());
  // Stored without reset: Undo still goes back to what was read.
  name->GetData(false);
  EXPECT_EQ(values[0].AsString().substr(0, 3), "Ab ");
  name->Undo();
  EXPECT_EQ(name->value.AsString(), std::string(30, ' '));
  EXPECT_FALSE(name->changed());
  // SetData with an explicit value shows it; without one, it reads the link.
  name->SetData(plat::Value("Neu"));
  EXPECT_EQ(name->original.AsString(), "Neu");
  values[0] = "Link";
  name->SetData();
  EXPECT_EQ(name->value.AsString(), "Link");
  name->SetData(plat::Value());
  EXPECT_TRUE(name->value.IsNil());
  (void)other;
}

TEST_F(FieldDataTest, HomeMarksEverythingUnderK) {
  QpGet* k = AddField("abcdef", "@K");
  QpGet* plain = AddField("abcdef");
  gui::SetInsertMode(true);
  Start();
  k->Get->SetPos(4);
  k->home();
  EXPECT_EQ(k->QueryMarked(), (gui::Marked{1, 7}));
  Type(k, {gui::kKeyTab});
  plain->Get->SetPos(4);
  plain->home();
  EXPECT_EQ(plain->QueryMarked(), (gui::Marked{1, 1}));
}

TEST_F(FieldDataTest, ANewPictureRebuildsTheBufferButNotTheText) {
  QpGet* amount = AddField(5.0, "9999");
  AddField("x");
  Start();
  EXPECT_EQ(amount->text(), "   5");
  EXPECT_EQ(*amount->picture(plat::Value("@E 9.99")), "@E 9.99");
  EXPECT_EQ(*amount->picture(plat::Value(3)), "@E 9.99");
  EXPECT_EQ(amount->text(), "   5");
  EXPECT_EQ(amount->Get->buffer(), "5,00");
  amount->SetData();
  EXPECT_EQ(amount->text(), "5,00");
}

TEST_F(FieldDataTest, BadDateWithoutFocus) {
  struct Row {
    const char* name;
    plat::Value original;
    plat::Value now;
    bool bad;
  };
  const plat::Date feb1 = plat::Date::FromYmd(2024, 2, 1);
  const std::vector<Row> rows = {
      {"a date removed", feb1, plat::Date(), true},
      {"empty stays empty", plat::Date(), plat::Date(), false},
      {"another date", feb1, plat::Date::FromYmd(2024, 3, 1), false},
      {"a text", "a", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    values.clear();
    QpGet* field = AddField(row.original, row.original.IsDate() ? "@D" : std::optional<std::string>());
    field->value = row.now;
    EXPECT_EQ(field->badDate(), row.bad);
  }
}

TEST_F(FieldDataTest, ModalReadEndsWithTheWindowsClose) {
  AddField("a");
  AddField("b");
  controller = QpGetController::Make(form.get());
  controller->create();
  gui::PostAppEvent(gui::kEventKeyboard, gui::kKeyTab, {}, nullptr);
  gui::PostAppEvent(gui::kEventClose, {}, {}, form.get());
  controller->read();
  EXPECT_TRUE(controller->destroyed());
  EXPECT_EQ(form->modal_state(), 1);
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST_F(FieldDataTest, ReadOnlyFieldCopiesButDoesNotChange) {
  QpGet* field = AddField("Kunde");
  AddField("x");
  field->SetEditable(false);
  Start();
  ASSERT_TRUE(gui::SetClipboardText("vorher"));
  field->SetMarked({1, 4});
  Type(field, {3});
  EXPECT_EQ(gui::ClipboardText().value_or(""), "Kun");
  Type(field, {'x', gui::kKeyDelete, 22});
  EXPECT_EQ(field->text(), "Kunde");
  EXPECT_EQ(field->value.AsString(), "Kunde");
}

}  // namespace
}  // namespace juv
