#include "framework/access/kept_orders.h"

#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

namespace juv {

std::string KeptOrderLine(const plat::table::KeptOrder& kept) {
  // The tag's name comes from the file; its reason is 1252 already.
  return plat::os::SystemPath(kept.file) + " (" +
         plat::text::Utf8ToCp1252(kept.name, plat::text::BadUtf8::kKeepByte) + "): " + kept.why;
}

std::vector<std::string> WriteRefusalLines(const plat::table::WorkArea& area) {
  if (!area.KeptOrders().empty()) {
    std::vector<std::string> lines = {
        "Tabelle nur zum Lesen geöffnet, Index hier nicht zu pflegen:"};
    for (const plat::table::KeptOrder& k : area.KeptOrders()) lines.push_back(KeptOrderLine(k));
    return lines;
  }
  if (!area.WriteRefusal().ok()) {
    return {"Tabelle ohne ihren Index geöffnet, nur zum Lesen: " +
            plat::os::SystemPath(area.path())};
  }
  return {};
}

}  // namespace juv
