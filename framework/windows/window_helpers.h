#pragma once
// Small helpers the standard windows share: a rectangular frame of four
// filled statics, a compound font name at another size, a memo on one line,
// the manual's start page, a window to the front and the Esc poll of long
// runs.
// Thread safety: JUV_FONTRESIZE and MEMOSTRING anywhere; SetJUVHelp at
// start-up; the rest on the UI thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/dialog.h"
#include "platform/gui/object.h"

namespace juv {

// The memo on one line of exactly `width` characters: soft line breaks,
// then CR LF, become `separator`; the rest is cut or padded with blanks.
// A lone CR or LF stays.
std::string MEMOSTRING(std::string_view memo, int width = 60, std::string_view separator = " ");

// The help object (oJUVHelp): shows a topic of the help file. Set at start
// only when the help file was found; empty otherwise. Returns the one before.
using HelpViewer = std::function<void(std::string_view topic)>;
HelpViewer SetJUVHelp(HelpViewer viewer);
// The manual's start page, when there is a help object; nothing otherwise.
void JUV_HELP();

// Raises and activates `window` (a window closed meanwhile: nothing).
void JUV_THISTOTOP(plat::gui::Dialog* window);

// True when Esc was typed since the last poll. Typed keys and mouse clicks
// waiting in the queue are consumed; everything else (painting, timers,
// close requests, posted events) keeps its place in the queue.
bool JUV_CHECK_FOR_ESC();

// Draws a frame on `parent` from four statics filled with the foreground
// colour: upper, lower, left and right edge, in that order. x, y, width and
// top are design values and are scaled; `top` is the y of the upper edge,
// not a height. The thickness is in screen pixels. The parent keeps the
// statics.
void JUV_FRAME_DRAW(plat::gui::Object* parent, int x, int y, int width, int top, int thickness = 1);

// The local parameter "FENSTERPLUS": pixels a window is made higher.
std::optional<double> FensterPlus();

// What the standard windows place themselves in: the main window's size
// when it is maximised, else the desktop size (PUBLIC DeskTopSize); and the
// main window's position, which is added to the place.
struct ReferenceArea {
  plat::gui::Size size;
  plat::gui::Point origin;
};
ReferenceArea MainReferenceArea();
// The part of a top-level window's frame above its drawing area.
inline constexpr int kTitleBarHeight =
    plat::gui::kNominalFrame.height - plat::gui::kNominalFrame.width / 2;
// A window of `outer` size centred in that area below the main window's
// title bar; one taller than the room there starts just below the title bar.
plat::gui::Point CentredInReferenceArea(plat::gui::Size outer);

// "10.Arial" at factor 1.5 is "15.Arial": the leading point size times the
// factor, cut to a whole number. A name without a leading size, or without
// ".", comes back unchanged.
std::string JUV_FONTRESIZE(std::string_view font, double factor);

}  // namespace juv
