#include "util/tabletools/dbmanu_area.h"

#include <utility>

#include "framework/access/kept_orders.h"
#include "framework/access/table_open.h"
#include "platform/table/table_context.h"

namespace juv::dbmanu {

plat::table::WorkArea* Area(const DbManuState& s) {
  return plat::table::CurrentTableContext().Find(s.cDateiAlias);
}

void SelectArea(const DbManuState& s) {
  (void)plat::table::CurrentTableContext().Select(s.cDateiAlias);
}

void Close_Dateien(DbManuState& s) {
  if (s.OpenMode == "CLOSE") return;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  const int before = tables.current();
  const int own = tables.Number(s.cDateiAlias);
  if (own != 0) (void)tables.Close(own);
  if (before != own) (void)tables.Select(before);
  s.OpenMode = "CLOSE";
}

std::vector<std::string> WriteFailureLines(std::string first, const plat::table::WorkArea* area,
                                           const plat::Status& status) {
  std::vector<std::string> lines = {std::move(first)};
  std::vector<std::string> why =
      area != nullptr ? WriteRefusalLines(*area) : std::vector<std::string>();
  if (why.empty() && !status.ok()) why.push_back(FailureReason(status));
  lines.insert(lines.end(), why.begin(), why.end());
  return lines;
}

}  // namespace juv::dbmanu
