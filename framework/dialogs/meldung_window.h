#pragma once
// The window of MELDUNG: up to three buttons under the text lines, an
// optional picture at the left, and two hidden buttons reached only by
// Alt+Y (277) and Alt+Q (272). The layout is computed on its own, from design
// values (pixels at size factor 1), so that its numbers can be checked
// without a window.
//
// Thread safety: RunMeldungWindow on the UI thread only (the GUI responder
// brings calls of other threads there); the layout is a pure function.

#include <optional>
#include <string>
#include <vector>

#include "framework/base/responder.h"
#include "platform/gui/object.h"

namespace juv {

struct MeldungScale {
  double size_faktor = 1;
  double icon_plus = 0;        // 0, or 1000 for the large pictures
  double std_font_points = 0;  // unscaled width of one character
};

struct MeldungLayout {
  int design_width = 0;  // 310 to 600
  int design_height = 0;
  int base_width = 0;         // the buttons are centred on it
  int picture_size = 0;       // 0 without a picture
  plat::gui::Size outer;      // the window's outer size in screen pixels
  std::vector<int> button_x;  // design x of each shown button, left to right
  bool centred = false;       // text lines centred, else left-aligned
  struct Box {
    plat::gui::Point position;
    plat::gui::Size size;
  };
  std::vector<Box> lines;  // screen pixels on the drawing area, first line first
};

// `fensterplus`: the local parameter "FENSTERPLUS", when it exists.
MeldungLayout LayoutMeldung(const std::vector<std::string>& lines, int button_count, bool picture,
                            const MeldungScale& scale, std::optional<double> fensterplus);

// Shows the message and returns the key code (a button's key, 0, 272 or
// 277). While it is open the registered windows and the main menu are
// disabled. No buttons give one "~OK" (13); only the first three are shown.
// REQUIRES: the UI thread.
int RunMeldungWindow(const MeldungArgs& args);

}  // namespace juv
