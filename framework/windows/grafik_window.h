#pragma once
// JUV_GRAFIK_WINDOW, the picture viewer: opens a picture file in a window of
// its own, centred on the desktop, and returns at once. A raster picture
// (BMP, GIF, JPEG, PNG) shows at its own size, shrunk in proportion where it
// is larger than the desktop less 50 pixels, and never smaller than 40 × 40
// (stretched to fill that). Sizes are screen pixels, not scaled. The window
// is modeless, on the desktop with an entry in the task list, not in the
// window registry; it stays until the user closes it.
//
// Metafiles (EMF, MET) are accepted by name, but this system cannot draw
// them: like a picture that cannot be decoded, they are refused with a
// message.
//
// Thread safety: UI thread only.

#include <memory>
#include <string_view>

#include "platform/gui/dialog.h"
#include "platform/gui/object.h"

namespace juv {

enum class GrafikKind { kNone, kRaster, kMetafile };
// By the extension at the end of the name, in any case: ".BMP", ".GIF",
// ".JPG", ".PNG" raster; ".EMF", ".MET" metafile; anything else none.
GrafikKind GrafikKindOf(std::string_view name);

// The drawing area for a picture of `picture` pixels on a desktop of
// `desktop` pixels.
plat::gui::Size GrafikShownSize(plat::gui::Size picture, plat::gui::Size desktop);

// A window that keeps its picture viewer in oGrafik_Sat; the viewer clears
// the member when it closes (nothing, when the holder has gone first).
class GrafikSatHolder {
 public:
  GrafikSatHolder() = default;
  GrafikSatHolder(const GrafikSatHolder&) = delete;
  GrafikSatHolder& operator=(const GrafikSatHolder&) = delete;

  plat::gui::Dialog* oGrafik_Sat = nullptr;
  std::weak_ptr<GrafikSatHolder*> Watch() const { return self_; }

 private:
  std::shared_ptr<GrafikSatHolder*> self_ = std::make_shared<GrafikSatHolder*>(this);
};

// The viewer window, kept by the free-window list; null when the name is of
// no accepted kind (without a message), the file does not exist, or it
// cannot be shown (each with its message). `oParentWindow`: none, the main
// window, which has no oGrafik_Sat.
plat::gui::Dialog* JUV_GRAFIK_WINDOW(std::string_view file,
                                     GrafikSatHolder* oParentWindow = nullptr);

}  // namespace juv
