#include "framework/windows/choice_page.h"

#include <algorithm>
#include <utility>

#include "platform/xbase/transform.h"

namespace juv {
namespace {

constexpr char kBof[] = "[BOF]";
constexpr char kEof[] = "[EOF]";

}  // namespace

ChoicePage::ChoicePage(std::vector<ChoiceEntry> aChoiceAr, int columns, int nZeilen,
                       std::string cNumMaske, ChoiceColors aColors, int nStart, bool lMarkLast)
    : entries_(std::move(aChoiceAr)),
      columns_(std::clamp(columns, 1, kChoiceMaxColumns)),
      rows_(std::clamp(nZeilen, 1, kChoiceMaxRows)),
      mask_(std::move(cNumMaske)),
      colors_(std::move(aColors)),
      current_(rows_) {
  const int count = static_cast<int>(entries_.size());
  // The page is filled as far as the list allows, so that no entry before
  // the start hides while rows stay empty: a short list shows all of it.
  const int entry = std::clamp(nStart, 1, std::max(count, 1));
  Fill(FullPageStart(entry));
  current_ = RowOf(entry);
  if (lMarkLast && count > 0) pending_downs_ = current_ - LowestRowWithEntry();
}

int ChoicePage::FullPageStart(int entry) const {
  const int count = static_cast<int>(entries_.size());
  return std::max(std::min(entry, count - rows_ + 1), 1);
}

int ChoicePage::RowOf(int entry) const {
  for (int row = 1; row <= rows_; ++row) {
    if (rec_no_[row - 1] == entry) return row;
  }
  return rows_;
}

void ChoicePage::Fill(int start) {
  show_.assign(rows_, ChoiceEntry(columns_, plat::Value(" ")));
  rec_no_.assign(rows_, 0);
  const int count = static_cast<int>(entries_.size());
  int n = start;
  for (int row = rows_; row >= 1; --row) {
    if (n > count) {
      MakeMarker(row, kEof);
      break;
    }
    CopyEntry(row, n);
    ++n;
  }
}

void ChoicePage::CopyEntry(int row, int entry) {
  ChoiceEntry& shown = show_[row - 1];
  const ChoiceEntry& values = entries_[entry - 1];
  for (int j = 0; j < columns_; ++j) {
    shown[j] = j < static_cast<int>(values.size()) ? values[j] : plat::Value();
  }
  rec_no_[row - 1] = entry;
}

void ChoicePage::MakeMarker(int row, const char* marker) {
  ChoiceEntry& shown = show_[row - 1];
  std::fill(shown.begin(), shown.end(), plat::Value(" "));
  shown[0] = plat::Value(marker);
  rec_no_[row - 1] = 0;
}

void ChoicePage::ScrollTowardsEnd() {
  for (int i = rows_ - 1; i >= 1; --i) {
    show_[i] = show_[i - 1];
    rec_no_[i] = rec_no_[i - 1];
  }
  const int bottom = rec_no_[0];
  if (bottom != 0 && bottom < static_cast<int>(entries_.size())) {
    CopyEntry(1, bottom + 1);
  } else {
    MakeMarker(1, kEof);
  }
}

void ChoicePage::ScrollTowardsStart() {
  for (int i = 0; i < rows_ - 1; ++i) {
    show_[i] = show_[i + 1];
    rec_no_[i] = rec_no_[i + 1];
  }
  const int top = rec_no_[rows_ - 1];
  if (top > 1) {
    CopyEntry(rows_, top - 1);
  } else {
    MakeMarker(rows_, kBof);
  }
}

bool ChoicePage::IsMarkerRow(int row) const {
  const plat::Value& first = show_[row - 1][0];
  return first.IsChar() && (first.AsString() == kEof || first.AsString() == kBof);
}

int ChoicePage::LowestRowWithEntry() const {
  for (int row = 1; row <= rows_; ++row) {
    if (rec_no_[row - 1] != 0) return row;
  }
  return current_;
}

int ChoicePage::HighestRowWithEntry() const {
  for (int row = rows_; row >= 1; --row) {
    if (rec_no_[row - 1] != 0) return row;
  }
  return current_;
}

std::string ChoicePage::CellText(int row, int column) const {
  const plat::Value& v = show_[row - 1][column - 1];
  if (v.IsChar()) return v.AsString();
  if (v.IsNumeric()) return plat::xbase::Transform(v, mask_);
  if (v.IsDate()) return plat::xbase::Transform(v, "@D");
  return "";
}

int ChoicePage::CellColor(int row, int column) const {
  int color = kChoiceColorPlain;
  if (row == current_) color = IsMarkerRow(row) ? kChoiceColorMarkedMarker : kChoiceColorMarked;
  const int entry = rec_no_[row - 1];
  if (entry != 0 && entry <= static_cast<int>(colors_.size())) {
    const std::vector<std::optional<int>>& own = colors_[entry - 1];
    if (column <= static_cast<int>(own.size()) && own[column - 1]) color = *own[column - 1];
  }
  return color;
}

// The marked line never goes onto a marker or a blank row: they are no choice.
void ChoicePage::Up() {
  if (current_ == rows_) {
    if (rec_no_[rows_ - 1] > 1) ScrollTowardsStart();
  } else if (rec_no_[current_] != 0) {
    ++current_;
  }
}

void ChoicePage::Down() {
  if (current_ == 1) {
    const int bottom = rec_no_[0];
    if (bottom != 0 && bottom < static_cast<int>(entries_.size())) ScrollTowardsEnd();
  } else if (rec_no_[current_ - 2] != 0) {
    --current_;
  }
}

void ChoicePage::PageUp() {
  const int top = rec_no_[rows_ - 1];
  if (top == 0) return;
  if (top == 1) {
    current_ = rows_;
    return;
  }
  Fill(std::max(top - rows_, 1));
  current_ = LowestRowWithEntry();
}

void ChoicePage::PageDown() {
  const int bottom = rec_no_[0];
  if (bottom != 0) {
    Fill(FullPageStart(bottom));
    current_ = RowOf(bottom);
  } else {
    current_ = LowestRowWithEntry();
  }
}

void ChoicePage::Top() {
  Fill(1);
  current_ = rows_;
}

void ChoicePage::Bottom() {
  const int count = static_cast<int>(entries_.size());
  Fill(FullPageStart(std::max(count, 1)));
  current_ = count > 0 ? RowOf(count) : rows_;
}

void ChoicePage::Enter(std::optional<int> factor) {
  const plat::Value& first = show_[current_ - 1][0];
  const bool choosable =
      (first.IsChar() && !first.AsString().empty()) || first.IsNumeric() || first.IsDate();
  if (!choosable) return;
  ret_ = rec_no_[current_ - 1] * factor.value_or(1);
}

void ChoicePage::Click(int row) {
  if (row < 1 || row > rows_ || rec_no_[row - 1] == 0) return;
  current_ = row;
}

void ChoicePage::DblClick(int row) {
  if (row < 1 || row > rows_ || rec_no_[row - 1] == 0) return;
  ret_ = rec_no_[row - 1];
}

}  // namespace juv
