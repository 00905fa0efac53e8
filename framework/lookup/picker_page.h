#pragma once
// The page of the record picker without its window: the browsed table
// between MinKey and MaxKey in order KeyNr as `nZeilen` lines of column
// texts, the marked line, the moves (line, page, first, last), the choice,
// and what each line shows (JUV_DB_Ln), which records appear (Filter_Chk)
// and which cells get rule colours (Get_Color). The window only shows it.
//
// Lines are numbered as the window stacks them: line 1 is the bottom line,
// line nZeilen the top one; a page runs from the top line down. A line holds
// a record (its number in aRecNo), the end marker "[EOF]" or start marker
// "[BOF]" in its first column, or blanks (" ").
//
// Seeks are soft (the first key equal to or greater than the one sought).
// Keys and bounds compare with plat::xbase::Compare, so a text bound
// compares over its own length: "KDA" + CHR(255) bounds every "KDA" key.
//
// Borrows the work areas of the calling thread's current table context,
// which must hold the browsed and related tables for the page's lifetime.
// Thread safety: that thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/lookup/picker_expression.h"
#include "framework/lookup/picker_rows.h"
#include "platform/base/result.h"
#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"

namespace juv {

inline constexpr int kColorNoRule = 999;

// A rule colour for one column of a line.
struct ColorPair {
  int column = 1;
  int color = kColorNoRule;
  bool operator==(const ColorPair&) const = default;
};

using PickerLine = std::vector<std::string>;  // one text per column

class PickerPage {
 public:
  // Compiles the rows over the open tables. An expression the evaluator
  // refuses is InvalidArgument naming its text. More than 20 columns or 50
  // lines are cut to 20 and 50.
  static plat::Result<std::unique_ptr<PickerPage>> Make(const JuvDbInfoArgs& args);

  PickerPage(const PickerPage&) = delete;
  PickerPage& operator=(const PickerPage&) = delete;

  // Whether the range holds no record: the first key's record lies beyond
  // MaxKey or there is none (checked before any window is made).
  [[nodiscard]] bool RangeEmpty();

  // The first page, as the window's create makes it: false when it is
  // empty (no record of the range passes). Otherwise marks the start
  // record and applies the cursor moves. A start record that fits on the
  // range's first page is marked there, so the records before it stay in
  // view; one further down opens on the top line of its own page.
  [[nodiscard]] bool Start();

  // Fills a page from `start` ("NEW") or scrolls by one record ("+1",
  // "-1"); returns the page.
  const std::vector<PickerLine>& JUV_Fill(const plat::Value& start, std::string_view mode);
  // Moves to the next record in range that passes the filter rows.
  bool JUV_FindNext(int step);
  // The texts of the current record, one per column.
  PickerLine JUV_DB_Ln();
  bool Filter_Chk();
  // The colour pairs of the current record, one per rule; {(1, 999)}
  // without rules.
  std::vector<ColorPair> Get_Color(bool with_rules = true);

  void JUV_Pb_Up();
  void JUV_Pb_Dn();
  void JUV_Pb_PgUp();
  void JUV_Pb_PgDn();
  void JUV_Pb_Top();
  void JUV_Pb_Bottom();
  void JUV_Pb_Enter();
  void JUV_Pb_Extra();
  void JUV_Pb_Excel();
  void SLE_Clicked(int line);
  void SLE_DblClicked(int line);
  // The navigation and choice keys; false for a key it does not take.
  bool Keyboard(int key);

  // The background of every cell, [line - 1][column - 1]: 7 the marked
  // record line, 3 the marked marker line, -47 unmarked, or a rule colour.
  std::vector<std::vector<int>> MarkColors() const;

  int nZeilen() const { return lines_; }
  int columns() const { return static_cast<int>(columns_.size()); }
  int nAktuell() const { return nAktuell_; }
  int nRecNoReturn() const { return nRecNoReturn_; }
  // Line `line` (1 = bottom).
  const PickerLine& ShowAr(int line) const { return show_[static_cast<size_t>(line - 1)]; }
  uint32_t aRecNo(int line) const { return recnos_[static_cast<size_t>(line - 1)]; }
  const std::vector<ColorPair>& aColors(int line) const {
    return colors_[static_cast<size_t>(line - 1)];
  }
  const plat::Value& SKey() const { return skey_; }
  const JuvDbInfoArgs& args() const { return args_; }

  // Called with true when a fill starts and false when it ends: the main
  // window's busy light, when the window sets it.
  std::function<void(bool busy)> busy_light;

 private:
  struct Column {
    PickerColumn row;
    std::optional<PickerExpression> expression;
    plat::xbase::CompiledPicture picture;  // numbers
    bool blank_zero = false;               // "NICHTNULL"
  };
  struct Relation {
    PickerRelation row;
    PickerExpression key;
    plat::table::WorkArea* area = nullptr;  // not owned
  };
  struct Filter {
    PickerFilterRow row;
    std::optional<PickerExpression> field;  // none for "ODER" / "UND"
  };
  struct Rule {
    PickerColorRule row;
    PickerExpression expression;
  };

  explicit PickerPage(const JuvDbInfoArgs& args);

  plat::table::WorkArea& Select();  // the browsed table, made current
  plat::table::WorkArea& SelectOrdered();  // and in order KeyNr
  plat::Value CurrentKey();
  bool BeyondMax();  // at the end, or the key above MaxKey
  bool BeforeMin();  // at the beginning, or the key below MinKey
  // Whether the current key lies beyond `bound` (above when `upper`).
  bool KeyBeyond(const plat::Value& bound, bool upper);
  // Whether no key can lie beyond `bound`, so it needs no comparison.
  bool BoundOpen(const plat::Value& bound, bool upper) const;
  void PositionRelations();
  // The text of the column for the current records, written over `out`.
  void ColumnText(const Column& column, std::string& out) const;
  void ColumnText(const Column& column, const plat::Value& value, std::string& out) const;
  // JUV_DB_Ln written over `line`, reusing its texts' buffers.
  void FillLine(PickerLine& line);
  // Get_Color written over `pairs`.
  void FillColors(std::vector<ColorPair>& pairs, bool with_rules = true);
  void BlankOut(PickerLine& line) const;
  PickerLine BlankLine() const;
  PickerLine MarkerLine(const char* marker) const;
  void Seek(const plat::Value& key);
  void RefillFromCurrentKey();
  // Bottom's page: the records before the current one above it, the
  // current one on the bottom line and marked.
  void ShowPageEndingAtCurrent();
  // Start's move to the range's first page when the start record is on it.
  void MarkStartOnFirstPage();
  bool IsMarker(int line) const;

  JuvDbInfoArgs args_;
  int lines_ = kPickerDefaultLines;
  plat::table::WorkArea* area_ = nullptr;  // the browsed table; not owned
  int area_number_ = 0;
  std::optional<PickerExpression> key_expression_;  // for keys that are not text
  std::vector<Column> columns_;
  std::vector<Relation> relations_;
  std::vector<Filter> filters_;
  std::vector<Rule> rules_;
  bool has_rules_ = false;
  bool refusal_shown_ = false;  // the box naming a refused order came once

  std::string key_;  // the current key, kept for its buffer
  plat::Value skey_;
  std::vector<PickerLine> show_;             // [line - 1]
  std::vector<uint32_t> recnos_;             // [line - 1]
  std::vector<std::vector<ColorPair>> colors_;  // [line - 1]
  int nAktuell_ = 0;
  int nRecNoReturn_ = 0;
};

}  // namespace juv
