#include "util/jobs/veo/veo_common.h"

#include <optional>

#include "framework/access/table_registry.h"
#include "framework/base/meldung.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "util/batch/batch_job.h"

namespace juv::veo {

std::vector<std::string> IndexFiles(std::string_view table, int count) {
  if (std::optional<TableRegistryRow> row = FindRegisteredTable(table); row && row->key_count > 0) {
    return NtxIndexNames(*row);
  }
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(std::string(table) + "K" + std::to_string(n));
  return names;
}

bool ReadsAsZero(std::string_view text) { return plat::xbase::Val(text) == 0; }

std::string Text(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> value = area.Get(field);
  return value.ok() ? value->AsString() : std::string();
}

void WriteFailed(std::string_view alias, std::string_view what) {
  MELDUNG({.lines = {"Fehler beim Schreiben in " + std::string(alias) + "!", std::string(what),
                     "Verarbeitung abgebrochen - bisherige Änderungen sind gespeichert."},
           .picture = kPictureError});
  JobQuit();
}

}  // namespace juv::veo
