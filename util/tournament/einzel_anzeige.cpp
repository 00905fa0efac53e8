#include "util/tournament/einzel_anzeige.h"


#include <algorithm>
#include <cmath>
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/tournament/einzel_platz.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

std::string Text(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

double Number(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

std::string Field(WorkArea& area, const char* field, int width) {
  return xb::AllTrim(xb::Str(Number(area, field), width, 0));
}

PlaceFigures EinzelAnzeigeFigures(WorkArea& area) {
  return {Number(area, "AKT_PROZ"), static_cast<int>(std::lround(Number(area, "AKT_DIFF"))),
          static_cast<int>(std::lround(Number(area, "AKT_PUTS")))};
}

bool Passed(const WorkArea& area) { return area.bof() || area.eof(); }

bool Active(WorkArea& area) { return Text(area, "AKTIV_JN") == "J"; }

// Backward over inactive players to the next active one, or past the
// first record.
void BackToActive(WorkArea& area) {
  while (!Passed(area) && !Active(area)) {
    if (!area.Skip(-1).ok()) break;
  }
}

}  // namespace

std::string ProzentText(double n) {
  return xb::AllTrim(xb::Transform(plat::Value(n), "@E 999.99"));
}

std::vector<RankingRow> ShowStaticsCaptions(int zeilen, bool weiter) {
  std::vector<RankingRow> rows(static_cast<size_t>(std::max(zeilen, 0)));
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(kPlayers);
  WorkArea* players = tables.Find(kPlayers);
  if (players == nullptr || !players->SetOrder(4).ok() || !players->GoBottom().ok()) return rows;
  // The second page goes on counting from the players it skipped, so that
  // a tie across the page's top keeps its place.
  PlaceCounter places;
  bool first_page = true;
  if (weiter) {
    int skipped = 0;
    while (!Passed(*players) && skipped < kSeitenSchritt) {
      if (Active(*players)) {
        ++skipped;
        (void)places.Next(EinzelAnzeigeFigures(*players));
      }
      if (!players->Skip(-1).ok()) break;
    }
    BackToActive(*players);
    if (!Passed(*players)) first_page = false;
  }
  if (first_page) {
    places = PlaceCounter();
    if (!players->GoBottom().ok()) return rows;
    BackToActive(*players);
  }
  for (RankingRow& row : rows) {
    if (Passed(*players)) break;
    const int place = places.Next(EinzelAnzeigeFigures(*players));
    row = {xb::AllTrim(xb::Str(place, 3, 0)),
           xb::AllTrim(Text(*players, "NAME")),
           Field(*players, "AKT_SPIEL", 3),
           ProzentText(Number(*players, "AKT_PROZ")),
           Field(*players, "AKT_PUTS", 4) + ":" + Field(*players, "AKT_GETS", 4),
           Field(*players, "AKT_DIFF", 3)};
    if (!players->Skip(-1).ok()) break;
    BackToActive(*players);
  }
  return rows;
}

SpielAuswahlStart GetSpielAuswahlStart() {
  SpielAuswahlStart start;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(kGames);
  WorkArea* games = tables.Find(kGames);
  if (games == nullptr || !games->SetOrder(1).ok()) return start;
  if (games->GoBottom().ok() && !Passed(*games)) {
    const int last = static_cast<int>(xb::Val(Text(*games, "SPIEL_ID")));
    if (last > 0) start.rows = std::min(18, last);
  }
  plat::Status s = games->GoTop();
  while (s.ok() && !games->eof() &&
         (Number(*games, "T1_TORE") != 0 || Number(*games, "T2_TORE") != 0)) {
    s = games->Skip();
  }
  const bool all_played = games->eof();
  int back = 0;
  while (back < 4 && games->Skip(-1).ok() && !games->bof()) ++back;
  start.key = games->eof() ? std::string(3, ' ') : Text(*games, "SPIEL_ID");
  // From the end of the table the first step back lands on the last game.
  start.rows_down = all_played ? std::max(0, back - 1) : back;
  return start;
}

std::unique_ptr<JUV_ExtraThread> MakeEinzelRefresh(
    double interval, int zeilen, std::shared_ptr<kicker::Mailbox<EinzelSnapshot>> mailbox,
    std::function<void()> notify) {
  auto thread = std::make_unique<JUV_ExtraThread>();
  thread->nIntervall = interval;
  thread->aTabellen = {{kPlayers, kPlayers, "READONLY"}};
  thread->bVarBlock = [zeilen, mailbox = std::move(mailbox), notify = std::move(notify),
                       pass = 0]() mutable {
    // Counted as passes() counts: once per pass, before its work.
    ++pass;
    plat::CurrentSettings().deleted_hidden = true;
    // Tables that did not open: nothing to show.
    if (plat::table::CurrentTableContext().Find(kPlayers) == nullptr) return;
    mailbox->Put({ShowStaticsCaptions(zeilen), pass});
    if (notify) notify();
  };
  return thread;
}

}  // namespace juv::einzel
