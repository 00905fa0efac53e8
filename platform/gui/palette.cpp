#include "platform/gui/palette.h"

#include <array>

namespace plat::gui {

std::optional<uint32_t> RgbOfColor(int color) {
  static constexpr std::array<uint32_t, 16> kBasic = {
      0xFFFFFF,  // 0 white
      0x000000,  // 1 black
      0x0000FF,  // 2 blue
      0xFF0000,  // 3 red
      0xFF00FF,  // 4 pink
      0x00FF00,  // 5 green
      0x00FFFF,  // 6 cyan
      0xFFFF00,  // 7 yellow
      0x808080,  // 8 grey
      0x000080,  // 9 dark blue
      0x800000,  // 10 dark red
      0x800080,  // 11 dark pink
      0x008000,  // 12 dark green
      0x008080,  // 13 dark cyan
      0x808000,  // 14 brown
      0xC0C0C0,  // 15 pale grey
  };
  if (color >= 0 && color < static_cast<int>(kBasic.size())) return kBasic[color];
  switch (color) {
    case kSysColorBlack:
      return 0x000000;
    case kSysColorWhite:
      return 0xFFFFFF;
    case kSysColorButtonFace:
      return 0xEFEFEF;
    case kSysColorEntryField:
      return 0xFFFFFF;
    default:
      return std::nullopt;
  }
}

}  // namespace plat::gui
