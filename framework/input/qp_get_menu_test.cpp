#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/input/input_test_fixture.h"

namespace juv {
namespace {

namespace gui = plat::gui;

using ContextMenuTest = InputFormTest;

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST_F(ContextMenuTest, TextOperationsReplaceTheValue) {
  struct Row {
    const char* name;
    std::string value;
    std::optional<std::string> picture;
    std::optional<gui::Marked> marked;
    int item;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"first names to the back", Pad("Hans Peter Müller", 30), {}, {}, 8,
       Pad("Müller, Hans Peter", 30)},
      {"surname to the back", Pad("Müller, Hans Peter", 30), {}, {}, 9,
       Pad("Hans Peter Müller", 30)},
      {"one word stays", Pad("Müller", 30), {}, {}, 8, Pad("Müller", 30)},
      {"a comma stays for the front swap", Pad("Müller, Hans", 30), {}, {}, 8,
       Pad("Müller, Hans", 30)},
      {"two commas stay", Pad("A, B, C", 30), {}, {}, 9, Pad("A, B, C", 30)},
      {"a longer result is cut", "Anna Bergmann", {}, {}, 8, "Bergmann, Ann"},
      {"upper case of everything", "hans peter", {}, gui::Marked{1, 1}, 5, "HANS PETER"},
      {"upper case of the marked part", "hans peter", {}, gui::Marked{6, 11}, 5, "hans PETER"},
      {"lower case", "ÄRGER", {}, gui::Marked{1, 1}, 6, "ärger"},
      {"capitals after blanks only", "HANS-PETER MÜLLER", {}, gui::Marked{1, 1}, 7,
       "Hans-peter Müller"},
      {"capital at the start of a range", "hans peter", {}, gui::Marked{3, 5}, 7, "haNs peter"},
      {"an upper-case picture is left alone", "abc", "@!", gui::Marked{1, 1}, 6, "ABC"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    values.clear();
    QpGet* field = AddField(row.value, row.picture);
    AddField("x");
    Start();
    if (row.marked) field->SetMarked(*row.marked);
    field->itemSelected(row.item);
    EXPECT_EQ(field->value.AsString(), row.expected);
    EXPECT_EQ(field->text(), row.expected);
    EXPECT_FALSE(field->changed());
    // Undo goes back to the new text, and leaving stores it.
    field->Undo();
    EXPECT_EQ(field->value.AsString(), row.expected);
    Type(field, {gui::kKeyTab});
    EXPECT_EQ(values[0].AsString(), row.expected);
  }
}

TEST_F(ContextMenuTest, PasteMakesOneLineAndKeepsToTheMarkedLength) {
  struct Row {
    const char* name;
    std::string clipboard;
    gui::Marked marked;
    bool insert;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"two lines", "Zeile1\r\nZeile2", {1, 1}, true, Pad("Zeile1|Zeile2", 20)},
      {"lone line ends and tabs", "a\nb\rc\td", {1, 1}, true, Pad("a|b|c|d", 20)},
      {"a marked range takes as many", "ABCDEFGHIJKL", {3, 8}, false,
       Pad("abABCDEhijklmnopqrst", 20).substr(0, 20)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    values.clear();
    const std::string start = row.marked.end > row.marked.start ? "abcdefghijklmnopqrst"
                                                                 : std::string(20, ' ');
    QpGet* field = AddField(start);
    AddField("x");
    gui::SetInsertMode(row.insert);
    Start();
    ASSERT_TRUE(gui::SetClipboardText(row.clipboard));
    field->SetMarked(row.marked);
    field->Get->SetPos(row.marked.start);
    field->itemSelected(3);
    EXPECT_EQ(field->text(), row.expected);
    EXPECT_EQ(field->value.AsString(), row.expected);
    EXPECT_TRUE(field->changed());
  }
}

TEST_F(ContextMenuTest, ItemsOpenByMarkingTypeAndClipboard) {
  QpGet* text = AddField("abc");
  QpGet* number = AddField(12.0, "999");
  Start();
  ASSERT_TRUE(gui::SetClipboardText("x"));
  text->SetMarked({1, 1});
  std::array<bool, kContextMenuItems> open = text->enableMenuItems();
  EXPECT_EQ(open, (std::array<bool, 9>{false, false, true, true, true, true, true, true, true}));
  text->SetMarked({1, 4});
  open = text->enableMenuItems();
  EXPECT_EQ(open, (std::array<bool, 9>{true, true, true, false, true, true, true, true, true}));
  number->SetMarked({1, 2});
  open = number->enableMenuItems();
  EXPECT_EQ(open,
            (std::array<bool, 9>{true, true, true, true, false, false, false, false, false}));
}

TEST_F(ContextMenuTest, CutTakesTheMarkedTextAway) {
  QpGet* field = AddField("Hans Peter");
  AddField("x");
  Start();
  field->SetMarked({5, 11});
  field->itemSelected(1);
  EXPECT_EQ(gui::ClipboardText().value_or(""), " Peter");
  EXPECT_EQ(field->value.AsString(), "Hans      ");
}

}  // namespace
}  // namespace juv
