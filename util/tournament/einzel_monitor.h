#pragma once
// What the individual ranking's monitor shows, read on its refresh
// thread's own read-only work areas (ETRANK, ETGAME, EJETZT): the ranking
// of the active players and the games around the game now, with the looks
// of the game now and the next one.
//
// Thread safety: the calling thread's work areas; no widgets.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/worker_thread.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/monitor.h"
#include "util/tournament/refresh.h"

namespace juv::einzel {

struct EinzelGameRow {
  std::string nr{};      // "7" for "007"
  std::string team_1{};  // "Anna & Bernd"
  std::string team_2{};
  std::string tore{};  // "10:7", empty for 0 : 0
  kicker::GameLook look = kicker::GameLook::kNormal;
  bool operator==(const EinzelGameRow&) const = default;
};

struct EinzelMonitorSnapshot {
  std::vector<RankingRow> ranking{};
  std::vector<EinzelGameRow> games{};
  bool operator==(const EinzelMonitorSnapshot&) const = default;
};

EinzelMonitorSnapshot MonitorCaptions(int zeilen = kAnzeigeZeilen);

// The monitor's thread: ETRANK, ETGAME, EJETZT and the four player
// aliases read-only; each pass the whole display.
std::unique_ptr<JUV_ExtraThread> MakeEinzelMonitorRefresh(
    double interval, int zeilen, std::shared_ptr<kicker::Mailbox<EinzelMonitorSnapshot>> mailbox,
    std::function<void()> notify);

}  // namespace juv::einzel
