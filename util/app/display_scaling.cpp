#include "util/app/display_scaling.h"

#include <cmath>

namespace juv {

DisplayValues DisplayValuesForWidth(int width) {
  if (width > 799 && width <= 1023) return {1.2, "8.Arial", "8.Courier", 9, 7};
  if (width > 1023 && width <= 1279) return {1.7, "13.Arial", "15.Courier", 8, 7};
  if (width >= 1280) return {2.2, "13.Arial", "15.Courier", 8, 7};
  return {1, "7.Arial", "7.Courier", 8, 7};
}

double IconPlusFor(double size_faktor, double icon_plus_before) {
  return size_faktor >= 1.5 ? 1000 : icon_plus_before;
}

DisplayValues DisplayValuesForDesktop(int width, int height) {
  // The large row's windows are up to 1400 pixels wide and 800 high: on a
  // smaller desktop they would be cut, so it takes the row below.
  if (width >= 1280 && (width < kLargeRowDesktop.width || height < kLargeRowDesktop.height)) {
    return DisplayValuesForWidth(1279);
  }
  return DisplayValuesForWidth(width);
}

void init_oMainWindow(int desktop_width, int desktop_height, PublicVariables& publics) {
  publics.DeskTopSize = {desktop_width, desktop_height};
  const DisplayValues values = DisplayValuesForDesktop(desktop_width, desktop_height);
  publics.SizeFaktor = values.SizeFaktor;
  publics.JUVFont = values.JUVFont;
  publics.JUV_Font_Fix = values.JUV_Font_Fix;
  publics.FixFontPoints = values.FixFontPoints;
  publics.StdFontPoints = values.StdFontPoints;
  publics.IconPlus = IconPlusFor(values.SizeFaktor, publics.IconPlus);
}

int bSizeBlock(double design) {
  // A hair above the product keeps 640 * 1.7 at 1088 although 1.7 is
  // stored a little below itself.
  const double product = design * PublicVars().SizeFaktor;
  return static_cast<int>(std::trunc(product + (product < 0 ? -1e-9 : 1e-9)));
}

}  // namespace juv
