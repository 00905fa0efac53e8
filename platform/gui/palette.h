#pragma once
// Colours by the numbers of the GUI library's palette: 0 to 15 the sixteen
// basic colours (7 the highlight yellow, 3 red, 9 dark blue, 10 dark red),
// negative numbers the system colours (-1 black, -2 white, -34 the normal
// background of a check box, -47 the normal background of an entry field).
// Thread safety: pure function.

#include <cstdint>
#include <optional>

namespace plat::gui {

inline constexpr int kColorWhite = 0;
inline constexpr int kColorBlack = 1;
inline constexpr int kColorBlue = 2;
inline constexpr int kColorRed = 3;
inline constexpr int kColorYellow = 7;
inline constexpr int kColorDarkBlue = 9;
inline constexpr int kColorDarkRed = 10;
inline constexpr int kSysColorBlack = -1;
inline constexpr int kSysColorWhite = -2;
inline constexpr int kSysColorButtonFace = -34;
inline constexpr int kSysColorEntryField = -47;

// 0xRRGGBB, or nullopt for a number the palette does not know.
std::optional<uint32_t> RgbOfColor(int color);

}  // namespace plat::gui
