#pragma once
// How a static's caption is shown: the Windows rule for "&", where "&&"
// shows one "&" and a lone "&" marks the next letter and is not shown; and
// the system's shortcut mark, where the first "~" is not shown and the
// letter after it is underlined (the shortcut manager reads the caption).
// Thread safety: pure functions.

#include <string>
#include <string_view>

namespace plat::gui {

std::string StaticShownText(std::string_view caption);

// Where the underlined shortcut letter stands in StaticShownText's result,
// or npos when the caption marks none.
size_t StaticShortcutPosition(std::string_view caption);

}  // namespace plat::gui
