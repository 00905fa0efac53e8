#pragma once
// The display values of a workstation, chosen once from the desktop size
// while the main window is being constructed: the scale factor, the two
// program fonts, the unscaled character widths and the offset that picks
// the large bitmaps. The configuration loader may replace them afterwards.
//
// Thread safety: start-up only, on the main thread.

#include "framework/base/public_vars.h"

namespace juv {

struct DisplayValues {
  double SizeFaktor = 1;
  const char* JUVFont = "7.Arial";
  const char* JUV_Font_Fix = "7.Courier";
  double FixFontPoints = 8;
  double StdFontPoints = 7;
};

// The row of the scaling table for a desktop `width` in pixels.
DisplayValues DisplayValuesForWidth(int width);

// The smallest desktop on which every window of the large row (factor 2.2)
// fits whole.
struct DesktopPixels {
  int width;
  int height;
};
inline constexpr DesktopPixels kLargeRowDesktop{1600, 1000};

// The row for a desktop of `width` x `height` pixels: the row of its width,
// but a desktop smaller than kLargeRowDesktop takes the row of 1024 to 1279
// pixels instead of the large one, so that every window fits.
DisplayValues DisplayValuesForDesktop(int width, int height);

// The picture offset a factor asks for: 1000 from 1.5 on. Below, the offset
// stays what it was (the updater starts from 1000).
double IconPlusFor(double size_faktor, double icon_plus_before);

// Sets DeskTopSize, the factor, the fonts, the character widths and IconPlus
// of `publics` from the desktop size (DisplayValuesForDesktop).
void init_oMainWindow(int desktop_width, int desktop_height, PublicVariables& publics);

// The size block: the integer part, toward zero, of `design` times the
// current SizeFaktor (read at each call).
int bSizeBlock(double design);

}  // namespace juv
