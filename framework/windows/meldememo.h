#pragma once
// JUV_MELDEMEMO: a message whose main part is a long text. Optional heading
// lines stand above a read-only multi-line field with the text, and up to
// three buttons below it; the window runs its own modal event loop on the
// calling thread and answers the key code of the chosen button, as MELDUNG
// does.
//
// Thread safety: UI thread only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/responder.h"
#include "platform/gui/object.h"

namespace juv {

// A heading line: a text across the window, or, with a value, a
// right-aligned label with the value beside it in bold.
struct MeldememoHeading {
  std::string label{};
  std::optional<std::string> value{};
};

// The arguments in their order; empty optionals take the defaults.
struct MeldememoArgs {
  std::string text{};                    // soft line breaks show as blanks
  std::vector<MessageButton> buttons{};  // empty: {{13, "~OK"}}; only three are shown
  std::optional<bool> fixed_font{};      // false: the program font in bold
  std::optional<std::string> title{};    // "JUV Meldung"
  std::vector<MeldememoHeading> headings{};
  std::optional<int> rows{};                      // 10 visible lines of the text
  std::optional<int> width{};                     // 400
  std::optional<std::array<int, 2>> position{};  // none or {0, 0}: centred, written back
  plat::gui::Object* owner = nullptr;             // none: the main window's drawing area
};

inline constexpr int kMeldememoMaxButtons = 3;

// The drawing area's size before scaling: memo width + 20 by
// 90 + 12 × rows + 14 × headings + "FENSTERPLUS".
struct MeldememoLayout {
  int design_width = 0;
  int design_height = 0;
  std::vector<int> button_x;  // design x of each shown button
};
MeldememoLayout LayoutMeldememo(int rows, int width, int headings, int buttons,
                                std::optional<double> fensterplus);

// The key code of the pressed button; 277 for the hidden Alt+Y; 0 when the
// window was closed without a button. A button whose key code is 0 does not
// end the window.
int JUV_MELDEMEMO(MeldememoArgs& args);
inline int JUV_MELDEMEMO(MeldememoArgs&& args) { return JUV_MELDEMEMO(args); }

}  // namespace juv
