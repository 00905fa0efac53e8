#include "platform/office/cell_range.h"

namespace plat::office {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One end of a range: letters and optional digits.
bool ParseEnd(std::string_view text, int* col, std::optional<int>* row) {
  size_t i = 0;
  while (i < text.size() && IsLetter(text[i])) ++i;
  std::optional<int> number = ColumnNumber(text.substr(0, i));
  if (!number) return false;
  *col = *number;
  if (i == text.size()) {
    row->reset();
    return true;
  }
  long value = 0;
  for (size_t j = i; j < text.size(); ++j) {
    if (!IsDigit(text[j])) return false;
    value = value * 10 + (text[j] - '0');
    if (value > kMaxRows) return false;
  }
  if (value < 1) return false;
  *row = static_cast<int>(value);
  return true;
}

}  // namespace

std::string ColumnLetters(int col) {
  if (col < 1 || col > kMaxColumns) return "";
  std::string letters;
  while (col > 0) {
    const int rest = (col - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + rest));
    col = (col - 1) / 26;
  }
  return letters;
}

std::optional<int> ColumnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  int col = 0;
  for (char c : letters) {
    if (!IsLetter(c)) return std::nullopt;
    const char upper = (c >= 'a') ? static_cast<char>(c - 'a' + 'A') : c;
    col = col * 26 + (upper - 'A' + 1);
  }
  if (col > kMaxColumns) return std::nullopt;
  return col;
}

std::optional<CellRange> ParseRange(std::string_view reference) {
  const size_t colon = reference.find(':');
  const std::string_view first = reference.substr(0, colon);
  const std::string_view last =
      colon == std::string_view::npos ? first : reference.substr(colon + 1);
  CellRange range;
  std::optional<int> row1, row2;
  if (!ParseEnd(first, &range.first_col, &row1) || !ParseEnd(last, &range.last_col, &row2)) {
    return std::nullopt;
  }
  if (row1.has_value() != row2.has_value()) return std::nullopt;
  range.first_row = row1.value_or(1);
  range.last_row = row2.value_or(kMaxRows);
  if (range.first_row > range.last_row) std::swap(range.first_row, range.last_row);
  if (range.first_col > range.last_col) std::swap(range.first_col, range.last_col);
  return range;
}

}  // namespace plat::office
