#pragma once
// The page model of the choice list (JUV_FENSTERCHOICE): which entries of
// the list fill the visible rows, which row is the marked line, how the page
// moves, what each cell shows and in which background colour, and what
// choosing makes the result. It knows no window; the choice window shows its
// cells and calls its moves.
//
// Rows are numbered from the bottom: row 1 is the lowest on the screen, row
// nZeilen the top one; a page is read from the top, so the top row shows the
// lowest entry number of the page. A marker row holds "[BOF]" (only ever in
// the top row: nothing above) or "[EOF]" (the entry before was the last) in
// its first column and " " in the others; rows below an end marker are blank.
// Marker and blank rows show entry number 0.
//
// The marked line stays on entries: a marker or a blank row is never marked
// (only the "[EOF]" of an empty list). A page is as full as the list allows:
// the first page starts before `nStart` when fewer entries follow it than
// the page has rows, so a short list shows all of its entries.
//
// Limits: at most 50 rows and 20 columns (more are cut), a start entry below
// 1 counts as 1 and one beyond the list as the last, an empty list shows
// "[EOF]" on the top row.
//
// Thread safety: none; one choice list, one thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/value.h"

namespace juv {

inline constexpr int kChoiceMaxRows = 50;
inline constexpr int kChoiceMaxColumns = 20;
// Background colours of the palette: marked line, marked marker row, others.
inline constexpr int kChoiceColorMarked = 7;
inline constexpr int kChoiceColorMarkedMarker = 3;
inline constexpr int kChoiceColorPlain = 0;

using ChoiceEntry = std::vector<plat::Value>;
// Per entry and column a colour of its own; none (or a missing element)
// leaves the cell to the marking.
using ChoiceColors = std::vector<std::vector<std::optional<int>>>;

class ChoicePage {
 public:
  // `nStart` is the entry marked on the first page, in its top row unless the
  // list ends within the page; with `lMarkLast` the marked line is to start
  // on the last entry of that page, which the window does by handling
  // pending_downs() Down keys first.
  ChoicePage(std::vector<ChoiceEntry> aChoiceAr, int columns, int nZeilen, std::string cNumMaske,
             ChoiceColors aColors, int nStart, bool lMarkLast);

  int nZeilen() const { return rows_; }
  int columns() const { return columns_; }
  int nAktuell() const { return current_; }
  int ret() const { return ret_; }
  // Entry number shown in row `row` (0 for a marker or blank row).
  int RecNo(int row) const { return rec_no_[row - 1]; }
  const plat::Value& Shown(int row, int column) const { return show_[row - 1][column - 1]; }
  // The Down keys the first page asks to be handled before any other key.
  int pending_downs() const { return pending_downs_; }

  // The text of a cell: text as it is, a number by cNumMaske, a date in the
  // date format; any other value shows an empty cell.
  std::string CellText(int row, int column) const;
  // The background colour of a cell after the marking.
  int CellColor(int row, int column) const;

  // The moves; each keeps the marked line on a row that shows something.
  void Up();
  void Down();
  void PageUp();
  void PageDown();
  void Top();
  void Bottom();
  // Chooses the marked line: ret becomes its entry number, times `factor`
  // (the extra button passes -1). A marker, a blank row or a first value that
  // is neither a non-empty text, a number nor a date chooses nothing.
  void Enter(std::optional<int> factor = std::nullopt);
  // A click on a row marks it; a double click chooses it (whatever its first
  // value). Rows without an entry are ignored.
  void Click(int row);
  void DblClick(int row);

 private:
  // A new page from entry `start` (JUV_CH_FILL "NEW").
  void Fill(int start);
  // The top entry of the fullest page that shows `entry`.
  int FullPageStart(int entry) const;
  // The row showing `entry`; the top row when none does.
  int RowOf(int entry) const;
  void ScrollTowardsEnd();    // "+1"
  void ScrollTowardsStart();  // "-1"
  void CopyEntry(int row, int entry);
  void MakeMarker(int row, const char* marker);
  bool IsMarkerRow(int row) const;
  int LowestRowWithEntry() const;
  int HighestRowWithEntry() const;

  std::vector<ChoiceEntry> entries_;  // aChoiceAr
  int columns_;
  int rows_;           // nZeilen
  std::string mask_;   // cNumMaske
  ChoiceColors colors_;
  std::vector<ChoiceEntry> show_;  // ShowAr, index 0 is row 1
  std::vector<int> rec_no_;        // aRecNo, index 0 is row 1
  int current_;                    // nAktuell
  int ret_ = 0;
  int pending_downs_ = 0;
};

}  // namespace juv
