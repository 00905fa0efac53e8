#include "util/jobs/standard/vgm_common.h"

#include <optional>

#include "framework/access/record_primitives.h"
#include "framework/access/table_registry.h"
#include "framework/base/meldung.h"
#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"

namespace juv::vgm {

std::string Text(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  if (!v.ok() || !v->IsChar()) return {};
  return v->AsString();
}

double Number(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  if (!v.ok() || !v->IsNumeric()) return 0;
  return v->AsNumber();
}

std::vector<std::string> IndexFiles(std::string_view table, int count) {
  if (std::optional<TableRegistryRow> row = FindRegisteredTable(table); row && row->key_count > 0) {
    return NtxIndexNames(*row);
  }
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(std::string(table) + "K" + std::to_string(n));
  return names;
}

std::string Pic(long count) {
  return plat::xbase::Transform(plat::Value(static_cast<double>(count)), "@E 999,999");
}

bool SperreMitRueckfrage(std::string_view alias, const std::vector<std::string>& lines) {
  while (!SATZSPERRE(alias)) {
    const int key = MELDUNG(
        {.lines = lines, .buttons = {{13, "~OK"}, {27, "~Abbruch"}}, .picture = kPictureWarning});
    if (key != 13) return false;
  }
  return true;
}

}  // namespace juv::vgm
