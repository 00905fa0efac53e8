#pragma once
// Small helpers the standard windows share: a rectangular frame of four
// filled statics, and a compound font name at another size.
// Thread safety: JUV_FRAME_DRAW on the UI thread; JUV_FONTRESIZE anywhere.

#include <string>
#include <string_view>

#include "platform/gui/object.h"

namespace juv {

// Draws a frame on `parent` from four statics filled with the foreground
// colour: upper, lower, left and right edge, in that order. x, y, width and
// top are design values and are scaled; `top` is the y of the upper edge,
// not a height. The thickness is in screen pixels. The parent keeps the
// statics.
void JUV_FRAME_DRAW(plat::gui::Object* parent, int x, int y, int width, int top, int thickness = 1);

// "10.Arial" at factor 1.5 is "15.Arial": the leading point size times the
// factor, cut to a whole number. A name without a leading size, or without
// ".", comes back unchanged.
std::string JUV_FONTRESIZE(std::string_view font, double factor);

}  // namespace juv
