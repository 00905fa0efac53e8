#include "framework/windows/grafik_window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "framework/base/meldung.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/free_windows.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"
#include "platform/gui/raster_picture.h"
#include "platform/gui/runtime.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Size;

constexpr int kMinimumEdge = 40;
constexpr int kDesktopMargin = 50;

void Refuse(std::string_view file, const char* first_line) {
  (void)MELDUNG({.lines = {first_line, std::string(file),
                           "Funktion JUV_Grafik_Window() bricht ab..."},
                 .picture = kPictureError});
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

GrafikKind GrafikKindOf(std::string_view name) {
  const std::string upper = plat::xbase::Upper(name);
  for (const char* raster : {".BMP", ".GIF", ".JPG", ".PNG"}) {
    if (EndsWith(upper, raster)) return GrafikKind::kRaster;
  }
  for (const char* metafile : {".EMF", ".MET"}) {
    if (EndsWith(upper, metafile)) return GrafikKind::kMetafile;
  }
  return GrafikKind::kNone;
}

Size GrafikShownSize(Size picture, Size desktop) {
  const double max_width = desktop.width - kDesktopMargin;
  const double max_height = desktop.height - kDesktopMargin;
  // One factor for both directions keeps the proportions; never enlarged.
  double f = 1;
  if (picture.width > max_width) f = max_width / picture.width;
  if (picture.height > max_height && max_height / picture.height < f) {
    f = max_height / picture.height;
  }
  return {std::max(kMinimumEdge, static_cast<int>(std::trunc(picture.width * f))),
          std::max(kMinimumEdge, static_cast<int>(std::trunc(picture.height * f)))};
}

plat::gui::Dialog* JUV_GRAFIK_WINDOW(std::string_view file, GrafikSatHolder* oParentWindow) {
  using namespace plat::gui;
  const GrafikKind kind = GrafikKindOf(file);
  if (kind == GrafikKind::kNone) return nullptr;
  if (!plat::os::FileExists(file)) {
    Refuse(file, "Datei existiert nicht:");
    return nullptr;
  }
  std::optional<RasterPicture> picture;
  if (kind == GrafikKind::kRaster) {
    const plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(file);
    if (bytes.ok()) picture = RasterPicture::Decode(*bytes);
  }
  if (!picture) {
    Refuse(file, "Datei kann nicht angezeigt werden:");
    return nullptr;
  }

  const Size desktop = DesktopSize();
  const Size shown = GrafikShownSize(picture->size(), desktop);
  const Size outer{shown.width + kNominalFrame.width, shown.height + kNominalFrame.height};
  const Point centred{(desktop.width - outer.width) / 2, (desktop.height - outer.height) / 2};
  auto made = std::make_unique<Dialog>(nullptr, nullptr, centred, outer);
  Dialog* window = KeepFreeWindow(std::move(made));
  window->SetTaskList(true);
  window->SetTitle(std::string(file));
  const JUVDialog* main = MainWindowObject();
  window->SetIcon(main != nullptr ? main->icon() : kPictureWindowIcon);
  std::weak_ptr<GrafikSatHolder*> holder;
  if (oParentWindow != nullptr) holder = oParentWindow->Watch();
  window->SetSlot(Slot::kClose, [window, holder](const Value&, const Value&, Object*) {
    window->Destroy();
    if (const std::shared_ptr<GrafikSatHolder*> parent = holder.lock()) {
      (*parent)->oGrafik_Sat = nullptr;
    }
    return Value();
  });
  window->Create();
  auto* view = new PictureView(window->drawing_area(), nullptr, {0, 0}, shown);
  view->SetPicture(*picture);
  view->Create();
  window->Show();
  (void)SetAppFocus(window);
  return window;
}

}  // namespace juv
