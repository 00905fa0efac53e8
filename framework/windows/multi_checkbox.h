#pragma once
// JUV_MULTI_CHECKBOX: asks the user to pick exactly one of several options.
// A modal window shows one check box per option, of which at most one is
// ticked at a time (ticking one clears the others; the first is ticked at
// the start), a confirm button of the caller's caption and "~Abbruch". It
// answers the number of the ticked option when confirmed, 0 when closed any
// other way; confirming with nothing ticked keeps the window open.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dialog.h"

namespace juv {

// `caller` comes back to the front with the focus when the window closes.
int JUV_MULTI_CHECKBOX(plat::gui::Dialog* caller, std::string_view title,
                       std::string_view heading, const std::vector<std::string>& options,
                       std::string_view confirm_caption);

}  // namespace juv
