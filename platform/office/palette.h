#pragma once
// The 56 colours of a workbook's default palette, addressed by colour index
// 1 to 56 as a cell interior's ColorIndex is (3 red, 15 grey, 19 light
// yellow, 33 sky blue, 44 gold).
//
// Thread safety: constant data, any thread.

#include <cstdint>
#include <optional>

namespace plat::office {

inline constexpr int kPaletteSize = 56;

// 0xRRGGBB of `index`; nullopt outside 1 to 56.
std::optional<uint32_t> PaletteColor(int index);
// The lowest index of that colour; nullopt when the palette has none.
std::optional<int> PaletteIndex(uint32_t rgb);

}  // namespace plat::office
