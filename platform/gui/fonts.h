#pragma once
// Fonts by the system's compound names: "<points>.<face>[ <styles>]", as in
// "8.Arial", "8.Courier", "13.Arial bold". Arial and the other Windows sans
// faces become Liberation Sans, Courier becomes Liberation Mono, Times becomes
// Liberation Serif. Sizes are turned into pixels at a pinned 96 dots per inch,
// so a window looks the same on every screen and at every size factor the
// program chooses.
// Thread safety: pure functions.

#include <optional>
#include <string>
#include <string_view>

namespace plat::gui {

struct CompoundFont {
  int points = 0;
  std::string family;  // the host font family
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const CompoundFont&) const = default;
};

inline constexpr int kPinnedDpi = 96;
// The style word a compound name takes for bold ("8.Arial" + " " + it).
inline constexpr char kFontStyleBold[] = "bold";

// nullopt when the name has no "<points>." before a face.
std::optional<CompoundFont> ParseFontCompoundName(std::string_view name);
std::string HostFontFamily(std::string_view face);
int PixelSizeOfPoints(int points);

}  // namespace plat::gui
