#pragma once
// How captions are shown. A static's caption follows the Windows rule for
// "&": "&&" shows one "&", a lone "&" marks the next letter and is not shown.
// A button's caption marks its shortcut letter with the first "~", which is
// not shown either.
// Thread safety: pure functions.

#include <string>
#include <string_view>

namespace plat::gui {

std::string StaticShownText(std::string_view caption);
std::string TildeShownText(std::string_view caption);

}  // namespace plat::gui
