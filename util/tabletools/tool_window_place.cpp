#include "util/tabletools/tool_window_place.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/window_helpers.h"

namespace juv {

ToolWindowPlace PlaceToolWindow(int design_width, int design_height) {
  const PublicVariables& pv = PublicVars();
  ToolWindowPlace place;
  int height = static_cast<int>(pv.SizeFaktor * design_height);
  if (const std::optional<double> plus = FensterPlus()) height += static_cast<int>(*plus);
  place.size = {static_cast<int>(pv.SizeFaktor * design_width), height};
  JUVDialog* main = MainWindowObject();
  if (main != nullptr && main->created()) {
    const plat::gui::Size area = main->size();
    place.position = {(area.width - place.size.width) / 2,
                      (area.height - place.size.height) / 2 - 20};
  }
  if (main != nullptr) place.parent = main->drawing_area();
  return place;
}

}  // namespace juv
