#include "framework/access/kept_orders.h"

#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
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

bool ShowReadRefusal(const plat::table::WorkArea& area, const plat::Status& s) {
  if (s.kind() != plat::Status::Kind::kNotSupported &&
      s.kind() != plat::Status::Kind::kCorruption) {
    return false;
  }
  const plat::table::KeptOrder* kept = area.KeptOrderAt(area.order());
  const std::string line = "Tabelle " + area.alias() + ", Index " +
                           (kept != nullptr ? KeptOrderLine(*kept) : s.message());
  MsgBox(line, "Index nicht zu lesen");
  if (dynamic_cast<UnattendedResponder*>(&CurrentResponder()) != nullptr) {
    NoteFailingEndReason({line});
    APPQUIT();
  }
  return true;
}

}  // namespace juv
