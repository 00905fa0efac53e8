#pragma once
// What the individual ranking's main window shows, computed without
// widgets: one page of the ranking of the active players (place, name,
// games, percentage, goals, difference), the first page or, for "WEITER",
// the page from the sixteenth active player on; where the game browser
// opens; and the refresh pass that reads the ranking on its own thread.
//
// Thread safety: the calling thread's ETRANK and ETGAME work areas (the
// window's on the UI thread, its own on a refresh thread).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/worker_thread.h"
#include "util/tournament/refresh.h"

namespace juv::einzel {

inline constexpr int kAnzeigeZeilen = 20;
// The page step of "WEITER": a fixed count, not the number of rows.
inline constexpr int kSeitenSchritt = 15;

using RankingRow = std::array<std::string, 6>;

// "66,67": a win percentage as the ranking shows it, and its print as well.
std::string ProzentText(double n);

// `zeilen` rows from ETRANK order 4, best first; rows without a player
// are empty.
std::vector<RankingRow> ShowStaticsCaptions(int zeilen = kAnzeigeZeilen, bool weiter = false);

// Where the game browser opens: its row count, the game four before the
// first game without a goal at its top, and how many rows below that the
// cursor starts, on that game (on the last game when all have goals).
struct SpielAuswahlStart {
  int rows = 20;
  std::string key{};
  int rows_down = 0;
  bool operator==(const SpielAuswahlStart&) const = default;
};
SpielAuswahlStart GetSpielAuswahlStart();

struct EinzelSnapshot {
  std::vector<RankingRow> ranking{};
  int pass = 0;  // the thread's passes() while it was read
  bool operator==(const EinzelSnapshot&) const = default;
};

// The main window's thread: ETRANK read-only; each pass the first page of
// the ranking into the mailbox, then `notify`.
std::unique_ptr<JUV_ExtraThread> MakeEinzelRefresh(
    double interval, int zeilen, std::shared_ptr<kicker::Mailbox<EinzelSnapshot>> mailbox,
    std::function<void()> notify);

}  // namespace juv::einzel
