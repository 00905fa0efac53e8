#include "util/tournament/einzel_monitor.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

namespace xb = plat::xbase;
using kicker::GameLook;
using plat::table::WorkArea;

WorkArea* EinzelMonitorArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string EinzelMonitorText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

double EinzelMonitorNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

bool GameExists(const std::string& id) {
  return xb::Val(id) != 0 && LESEN(kGames, 1, plat::Value(id));
}

// Moves `games` up to five games back from `id` (no further than the
// first game).
void FiveBefore(WorkArea& games, const std::string& id) {
  if (!LESEN(kGames, 1, plat::Value(id))) {
    (void)games.GoTop();
    return;
  }
  for (int i = 0; i < 5; ++i) {
    if (!games.Skip(-1).ok() || games.bof()) break;
  }
  if (games.bof()) (void)games.GoTop();
}

}  // namespace

EinzelMonitorSnapshot MonitorCaptions(int zeilen) {
  EinzelMonitorSnapshot shown;
  shown.ranking = ShowStaticsCaptions(zeilen);
  shown.games.resize(static_cast<size_t>(std::max(zeilen, 0)));

  std::string now = kNoGame;
  std::string next = kNoGame;
  // "00" finds the one record by the start of its key.
  if (LESEN(kJetzt, 1, plat::Value(std::string("00")))) {
    WorkArea* jetzt = EinzelMonitorArea(kJetzt);
    now = EinzelMonitorText(*jetzt, "AKT_SPIEL");
    next = EinzelMonitorText(*jetzt, "NEXT_SPIEL");
  }
  if (!GameExists(now)) {
    now = kNoGame;
    next = kNoGame;
  } else if (!GameExists(next)) {
    next = kNoGame;
  }
  WorkArea* games = EinzelMonitorArea(kGames);
  if (games == nullptr || !games->SetOrder(1).ok()) return shown;
  if (xb::Val(next) == 0) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      if (EinzelMonitorNumber(*games, "T1_TORE") == 0 &&
          EinzelMonitorNumber(*games, "T2_TORE") == 0) {
        next = EinzelMonitorText(*games, "SPIEL_ID");
        break;
      }
    }
  }
  if (xb::Val(now) != 0)
    FiveBefore(*games, now);
  else if (xb::Val(next) != 0)
    FiveBefore(*games, next);
  else
    (void)games->GoTop();

  for (EinzelGameRow& row : shown.games) {
    games = EinzelMonitorArea(kGames);
    if (games->eof()) break;
    const std::string id = EinzelMonitorText(*games, "SPIEL_ID");
    const plat::table::RecNo at = games->recno();
    const double tore_1 = EinzelMonitorNumber(*games, "T1_TORE");
    const double tore_2 = EinzelMonitorNumber(*games, "T2_TORE");
    const std::string ids[4] = {
        EinzelMonitorText(*games, "T1_S1_ID"), EinzelMonitorText(*games, "T1_S2_ID"),
        EinzelMonitorText(*games, "T2_S1_ID"), EinzelMonitorText(*games, "T2_S2_ID")};
    row.nr = xb::AllTrim(xb::Str(xb::Val(id), 3, 0));
    row.look = id == now                         ? GameLook::kJetzt
               : id == next && xb::Val(now) == 0 ? GameLook::kNextIdle
               : id == next                      ? GameLook::kNextBusy
                                                 : GameLook::kNormal;
    row.team_1 = GetTeamName(ids[0], ids[1]);
    row.team_2 = GetTeamName(ids[2], ids[3]);
    if (tore_1 != 0 || tore_2 != 0)
      row.tore = xb::AllTrim(xb::Str(tore_1, 2, 0)) + ":" + xb::AllTrim(xb::Str(tore_2, 2, 0));
    games = EinzelMonitorArea(kGames);
    if (!games->SetOrder(1).ok() || !games->Goto(at).ok() || !games->Skip().ok()) break;
  }
  return shown;
}

std::unique_ptr<JUV_ExtraThread> MakeEinzelMonitorRefresh(
    double interval, int zeilen, std::shared_ptr<kicker::Mailbox<EinzelMonitorSnapshot>> mailbox,
    std::function<void()> notify) {
  auto thread = std::make_unique<JUV_ExtraThread>();
  thread->nIntervall = interval;
  thread->aTabellen = {{kPlayers, kPlayers, "READONLY"},   {kGames, kGames, "READONLY"},
                       {kJetzt, kJetzt, "READONLY"},       {kPlayers, "ETRANK_1", "READONLY"},
                       {kPlayers, "ETRANK_2", "READONLY"}, {kPlayers, "ETRANK_3", "READONLY"},
                       {kPlayers, "ETRANK_4", "READONLY"}};
  thread->bVarBlock = [zeilen, mailbox = std::move(mailbox), notify = std::move(notify)] {
    plat::CurrentSettings().deleted_hidden = true;
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    // Tables that did not open: nothing to show.
    if (tables.Find(kPlayers) == nullptr || tables.Find(kGames) == nullptr) return;
    mailbox->Put(MonitorCaptions(zeilen));
    if (notify) notify();
  };
  return thread;
}

}  // namespace juv::einzel
