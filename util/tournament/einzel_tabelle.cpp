#include "util/tournament/einzel_tabelle.h"

#include <algorithm>
#include <cmath>

#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_platz.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

WorkArea* EinzelTabelleArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string EinzelTabelleText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

double EinzelTabelleNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

int EinzelTabelleWhole(WorkArea& area, const char* field) {
  return static_cast<int>(std::lround(EinzelTabelleNumber(area, field)));
}

template <typename Field>
void Places(std::vector<ErgebnisZeile>& rows, Field place) {
  PlaceCounter places;
  for (ErgebnisZeile& row : rows) row.*place = places.Next({row.proz, row.diff, row.puts});
}

}  // namespace

std::string EndSortKey(double proz, int diff, int puts, const std::string& play_id) {
  return xb::Str(std::round(proz * 10000), 12) + xb::Str(diff + 1000, 5) + xb::Str(puts, 5) +
         play_id;
}

std::vector<ErgebnisZeile> GetErgebnisTabelle() {
  std::vector<ErgebnisZeile> rows;
  WorkArea* players = EinzelTabelleArea(kPlayers);
  if (players == nullptr || !players->SetOrder(4).ok()) return rows;
  for (plat::Status s = players->GoBottom(); s.ok() && !players->bof() && !players->eof();
       s = players->Skip(-1)) {
    const int puts = EinzelTabelleWhole(*players, "AKT_PUTS");
    const int gets = EinzelTabelleWhole(*players, "AKT_GETS");
    // A player deactivated during the tournament stays once he played.
    if (EinzelTabelleText(*players, "AKTIV_JN") != "J" && puts == 0 && gets == 0) continue;
    rows.push_back({EinzelTabelleText(*players, "PLAY_ID"), EinzelTabelleText(*players, "NAME"),
                    EinzelTabelleWhole(*players, "AKT_WIN"),
                    EinzelTabelleWhole(*players, "AKT_SPIEL"),
                    EinzelTabelleNumber(*players, "AKT_PROZ"), puts, gets,
                    EinzelTabelleWhole(*players, "AKT_DIFF"), "DUMMY", 0, 0});
  }
  Places(rows, &ErgebnisZeile::platz_aktuell);
  return rows;
}

std::vector<ErgebnisZeile> GetEndErgebnisTabelle(EinzelTurnier& turnier) {
  const int komplett = EinzelTurnier::GetAnzRundenKomplett(turnier.Get_ActivePlayers(true));
  std::vector<ErgebnisZeile> rows;
  if (WorkArea* players = EinzelTabelleArea(kPlayers);
      players != nullptr && players->SetOrder(1).ok()) {
    for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
      if (EinzelTabelleText(*players, "AKTIV_JN") != "J") continue;
      rows.push_back({EinzelTabelleText(*players, "PLAY_ID"), EinzelTabelleText(*players, "NAME")});
    }
  }
  constexpr const char* kPositions[] = {"T1_S1_ID", "T1_S2_ID", "T2_S1_ID", "T2_S2_ID"};
  if (WorkArea* games = EinzelTabelleArea(kGames); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      const bool won_1 = EinzelTabelleText(*games, "T1_WIN_JN") == "J";
      const bool won_2 = EinzelTabelleText(*games, "T2_WIN_JN") == "J";
      if (!won_1 && !won_2) continue;
      const int tore_1 = EinzelTabelleWhole(*games, "T1_TORE");
      const int tore_2 = EinzelTabelleWhole(*games, "T2_TORE");
      for (int p = 0; p < 4; ++p) {
        const std::string id = EinzelTabelleText(*games, kPositions[p]);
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
