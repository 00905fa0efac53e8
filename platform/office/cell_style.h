#pragma once
// What a cell or a column looks like: font, fill from the palette, number
// format, alignment, protection. The defaults are a new workbook's.
//
// Thread safety: a plain value.

#include <string>

namespace plat::office {

// Alignment values as the workbook's object model writes them.
inline constexpr int kAlignGeneral = 1;
inline constexpr int kAlignTop = -4160;
inline constexpr int kAlignNone = 0;

inline constexpr const char* kDefaultFont = "Calibri";
inline constexpr double kDefaultFontSize = 11;

struct CellStyle {
  std::string font_name = kDefaultFont;
  double font_size = kDefaultFontSize;
  bool bold = false;
  int fill = 0;                 // palette colour index; 0: none
  std::string number_format;    // empty: General
  int horizontal = kAlignNone;  // kAlignGeneral or none
  int vertical = kAlignNone;    // kAlignTop or none (bottom)
  bool locked = true;           // only counts on a protected sheet

  bool operator==(const CellStyle&) const = default;
};

}  // namespace plat::office
