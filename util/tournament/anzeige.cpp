#include "util/tournament/anzeige.h"

#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

namespace xb = plat::xbase;

std::string Whole(plat::table::WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return xb::AllTrim(xb::Str(v.ok() ? v->AsNumber() : 0.0, 3, 0));
}

}  // namespace

RankingCells RankingCaptions() {
  RankingCells cells{};
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(kTeams);
  plat::table::WorkArea* teams = tables.Find(kTeams);
  if (teams == nullptr || !teams->SetOrder(2).ok() || !teams->GoBottom().ok()) return cells;
  int row = 0;
  while (row < kRankingRows && !teams->eof() && !teams->bof()) {
    plat::Result<plat::Value> name = teams->Get("TEAM_NAME");
    cells[row] = {std::to_string(row + 1),
                  xb::AllTrim(name.ok() ? name->AsString() : std::string()),
                  Whole(*teams, "ANZ_SPIELE"),
                  Whole(*teams, "PUNKTE"),
                  Whole(*teams, "TOR_PUTS") + ":" + Whole(*teams, "TOR_GETS"),
                  Whole(*teams, "TOR_DIFF")};
    ++row;
    if (!teams->Skip(-1).ok()) break;
  }
  return cells;
}

std::string NextGrafikFilename(const std::vector<std::string>& list, const std::string& current) {
  if (list.empty()) return current;
  size_t next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == current) {
      if (i + 1 < list.size()) next = i + 1;
      break;
    }
  }
  return list[next];
}

bool IsDrawablePicture(const std::string& name) {
  const std::string upper = xb::Upper(name);
  return upper.find(".JPG") != std::string::npos || upper.find(".GIF") != std::string::npos;
}

Box FitPicture(int width, int height, const Box& box) {
  double factor = 1;
  if (width > box.width) factor = static_cast<double>(box.width) / width;
  if (height > box.height && static_cast<double>(box.height) / height < factor) {
    factor = static_cast<double>(box.height) / height;
  }
  const int w = static_cast<int>(width * factor);
  const int h = static_cast<int>(height * factor);
  return {box.left + (box.width - w) / 2, box.bottom + (box.height - h) / 2, w, h};
}

}  // namespace juv::kicker
