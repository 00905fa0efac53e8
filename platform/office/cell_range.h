#pragma once
// A rectangle of cells in the A1 reference style: "B5", "B5:D5", or whole
// columns "B:D". Rows and columns count from 1; a whole-column range has
// rows 1 to kMaxRows.
//
// Thread safety: plain values and functions.

#include <optional>
#include <string>
#include <string_view>

namespace plat::office {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct CellRange {
  int first_row = 1;
  int first_col = 1;
  int last_row = 1;
  int last_col = 1;

  bool whole_columns() const { return first_row == 1 && last_row == kMaxRows; }
  bool Contains(int row, int col) const {
    return row >= first_row && row <= last_row && col >= first_col && col <= last_col;
  }
};

// "A" for 1, "Z" for 26, "AA" for 27, ... "XFD" for 16384; "" outside.
std::string ColumnLetters(int col);
// 1 for "A" (either case); nullopt for anything but letters of a column.
std::optional<int> ColumnNumber(std::string_view letters);
// Parses a reference (see above); nullopt for anything else.
std::optional<CellRange> ParseRange(std::string_view reference);

}  // namespace plat::office
