#include "framework/base/busy_light.h"

#include <mutex>

#include "framework/base/main_window_config.h"
#include "framework/base/responder.h"
#include "platform/os/path_map.h"
#include "platform/text/case_1252.h"

namespace juv {
namespace {

std::mutex g_busy_mutex;
std::string g_hint;  // guarded by g_mutex

std::string UpperMode(std::string_view mode) { return plat::text::Upper1252(mode); }

}  // namespace

void Ampel(std::string_view mode, std::optional<std::string_view> hint) {
  const std::string upper = UpperMode(mode);
  bool busy;
  std::string shown;
  {
    std::lock_guard<std::mutex> lock(g_busy_mutex);
    if (upper == "ROT") {
      busy = true;
      if (hint.has_value()) g_hint = std::string(*hint);
    } else if (upper == "GRÜN") {
      busy = false;
      g_hint.clear();
    } else {
      return;
    }
    oMainWindow().lBusy = busy;
    shown = g_hint;
  }
  CurrentResponder().BusyLight(busy, shown);
}

std::string AmpelHint() {
  std::lock_guard<std::mutex> lock(g_busy_mutex);
  return g_hint;
}

void SetMeldeZeile(std::string_view text) {
  CurrentResponder().StatusLine(plat::os::OneKindOfSeparator(text));
}

void StillBusy() { CurrentResponder().StillBusy(); }

}  // namespace juv
