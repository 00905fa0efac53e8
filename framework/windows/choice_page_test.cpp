#include "framework/windows/choice_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace juv {
namespace {

std::vector<ChoiceEntry> Entries(int count, int columns = 1) {
  std::vector<ChoiceEntry> entries;
  for (int i = 1; i <= count; ++i) {
    ChoiceEntry entry;
    for (int j = 1; j <= columns; ++j) entry.push_back(plat::Value("E" + std::to_string(i)));
    entries.push_back(entry);
  }
  return entries;
}

// The page from the top row down: entry numbers ("3-7" for a run), "B" and
// "E" for the markers, ".xN" for N blank rows.
std::string Describe(const ChoicePage& page) {
  std::vector<std::string> tokens;
  int run_start = 0, run_end = 0, blanks = 0;
  const auto flush = [&] {
    if (run_start != 0) {
      tokens.push_back(run_start == run_end
                           ? std::to_string(run_start)
                           : std::to_string(run_start) + "-" + std::to_string(run_end));
    }
    if (blanks != 0) tokens.push_back(".x" + std::to_string(blanks));
    run_start = run_end = blanks = 0;
  };
  for (int row = page.nZeilen(); row >= 1; --row) {
    const int entry = page.RecNo(row);
    if (entry != 0) {
      if (blanks != 0 || (run_start != 0 && entry != run_end + 1)) flush();
      if (run_start == 0) run_start = entry;
      run_end = entry;
      continue;
    }
    const std::string first = page.CellText(row, 1);
    if (first == "[BOF]" || first == "[EOF]") {
      flush();
      tokens.push_back(first == "[BOF]" ? "B" : "E");
    } else {
      if (run_start != 0) flush();
      ++blanks;
    }
  }
  flush();
  std::string out;
  for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
  return out;
}

using Op = std::function<void(ChoicePage&)>;
const Op kUp = [](ChoicePage& p) { p.Up(); };
const Op kDown = [](ChoicePage& p) { p.Down(); };
const Op kPgUp = [](ChoicePage& p) { p.PageUp(); };
const Op kPgDn = [](ChoicePage& p) { p.PageDown(); };
const Op kTop = [](ChoicePage& p) { p.Top(); };
const Op kBottom = [](ChoicePage& p) { p.Bottom(); };
const Op kEnter = [](ChoicePage& p) { p.Enter(); };
const Op kExtra = [](ChoicePage& p) { p.Enter(-1); };
Op Downs(int n) {
  return [n](ChoicePage& p) {
    for (int i = 0; i < n; ++i) p.Down();
  };
}
Op Click(int row) {
  return [row](ChoicePage& p) { p.Click(row); };
}
Op DblClick(int row) {
  return [row](ChoicePage& p) { p.DblClick(row); };
}

TEST(ChoicePageTest, MovesAndChoices) {
  struct Case {
    const char* name;
    int entries;
    int start;
    std::vector<Op> ops;
    const char* page;
    int marked;
    int ret = 0;
  };
  const Case cases[] = {
      {"first page", 45, 1, {}, "1-20", 20},
      {"down inside the page", 45, 1, {Downs(19)}, "1-20", 1},
      {"down scrolls by one", 45, 1, {Downs(20)}, "2-21", 1},
      {"up on entry 1 stays", 45, 1, {kUp, kUp}, "1-20", 20},
      {"down after up on entry 1", 45, 1, {kUp, kDown}, "1-20", 19},
      {"up inside the page", 45, 1, {Downs(20), kUp}, "2-21", 2},
      {"up scrolls back by one", 45, 10, {kUp}, "9-28", 20},
      {"page down keeps the bottom entry", 45, 1, {kPgDn}, "20-39", 20},
      {"page down to the end fills the page", 45, 1, {kPgDn, kPgDn}, "26-45", 7},
      {"page down on the last page", 45, 1, {kPgDn, kPgDn, kPgDn}, "26-45", 1},
      {"page up by a whole page", 45, 1, {kPgDn, kPgDn, kPgUp}, "6-25", 1},
      {"page up from entry 5 starts at 1", 45, 5, {kPgUp}, "1-20", 1},
      {"page up on entry 1", 45, 1, {Downs(5), kPgUp}, "1-20", 20},
      {"page up on the first page", 45, 1, {kUp, Downs(3), kPgUp}, "1-20", 20},
      {"bottom shows the last page", 45, 1, {kBottom}, "26-45", 1},
      {"start near the end fills the page", 45, 40, {}, "26-45", 6},
      {"top", 45, 30, {Downs(4), kTop}, "1-20", 20},
      {"enter on entry 7", 45, 1, {Downs(6), kEnter}, "1-20", 14, 7},
      {"extra button on entry 12", 45, 1, {Downs(11), kExtra}, "1-20", 9, -12},
      {"click marks", 45, 1, {Click(3)}, "1-20", 3},
      {"click outside the rows", 45, 1, {Click(21), Click(0)}, "1-20", 20},
      {"double click chooses", 45, 1, {DblClick(5)}, "1-20", 20, 16},
      {"short list", 5, 1, {}, "1-5 E .x14", 20},
      {"down stops on the last entry", 5, 1, {Downs(9)}, "1-5 E .x14", 16},
      {"enter after running down chooses the last", 5, 1, {Downs(9), kEnter}, "1-5 E .x14", 16, 5},
      {"click on the end marker or a blank row",
       5,
       1,
       {Click(15), Click(3), DblClick(15)},
       "1-5 E .x14",
       20},
      {"short list started on its last entry shows all", 2, 2, {}, "1-2 E .x17", 19},
      {"page down on a short list", 5, 1, {kPgDn}, "1-5 E .x14", 16},
      {"page up on a short list", 5, 1, {Downs(2), kPgUp}, "1-5 E .x14", 20},
      {"bottom of a short list", 5, 1, {kBottom}, "1-5 E .x14", 16},
      {"list as long as the page", 20, 1, {Downs(19)}, "1-20", 1},
      {"down stops on the last entry of a full page", 20, 1, {Downs(25)}, "1-20", 1},
      {"start beyond the list", 20, 25, {}, "1-20", 1},
      {"start below 1", 20, -3, {}, "1-20", 20},
      {"empty list", 0, 1, {kDown, kPgDn, kPgUp, kBottom, kEnter}, "E .x19", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoicePage page(Entries(c.entries), 1, 20, "999", {}, c.start, false);
    for (const Op& op : c.ops) op(page);
    EXPECT_EQ(Describe(page), c.page);
    EXPECT_EQ(page.nAktuell(), c.marked);
    EXPECT_EQ(page.ret(), c.ret);
  }
}

TEST(ChoicePageTest, MarkLastWalksDownTheFirstPage) {
  ChoicePage page(Entries(5), 1, 20, "999", {}, 1, true);
  EXPECT_EQ(page.pending_downs(), 4);
  for (int i = 0; i < page.pending_downs(); ++i) page.Down();
  EXPECT_EQ(page.nAktuell(), 16);
  EXPECT_EQ(page.RecNo(16), 5);
  EXPECT_EQ(ChoicePage(Entries(45), 1, 20, "999", {}, 1, true).pending_downs(), 19);
  EXPECT_EQ(ChoicePage(Entries(45), 1, 20, "999", {}, 1, false).pending_downs(), 0);
}

TEST(ChoicePageTest, ColoursOfMarkedLineMarkersAndOwnColours) {
  ChoiceColors colors(2);
  colors[1] = {5};  // entry 2: first column only
  ChoicePage page(Entries(3, 2), 2, 20, "999", colors, 1, false);
  EXPECT_EQ(page.CellColor(20, 1), kChoiceColorMarked);
  EXPECT_EQ(page.CellColor(20, 2), kChoiceColorMarked);
  EXPECT_EQ(page.CellColor(19, 1), 5);
  EXPECT_EQ(page.CellColor(19, 2), kChoiceColorPlain);
  page.Down();  // entry 2 marked: its own colour stays
  EXPECT_EQ(page.CellColor(19, 1), 5);
  EXPECT_EQ(page.CellColor(19, 2), kChoiceColorMarked);
  EXPECT_EQ(page.CellColor(20, 1), kChoiceColorPlain);
  page.Down();
  page.Down();  // stays on entry 3: the end marker is no choice
  EXPECT_EQ(page.nAktuell(), 18);
  EXPECT_EQ(page.CellText(17, 1), "[EOF]");
  EXPECT_EQ(page.CellText(17, 2), " ");
  EXPECT_EQ(page.CellColor(17, 1), kChoiceColorPlain);
  // Only an empty list marks its end marker.
  ChoicePage empty({}, 2, 20, "999", {}, 1, false);
  EXPECT_EQ(empty.CellColor(20, 1), kChoiceColorMarkedMarker);
  EXPECT_EQ(empty.CellColor(20, 2), kChoiceColorMarkedMarker);
}

TEST(ChoicePageTest, CellTextsAndWhatCanBeChosen) {
  std::vector<ChoiceEntry> entries = {
      {plat::Value(1234.5), plat::Value("x")},
      {plat::Value(""), plat::Value(true)},
      {plat::Value(true), plat::Value("y")},
  };
  ChoicePage page(entries, 2, 5, "@E 9999,999.99", {}, 1, false);
  EXPECT_EQ(page.CellText(5, 1), "   1.234,50");
  EXPECT_EQ(page.CellText(4, 2), "");  // a logical shows an empty cell
  page.Down();
  page.Enter();  // first value "": nothing
  EXPECT_EQ(page.ret(), 0);
  page.Down();
  page.Enter();  // first value logical: nothing
  EXPECT_EQ(page.ret(), 0);
  page.DblClick(4);  // a double click chooses whatever the first value
  EXPECT_EQ(page.ret(), 2);
}

}  // namespace
}  // namespace juv
