#include "framework/lookup/picker_page.h"

#include <algorithm>
#include <utility>

#include "framework/access/kept_orders.h"
#include "framework/base/main_window_config.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/table/table_context.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::Value;
using plat::xbase::Greater;
using plat::xbase::Less;

constexpr char kEof[] = "[EOF]";
constexpr char kBof[] = "[BOF]";
constexpr char kContains[] = "ENTH\xC4LT";  // ENTHÄLT
constexpr int kMemoLineLength = 80;
constexpr int kColorMarkedRecord = plat::gui::kColorYellow;
constexpr int kColorMarkedMarker = plat::gui::kColorRed;
constexpr int kColorUnmarked = plat::gui::kSysColorEntryField;
constexpr int kServerKeyRun = 10;  // a high byte of a last key grows into this many CHR(255)

bool ServerInUse() {
  return oMainWindow().lADS_Datenbank || !oMainWindow().cADS_Local_Server.empty();
}

// The server sorts beyond a single CHR(255); a run of them still closes the range.
Value ServerMaxKey(const Value& key) {
  if (!key.IsChar()) return key;
  const std::string run(kServerKeyRun, '\xFF');
  std::string text = plat::xbase::StrTran(key.AsString(), "\xFF", run);
  text = plat::xbase::StrTran(text, "\xFE", run);
  return Value(text);
}

// The memo as one line of 80 characters.
std::string MemoLine(const std::string& memo) {
  std::string line = plat::xbase::StrTran(memo, "\r\n", " ");
  std::replace(line.begin(), line.end(), '\n', ' ');
  return plat::xbase::PadR(line, kMemoLineLength);
}

bool IsGroupWord(const std::string& field, std::string_view word) {
  return plat::xbase::AllTrim(field) == word;
}

}  // namespace

PickerPage::PickerPage(const JuvDbInfoArgs& args) : args_(args) {}

plat::Result<std::unique_ptr<PickerPage>> PickerPage::Make(const JuvDbInfoArgs& args) {
  std::unique_ptr<PickerPage> page(new PickerPage(args));
  JuvDbInfoArgs& a = page->args_;
  if (a.aFelder.empty()) return plat::Status::InvalidArgument("JUV_DBINFO without columns");
  if (a.aFelder.size() > kPickerMaxColumns) a.aFelder.resize(kPickerMaxColumns);
  page->lines_ = std::clamp(a.nZeilen, 1, kPickerMaxLines);
  if (ServerInUse()) a.MaxKey = ServerMaxKey(a.MaxKey);

  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  page->area_ = tables.Find(a.Datei);
  page->area_number_ = tables.Number(a.Datei);
  if (page->area_ == nullptr) return plat::Status::NotFound(a.Datei + " is not open");
  if (plat::Status s = page->area_->SetOrder(a.KeyNr); !s.ok()) {
    (void)ShowReadRefusal(*page->area_, s);
    return s;
  }
  auto compile = [](std::string_view text,
                    std::string_view selected) -> plat::Result<PickerExpression> {
    plat::Result<PickerExpression> e = PickerExpression::Compile(text, selected);
    if (!e.ok()) return plat::Status::InvalidArgument(std::string(text) + ": " + e.status().message());
    return e;
  };
  // Bounds that are not text compare with the key as a value.
  if (!a.MinKey.IsChar() || !a.MaxKey.IsChar()) {
    plat::Result<PickerExpression> key = compile(page->area_->KeyExpression(), a.Datei);
    if (!key.ok()) return key.status();
    page->key_expression_ = std::move(*key);
  }
  for (const PickerColumn& row : a.aFelder) {
    Column column{row, std::nullopt, {}, false};
    column.picture = plat::xbase::CompiledPicture(row.picture.value_or(""));
    column.blank_zero = row.options && plat::xbase::Upper(*row.options) == "NICHTNULL";
    if (const std::string* text = std::get_if<std::string>(&row.value)) {
      plat::Result<PickerExpression> e = compile(*text, a.Datei);
      if (!e.ok()) return e.status();
      column.expression = std::move(*e);
    }
    page->columns_.push_back(std::move(column));
  }
  // Each key is evaluated while the related table before it is selected.
  std::string selected = a.Datei;
  for (const PickerRelation& row : a.QDatAr) {
    plat::Result<PickerExpression> key = compile(row.key, selected);
    if (!key.ok()) return key.status();
    plat::table::WorkArea* area = tables.Find(row.alias);
    if (area == nullptr) return plat::Status::InvalidArgument(row.alias + " is not open");
    if (plat::Status s = area->SetOrder(row.order); !s.ok()) {
      (void)ShowReadRefusal(*area, s);
      return s;
    }
    page->relations_.push_back({row, std::move(*key), area});
    selected = row.alias;
  }
  for (const PickerFilterRow& row : a.FilterAr) {
    Filter filter{row, std::nullopt};
    if (!IsGroupWord(row.field, "ODER") && !IsGroupWord(row.field, "UND")) {
      // A plain field name always means a field of the browsed table.
      const std::string text = row.field.find("->") != std::string::npos
                                   ? row.field
                                   : a.Datei + "->" + plat::xbase::AllTrim(row.field);
      plat::Result<PickerExpression> e = compile(text, a.Datei);
      if (!e.ok()) return e.status();
      filter.field = std::move(*e);
    }
    page->filters_.push_back(std::move(filter));
  }
  page->has_rules_ = a.aSpecialColor.has_value();
  if (a.aSpecialColor) {
    for (const PickerColorRule& row : *a.aSpecialColor) {
      plat::Result<PickerExpression> e = compile(row.expression, a.Datei);
      if (!e.ok()) return e.status();
      page->rules_.push_back({row, std::move(*e)});
    }
  }
  const size_t n = static_cast<size_t>(page->lines_);
  page->show_.assign(n, page->BlankLine());
  page->recnos_.assign(n, 0);
  page->colors_.assign(n, {});
  page->nAktuell_ = page->lines_;
  return page;
}

plat::table::WorkArea& PickerPage::Select() {
  (void)plat::table::CurrentTableContext().Select(area_number_);
  return *area_;
}

plat::table::WorkArea& PickerPage::SelectOrdered() {
  plat::table::WorkArea& area = Select();
  // Setting the order again would make the next skip find its place anew.
  if (area.order() != args_.KeyNr) (void)area.SetOrder(args_.KeyNr);
  return area;
}

Value PickerPage::CurrentKey() {
  if (area_->eof()) return key_expression_ ? Value() : Value(std::string());
  if (key_expression_) return key_expression_->Evaluate();
  plat::Result<std::string> key = area_->KeyValue();
  return Value(key.ok() ? std::move(*key) : std::string());
}

bool PickerPage::BoundOpen(const Value& bound, bool upper) const {
  if (key_expression_ || !bound.IsChar()) return false;
  const std::string& text = bound.AsString();
  if (!upper) return text.empty();  // no text sorts below the empty one
  // Without EXACT a key takes part only as far as the bound is long, and no
  // byte sorts above CHR(255).
  return !plat::CurrentSettings().exact && text.find_first_not_of('\xFF') == std::string::npos;
}

bool PickerPage::KeyBeyond(const Value& bound, bool upper) {
  if (BoundOpen(bound, upper)) return false;
  int c = 0;
  if (!key_expression_ && bound.IsChar()) {
    // The key as text, as CurrentKey gives it, without a Value around it.
    if (area_->eof() || !area_->KeyValue(key_).ok()) key_.clear();
    const int number = area_->order();
    const plat::table::GermanSequence* german =
        number > 0 && area_->KeptOrderAt(number) == nullptr ? area_->OrderAt(number).german
                                                            : nullptr;
    if (german != nullptr) {
      // In the sequence the order follows, as far as the bound is long
      // (without EXACT) or whole.
      const std::string& text = bound.AsString();
      const std::string_view key =
          plat::CurrentSettings().exact ? std::string_view(key_)
                                        : std::string_view(key_).substr(0, text.size());
      c = plat::table::CompareGerman(*german, key, text);
      if (c == 0 && key.size() != text.size()) c = key.size() < text.size() ? -1 : 1;
    } else {
      c = plat::xbase::CompareText(key_, bound.AsString(), plat::CurrentSettings().exact);
    }
  } else {
    const std::optional<int> compared = plat::xbase::Compare(CurrentKey(), bound);
    if (!compared) return false;
    c = *compared;
  }
  return upper ? c > 0 : c < 0;
}

bool PickerPage::BeyondMax() { return area_->eof() || KeyBeyond(args_.MaxKey, true); }
bool PickerPage::BeforeMin() { return area_->bof() || KeyBeyond(args_.MinKey, false); }

void PickerPage::Seek(const Value& key) {
  plat::table::WorkArea& area = SelectOrdered();
  plat::Result<bool> found = area.Seek(key, {.soft = true});
  // A refused order is named once, not at every page turned.
  if (!found.ok() && !refusal_shown_) refusal_shown_ = ShowReadRefusal(area, found.status());
}

bool PickerPage::RangeEmpty() {
  // From the search key: a start past the range's last record finds nothing,
  // even when records of the range lie before it.
  Seek(args_.SKey);
  return BeyondMax();
}

void PickerPage::PositionRelations() {
  for (Relation& relation : relations_) {
    const Value key = relation.key.Evaluate();
    plat::Result<bool> found = relation.area->Seek(key, {.soft = true});
    if (!found.ok() && !refusal_shown_) {
      refusal_shown_ = ShowReadRefusal(*relation.area, found.status());
    }
    if (!found.ok() || !*found) {
      // At the end every field reads empty: the line shows blanks.
      (void)relation.area->GoBottom();
      (void)relation.area->Skip(1);
    }
  }
  if (!relations_.empty()) {
    (void)plat::table::CurrentTableContext().Select(relations_.back().row.alias);
  }
}

void PickerPage::ColumnText(const Column& column, const Value& value, std::string& out) const {
  const PickerColumn& row = column.row;
  if (value.type() == 'M' && column.expression) {
    out = MemoLine(value.AsString());
  } else if (value.IsChar()) {
    if (row.start == 1) {
      out = value.AsString();
    } else {
      out = plat::xbase::SubStr(value.AsString(), row.start, row.length);
    }
  } else if (value.IsNumeric()) {
    if (column.blank_zero && value.AsNumber() == 0) {
      out.clear();
    } else {
      column.picture.Format(value, out);
    }
  } else if (value.IsDate()) {
    out = plat::xbase::Transform(value, "@D");
  } else {
    out = plat::xbase::Transform(value, "");  // logicals "T"/"F", nil ""
  }
}

void PickerPage::ColumnText(const Column& column, std::string& out) const {
  // A text field alone is copied from the record as it stands.
  if (const std::optional<std::string_view> text = column.expression->FieldText()) {
    if (column.row.start == 1) {
      out.assign(*text);
    } else {
      out = plat::xbase::SubStr(*text, column.row.start, column.row.length);
    }
    return;
  }
  ColumnText(column, column.expression->Evaluate(), out);
}

void PickerPage::FillLine(PickerLine& line) {
  PositionRelations();
  Select();
  line.resize(columns_.size());
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    if (column.expression) {
      ColumnText(column, line[i]);
    } else {
      const int selected = tables.current();
      const Value value = std::get<std::function<Value()>>(column.row.value)();
      (void)tables.Select(selected);
      ColumnText(column, value, line[i]);
    }
  }
}

PickerLine PickerPage::JUV_DB_Ln() {
  PickerLine line;
  FillLine(line);
  return line;
}

bool PickerPage::Filter_Chk() {
  PositionRelations();
  if (filters_.empty()) return true;
  auto in_range = [](const Filter& f) {
    const Value v = f.field->Evaluate();
    return !Less(v, f.row.low) && !Greater(v, f.row.high);
  };
  const size_t n = filters_.size();
  if (n > 1 && IsGroupWord(filters_[0].row.field, "ODER")) {
    size_t i = 1;
    bool result = false;
    for (; i < n && filters_[i].field; ++i) {
      if (in_range(filters_[i])) {
        result = true;
        break;
      }
    }
    if (!result) return false;
    while (i < n && !IsGroupWord(filters_[i].row.field, "UND")) ++i;
    for (++i; i < n; ++i) {
      if (filters_[i].field && !in_range(filters_[i])) return false;
    }
    return true;
  }
  bool result = true;
  for (const Filter& f : filters_) {
    if (!f.field) continue;
    const bool contains_row = f.row.high.IsChar() &&
                              f.row.high.AsString().find("STRTRAN") != std::string::npos &&
                              !f.row.low.Empty();
    if (contains_row) {
      const std::string wanted = plat::xbase::Upper(f.row.low.AsString());
      const std::string text = plat::xbase::Upper(f.field->Evaluate().AsString());
      if (text.find(wanted) == std::string::npos) result = false;
    } else if (!in_range(f)) {
      result = false;  // every row is still evaluated
    }
  }
  return result;
}

std::vector<ColorPair> PickerPage::Get_Color(bool with_rules) {
  std::vector<ColorPair> pairs;
  FillColors(pairs, with_rules);
  return pairs;
}

void PickerPage::FillColors(std::vector<ColorPair>& pairs, bool with_rules) {
  pairs.clear();
  if (!with_rules || !has_rules_) {
    pairs.push_back(ColorPair{});
    return;
  }
  for (const Rule& rule : rules_) {
    ColorPair pair{rule.row.column.value_or(1), kColorNoRule};
    const Value v = rule.expression.Evaluate();
    const std::string comparison = rule.row.comparison.value_or("");
    bool holds = false;
    if (comparison == "<") {
      holds = Less(v, rule.row.value);
    } else if (comparison == ">") {
      holds = Greater(v, rule.row.value);
    } else if (comparison == kContains && v.IsChar() && rule.row.value.IsChar()) {
      holds = v.AsString().find(rule.row.value.AsString()) != std::string::npos;
    } else {
      holds = plat::xbase::Equals(v, rule.row.value);
    }
    if (holds) pair.color = rule.row.color;
    pairs.push_back(pair);
  }
}

bool PickerPage::JUV_FindNext(int step) {
  plat::table::WorkArea& area = SelectOrdered();
  const bool forward = step == 1;
  (void)area.Skip(forward ? 1 : step);
  // Both bounds: the record a scroll starts from may have got a key outside
  // the range from another workstation, and the skip then starts out there.
  auto outside = [&] { return BeyondMax() || BeforeMin(); };
  if (outside()) return false;
  if (filters_.empty()) return true;
  for (;;) {
    if (Filter_Chk()) return true;
    (void)Select().Skip(forward ? 1 : step);
    if (outside()) return false;
  }
}

PickerLine PickerPage::BlankLine() const { return PickerLine(columns_.size(), " "); }

void PickerPage::BlankOut(PickerLine& line) const {
  line.resize(columns_.size());
  for (std::string& text : line) text.assign(" ");
}

PickerLine PickerPage::MarkerLine(const char* marker) const {
  PickerLine line = BlankLine();
  if (!line.empty()) line[0] = marker;
  return line;
}

const std::vector<PickerLine>& PickerPage::JUV_Fill(const Value& start, std::string_view mode) {
  if (busy_light) busy_light(true);
  const size_t n = static_cast<size_t>(lines_);
  if (mode == "NEW") {
    // The page is written over the old one: its texts keep their buffers.
    for (PickerLine& line : show_) BlankOut(line);
    recnos_.assign(n, 0);
    for (std::vector<ColorPair>& colors : colors_) colors.clear();
    Seek(start);
    if (BeyondMax()) (void)Select().Skip(-1);
    // A start below the range, or a range that other workstations emptied
    // meanwhile, must not put a record from outside it on the page.
    if (BeforeMin()) Seek(args_.MinKey);
    bool any = !BeyondMax() && !BeforeMin();
    // Without filter rows every record passes, and the first line positions
    // the related tables itself.
    if (any && !filters_.empty() && !Filter_Chk() && !JUV_FindNext(1)) {
      Seek(start);
      any = JUV_FindNext(-1);
    }
    for (size_t i = n; any && i >= 1; --i) {
      recnos_[i - 1] = area_->recno();
      FillLine(show_[i - 1]);
      FillColors(colors_[i - 1]);
      if (!JUV_FindNext(1)) {
        if (i > 1) show_[i - 2][0] = kEof;
        break;
      }
    }
  } else if (mode == "+1") {
    for (size_t i = n - 1; i >= 1; --i) {
      show_[i].swap(show_[i - 1]);
      recnos_[i] = recnos_[i - 1];
      colors_[i].swap(colors_[i - 1]);
    }
    (void)SelectOrdered().Goto(recnos_[0]);
    recnos_[0] = 0;
    colors_[0] = Get_Color(false);
    if (JUV_FindNext(1)) {
      recnos_[0] = area_->recno();
      FillLine(show_[0]);
      FillColors(colors_[0]);
    } else {
      show_[0] = MarkerLine(kEof);
    }
  } else if (mode == "-1") {
    for (size_t i = 0; i + 1 < n; ++i) {
      show_[i].swap(show_[i + 1]);
      recnos_[i] = recnos_[i + 1];
      colors_[i].swap(colors_[i + 1]);
    }
    (void)SelectOrdered().Goto(recnos_[n - 1]);
    recnos_[n - 1] = 0;
    colors_[n - 1] = Get_Color(false);
    if (JUV_FindNext(-1)) {
      recnos_[n - 1] = area_->recno();
      FillLine(show_[n - 1]);
      FillColors(colors_[n - 1]);
    } else {
      show_[n - 1] = MarkerLine(kBof);
    }
  }
  if (busy_light) busy_light(false);
  return show_;
}

bool PickerPage::Start() {
  skey_ = args_.SKey;
  JUV_Fill(skey_, "NEW");
  // A one-line picker has only its one line to tell an empty page by.
  const bool empty = ShowAr(lines_)[0] == " " && (lines_ == 1 || ShowAr(lines_ - 1)[0] == " ");
  if (empty) return false;
  nAktuell_ = lines_;
  MarkStartOnFirstPage();
  for (int i = 0; i < args_.aCursorUpDown[0]; ++i) JUV_Pb_Up();
  for (int i = 0; i < args_.aCursorUpDown[1]; ++i) JUV_Pb_Dn();
  if (ShowAr(nAktuell_)[0] == kEof) JUV_Pb_Up();
  return true;
}

void PickerPage::MarkStartOnFirstPage() {
  const uint32_t start = aRecNo(lines_);
  if (start == 0) return;
  JUV_Pb_Top();
  for (int line = lines_; line >= 1; --line) {
    if (aRecNo(line) == start) {
      nAktuell_ = line;
      return;
    }
  }
  JUV_Fill(skey_, "NEW");
  nAktuell_ = lines_;
}

void PickerPage::JUV_Pb_Dn() {
  if (ShowAr(nAktuell_)[0] == kEof) return;
  if (nAktuell_ == 1) {
    JUV_Fill(Value(), "+1");
  } else {
    --nAktuell_;
  }
}

void PickerPage::JUV_Pb_Up() {
  if (ShowAr(nAktuell_)[0] == kBof) return;
  if (nAktuell_ == lines_) {
    JUV_Fill(Value(), "-1");
  } else {
    ++nAktuell_;
  }
}

void PickerPage::RefillFromCurrentKey() {
  Select();
  const Value key = CurrentKey();
  JUV_Fill(key, "NEW");
  nAktuell_ = lines_;
}

void PickerPage::JUV_Pb_PgDn() {
  if (aRecNo(1) == 0) {
    // The page holds the range's end: the mark goes to its last record, as
    // a page forward would have shown it.
    for (int line = 1; line <= lines_; ++line) {
      if (aRecNo(line) != 0) {
        nAktuell_ = line;
        break;
      }
    }
    return;
  }
  (void)Select().Goto(aRecNo(1));
  RefillFromCurrentKey();
}

void PickerPage::JUV_Pb_PgUp() {
  const uint32_t top = aRecNo(lines_);
  if (top == 0) return;
  plat::table::WorkArea& area = Select();
  (void)area.Goto(top);
  (void)area.Skip(-1);
  if (BeforeMin()) return;  // the first page already
  (void)area.Goto(top);
  if (!filters_.empty()) {
    for (int step = 0; step < lines_ - 1; ++step) {
      bool found = false;
      while (!found && !KeyBeyond(args_.MinKey, false) && !area_->bof()) {
        (void)Select().Skip(-1);
        found = Filter_Chk();
        Select();
      }
      Select();
      if (BeforeMin()) {
        (void)area.Skip(1);
        break;
      }
    }
  } else {
    (void)area.Skip(-(lines_ - 1));
    if (KeyBeyond(args_.MinKey, false)) Seek(args_.MinKey);
  }
  Select();
  skey_ = CurrentKey();
  JUV_Fill(skey_, "NEW");
  nAktuell_ = lines_;
  for (int line = 1; line <= lines_; ++line) {
    if (aRecNo(line) != 0) {
      nAktuell_ = line;
      break;
    }
  }
}

void PickerPage::JUV_Pb_Top() {
  Seek(args_.MinKey);
  if (!filters_.empty()) {
    while (!area_->eof() && !KeyBeyond(args_.MaxKey, true)) {
      if (Filter_Chk()) break;
      (void)Select().Skip(1);
    }
  }
  RefillFromCurrentKey();
}

void PickerPage::JUV_Pb_Bottom() {
  if (ServerInUse()) {
    (void)SelectOrdered().GoBottom();
    if (KeyBeyond(args_.MaxKey, true)) Seek(args_.MaxKey);
  } else {
    Seek(args_.MaxKey);
  }
  if (BeyondMax()) {
    (void)Select().Skip(-1);
    if (!filters_.empty()) {
      while (!area_->bof() && !KeyBeyond(args_.MinKey, false)) {
        if (Filter_Chk()) break;
        (void)Select().Skip(-1);
      }
    }
  }
  ShowPageEndingAtCurrent();
}

void PickerPage::ShowPageEndingAtCurrent() {
  Select();
  if (area_->eof() || BeyondMax() || BeforeMin() || (!filters_.empty() && !Filter_Chk())) {
    RefillFromCurrentKey();  // no record of the range: the page shows that
    return;
  }
  // A whole page with the last record on its bottom line: the last record
  // alone on the top line left the page empty below it. A range shorter
  // than a page shows from its first record.
  const uint32_t last = area_->recno();
  bool whole = true;
  for (int step = 0; whole && step < lines_ - 1; ++step) {
    whole = JUV_FindNext(-1) && !area_->bof();
  }
  if (!whole) {
    Seek(args_.MinKey);
    if (!filters_.empty()) {
      while (!area_->eof() && !KeyBeyond(args_.MaxKey, true)) {
        if (Filter_Chk()) break;
        (void)Select().Skip(1);
      }
    }
  }
  Select();
  skey_ = CurrentKey();
  JUV_Fill(skey_, "NEW");
  for (int line = 1; line <= lines_; ++line) {
    if (aRecNo(line) == last) {
      nAktuell_ = line;
      return;
    }
  }
  // Equal keys before the page's first record moved the last one off it.
  (void)Select().Goto(last);
  RefillFromCurrentKey();
}

void PickerPage::JUV_Pb_Enter() {
  if (!plat::xbase::Empty(ShowAr(nAktuell_)[0])) nRecNoReturn_ = static_cast<int>(aRecNo(nAktuell_));
}

void PickerPage::JUV_Pb_Extra() {
  if (!plat::xbase::Empty(ShowAr(nAktuell_)[0])) {
    nRecNoReturn_ = -static_cast<int>(aRecNo(nAktuell_));
  }
}

void PickerPage::JUV_Pb_Excel() { nRecNoReturn_ = kPickerExcelExport; }

void PickerPage::SLE_Clicked(int line) {
  if (line >= 1 && line <= lines_ && aRecNo(line) != 0) nAktuell_ = line;
}

void PickerPage::SLE_DblClicked(int line) {
  if (line >= 1 && line <= lines_ && aRecNo(line) != 0) {
    nRecNoReturn_ = static_cast<int>(aRecNo(line));
  }
}

bool PickerPage::Keyboard(int key) {
  using namespace plat::gui;
  if (key == kKeyUp) {
    JUV_Pb_Up();
  } else if (key == kKeyDown) {
    JUV_Pb_Dn();
  } else if (key == kKeyPageUp) {
    JUV_Pb_PgUp();
  } else if (key == kKeyPageDown) {
    JUV_Pb_PgDn();
  } else if (key == kKeyCtrl + kKeyPageUp || key == kKeyAlt + kKeyPageUp || key == kKeyHome ||
             key == kKeyCtrl + kKeyHome) {
    JUV_Pb_Top();
  } else if (key == kKeyCtrl + kKeyPageDown || key == kKeyAlt + kKeyPageDown || key == kKeyEnd ||
             key == kKeyCtrl + kKeyEnd) {
    JUV_Pb_Bottom();
  } else if (key == kKeyReturn) {
    JUV_Pb_Enter();
  } else if (key == kKeyCtrlReturn) {
    if (args_.cExtraButton.empty()) {
      JUV_Pb_Enter();
    } else {
      JUV_Pb_Extra();
    }
  } else {
    return false;
  }
  return true;
}

bool PickerPage::IsMarker(int line) const {
  const std::string& first = ShowAr(line)[0];
  return first == kEof || first == kBof;
}

std::vector<std::vector<int>> PickerPage::MarkColors() const {
  std::vector<std::vector<int>> colors(static_cast<size_t>(lines_));
  for (int line = 1; line <= lines_; ++line) {
    std::vector<int>& row = colors[static_cast<size_t>(line - 1)];
    const bool marked = line == nAktuell_;
    if (IsMarker(line)) {
      row.assign(columns_.size(), marked ? kColorMarkedMarker : kColorUnmarked);
      continue;
    }
    for (int column = 1; column <= columns(); ++column) {
      int color = marked ? kColorMarkedRecord : kColorUnmarked;
      for (const ColorPair& pair : aColors(line)) {
        if (pair.column == column && pair.color != kColorNoRule) {
          color = pair.color;  // a rule colour wins on the marked line too
          break;
        }
      }
      row.push_back(color);
    }
  }
  return colors;
}

}  // namespace juv
