#include "util/tournament/einzel_tabelle.h"

#include <algorithm>
#include <cmath>

#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

WorkArea* Area(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string Text(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

double Number(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

int Whole(WorkArea& area, const char* field) {
  return static_cast<int>(std::lround(Number(area, field)));
}

bool SamePlace(const ErgebnisZeile& a, const ErgebnisZeile& b) {
  return std::fabs(a.proz - b.proz) < 1e-9 && a.diff == b.diff && a.puts == b.puts;
}

template <typename Field>
void Places(std::vector<ErgebnisZeile>& rows, Field place) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].*place =
        i > 0 && SamePlace(rows[i], rows[i - 1]) ? rows[i - 1].*place : static_cast<int>(i + 1);
  }
}

}  // namespace

std::string EndSortKey(double proz, int diff, int puts, const std::string& play_id) {
  return xb::Str(std::round(proz * 10000), 12) + xb::Str(diff + 1000, 5) + xb::Str(puts, 5) +
         play_id;
}

std::vector<ErgebnisZeile> GetErgebnisTabelle() {
  std::vector<ErgebnisZeile> rows;
  WorkArea* players = Area(kPlayers);
  if (players == nullptr || !players->SetOrder(4).ok()) return rows;
  for (plat::Status s = players->GoBottom(); s.ok() && !players->bof() && !players->eof();
       s = players->Skip(-1)) {
    const int puts = Whole(*players, "AKT_PUTS");
    const int gets = Whole(*players, "AKT_GETS");
    // A player deactivated during the tournament stays once he played.
    if (Text(*players, "AKTIV_JN") != "J" && puts == 0 && gets == 0) continue;
    rows.push_back({Text(*players, "PLAY_ID"), Text(*players, "NAME"), Whole(*players, "AKT_WIN"),
                    Whole(*players, "AKT_SPIEL"), Number(*players, "AKT_PROZ"), puts, gets,
                    Whole(*players, "AKT_DIFF"), "DUMMY", 0, 0});
  }
  Places(rows, &ErgebnisZeile::platz_aktuell);
  return rows;
}

std::vector<ErgebnisZeile> GetEndErgebnisTabelle(EinzelTurnier& turnier) {
  const int komplett = EinzelTurnier::GetAnzRundenKomplett(turnier.Get_ActivePlayers(true));
  std::vector<ErgebnisZeile> rows;
  if (WorkArea* players = Area(kPlayers); players != nullptr && players->SetOrder(1).ok()) {
    for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
      if (Text(*players, "AKTIV_JN") != "J") continue;
      rows.push_back({Text(*players, "PLAY_ID"), Text(*players, "NAME")});
    }
  }
  constexpr const char* kPositions[] = {"T1_S1_ID", "T1_S2_ID", "T2_S1_ID", "T2_S2_ID"};
  if (WorkArea* games = Area(kGames); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      const bool won_1 = Text(*games, "T1_WIN_JN") == "J";
      const bool won_2 = Text(*games, "T2_WIN_JN") == "J";
      if (!won_1 && !won_2) continue;
      const int tore_1 = Whole(*games, "T1_TORE");
      const int tore_2 = Whole(*games, "T2_TORE");
      for (int p = 0; p < 4; ++p) {
        const std::string id = Text(*games, kPositions[p]);
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&id](const ErgebnisZeile& r) { return r.play_id == id; });
        if (row == rows.end() || row->spiele >= komplett) continue;
        const bool team_1 = p < 2;
        ++row->spiele;
        row->win += (team_1 ? won_1 : won_2) ? 1 : 0;
        row->puts += team_1 ? tore_1 : tore_2;
        row->gets += team_1 ? tore_2 : tore_1;
      }
    }
  }
  for (ErgebnisZeile& row : rows) {
    row.proz = row.spiele == 0 ? 0 : xb::Round(row.win * 100.0 / row.spiele, 4);
    row.diff = row.puts - row.gets;
    row.sort_key = EndSortKey(row.proz, row.diff, row.puts, row.play_id);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ErgebnisZeile& a, const ErgebnisZeile& b) {
    return a.sort_key > b.sort_key;
  });
  Places(rows, &ErgebnisZeile::platz_ende);
  return rows;
}

}  // namespace juv::einzel
