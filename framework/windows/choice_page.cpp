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
  pending_downs_ = Fill(std::max(nStart, 1), lMarkLast);
}

int ChoicePage::Fill(int start, bool mark_last) {
  show_.assign(rows_, ChoiceEntry(columns_, plat::Value(" ")));
  rec_no_.assign(rows_, 0);
  const int count = static_cast<int>(entries_.size());
  int downs = 0;
  int n = start;
  for (int row = rows_; row >= 1; --row) {
    if (n > count) {
      MakeMarker(row, kEof);
      break;
    }
    CopyEntry(row, n);
    if (mark_last && row != rows_) ++downs;
    ++n;
  }
  return downs;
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

void ChoicePage::Up() {
  if (IsMarkerRow(current_) && show_[current_ - 1][0].AsString() == kBof) return;
  if (current_ == rows_) {
    ScrollTowardsStart();
  } else {
    ++current_;
  }
}

void ChoicePage::Down() {
  if (IsMarkerRow(current_) && show_[current_ - 1][0].AsString() == kEof) return;
  if (current_ == 1) {
    ScrollTowardsEnd();
  } else {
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
  (void)Fill(std::max(top - rows_, 1), false);
  current_ = LowestRowWithEntry();
}

void ChoicePage::PageDown() {
  const int bottom = rec_no_[0];
  if (bottom != 0) {
    (void)Fill(bottom, false);
    current_ = HighestRowWithEntry();
  } else {
    current_ = LowestRowWithEntry();
  }
}

void ChoicePage::Top() {
  (void)Fill(1, false);
  current_ = rows_;
}

void ChoicePage::Bottom() {
  (void)Fill(std::max(static_cast<int>(entries_.size()), 1), false);
  current_ = rows_;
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
