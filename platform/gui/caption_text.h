#pragma once
// How a static's caption is shown: the Windows rule for "&", where "&&"
// shows one "&" and a lone "&" marks the next letter and is not shown.
// Thread safety: pure functions.

#include <string>
#include <string_view>

namespace plat::gui {

std::string StaticShownText(std::string_view caption);

}  // namespace plat::gui
