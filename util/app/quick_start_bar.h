#pragma once
// The quick-start bar of the main window: one 100-pixel picture button per
// button of the layout (quick_start.h), placed once from the drawing area's
// height at creation and never moved. A click runs the candidate's function
// through the functions the menu runs by name; a candidate whose function is
// not part of the program gets a disabled button, as a menu item does.
// The buttons are noted in aoSchnellstartButtons, where modal windows
// disable and re-enable them.
//
// Thread safety: UI thread only.

#include <string>

#include "framework/dialogs/juv_dialog.h"
#include "util/app/quick_start.h"

namespace juv {

class JUVPushButton;

// Builds the bar on `window` from the configuration and the lists the start
// filled; nothing when the bar is switched off.
void Create_SchnellStartButtons(JUVDialog& window);

// One button on `window`'s drawing area at grid place `slot`, showing
// `picture`, running the function `action` and telling `caption` as its tip.
JUVPushButton* Def_SchnellstartButton(JUVDialog& window, int slot, const ButtonPicture& picture,
                                      const std::string& action, const std::string& caption);

}  // namespace juv
