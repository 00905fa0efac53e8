#pragma once
// What the monitor shows, read on its refresh thread's own read-only work
// areas (KTEAMS, KSPIEL, KJETZT): the ranking, fifteen games around the game
// now and the next one with their looks, and the estimated start of the
// final.
//
// Thread safety: the calling thread's work areas; no widgets.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/access/worker_thread.h"
#include "util/tournament/anzeige.h"
#include "util/tournament/refresh.h"

namespace juv::kicker {

enum class GameLook {
  kNormal,    // default colour, normal font
  kJetzt,     // the game now: dark green, bold
  kNextIdle,  // the next game while none runs: green, bold
  kNextBusy,  // the next game while one runs: dark red, bold
};

struct MonitorGameRow {
  std::string nr{};      // "7" for "07"
  std::string team_1{};  // trimmed name, or the id + "????"
  std::string team_2{};
  std::string tore{};  // "3:1", empty for 0 : 0
  GameLook look = GameLook::kNormal;
  bool operator==(const MonitorGameRow&) const = default;
};

struct MonitorSnapshot {
  RankingCells ranking{};
  std::array<MonitorGameRow, kRankingRows> games{};
  std::string final_zeit{};  // "Finale ca. 12:12", or empty
  bool operator==(const MonitorSnapshot&) const = default;
};

MonitorSnapshot MonitorCaptions();

// Minutes of "HH:MM..." from 10:00 on; hours below 10 count as the next
// day (00:30 gives 870).
int GetMinutes(std::string_view time);

// "HH:MM" from the pace of the played games and the clock, "Läuft!" when
// all are played, empty with fewer than two played games or when the end
// lies a day or more ahead.
std::string CalcFinalZeit();

// The monitor's thread: KTEAMS, KSPIEL, KJETZT read-only; each pass the
// whole display.
std::unique_ptr<JUV_ExtraThread> MakeMonitorRefresh(
    double interval, std::shared_ptr<Mailbox<MonitorSnapshot>> mailbox,
    std::function<void()> notify);

}  // namespace juv::kicker
