#include "util/tournament/monitor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/access/record_primitives.h"
#include "platform/base/thread_settings.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

WorkArea* MonitorArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string MonitorText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int MonitorNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? static_cast<int>(v->AsNumber()) : 0;
}

// Seeks `nr` in order 4; true when the game is there.
bool SeekGame(const std::string& nr) {
  (void)LESEN(kSpiele, 4, nr);
  WorkArea* games = MonitorArea(kSpiele);
  return games != nullptr && !games->eof() && MonitorText(*games, "SPIEL_NR") == nr;
}

std::string TeamName(const std::string& id) {
  if (!LESEN(kTeams, 1, id)) return id + "????";
  return xb::AllTrim(MonitorText(*MonitorArea(kTeams), "TEAM_NAME"));
}

std::string TwoDigitText(int n) { return TwoDigits(n); }

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kDayStartMinutes = 10 * 60;  // where GetMinutes counts from

}  // namespace

int GetMinutes(std::string_view time) {
  const auto part = [&time](size_t at) {
    return time.size() >= at + 2 ? static_cast<int>(xb::Val(time.substr(at, 2))) : 0;
  };
  int hour = part(0);
  const int minute = part(3);
  if (hour < 10) hour += 24;
  return (hour - 10) * 60 + minute;
}

std::string CalcFinalZeit() {
  const std::string now = plat::os::TimeOfDay();
  int games = 0;
  std::vector<int> saved_at;  // minutes after midnight
  if (WorkArea* g = MonitorArea(kSpiele); g != nullptr && g->SetOrder(1).ok()) {
    for (plat::Status s = g->GoTop(); s.ok() && !g->eof(); s = g->Skip()) {
      ++games;
      const std::string saved = xb::AllTrim(MonitorText(*g, "SAVETIME"));
      if (saved.empty() || MonitorNumber(*g, "TORE_ID_1") + MonitorNumber(*g, "TORE_ID_2") == 0)
        continue;
      saved_at.push_back((GetMinutes(saved) + kDayStartMinutes) % kMinutesPerDay);
    }
  }
  const int played = static_cast<int>(saved_at.size());
  if (played < 2) return std::string();
  if (played == games) return "Läuft!";
  // Save times carry no date, so the day of play is the stretch of the clock
  // that the results cover: everything but the longest pause between two of
  // them. A fixed start of the day would take a tournament that runs across
  // it, or one played before it, for a whole day of play.
  std::sort(saved_at.begin(), saved_at.end());
  int longest_pause = saved_at.front() + kMinutesPerDay - saved_at.back();
  for (size_t i = 1; i < saved_at.size(); ++i) {
    longest_pause = std::max(longest_pause, saved_at[i] - saved_at[i - 1]);
  }
  const double per_game = static_cast<double>(kMinutesPerDay - longest_pause) / (played - 1);
  const int remaining = static_cast<int>(std::floor((games - played) * per_game + 0.5));
  // A clock time a day or more ahead would read as a time of today.
  if (remaining >= kMinutesPerDay) return std::string();
  const int hour = static_cast<int>(xb::Val(now.substr(0, 2)));
  const int minute = static_cast<int>(xb::Val(now.substr(3, 2)));
  const int end = (hour * 60 + minute + remaining) % kMinutesPerDay;
  return TwoDigitText(end / 60) + ":" + TwoDigitText(end % 60);
}

MonitorSnapshot MonitorCaptions() {
  MonitorSnapshot shot;
  shot.ranking = RankingCaptions();
  std::string jetzt = "00";
  std::string next = "00";
  if (LESEN(kJetzt, 1, "00")) {
    WorkArea* k = MonitorArea(kJetzt);
    jetzt = MonitorText(*k, "AKT_SPIEL");
    next = MonitorText(*k, "NEXT_SPIEL");
  }
  if (!SeekGame(jetzt)) {
    jetzt = next = "00";
  } else if (!SeekGame(next)) {
    next = "00";
  }
  WorkArea* games = MonitorArea(kSpiele);
  if (games == nullptr || !games->SetOrder(4).ok()) return shot;
  if (xb::Val(next) == 0) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      if (MonitorNumber(*games, "TORE_ID_1") == 0 && MonitorNumber(*games, "TORE_ID_2") == 0) {
        next = MonitorText(*games, "SPIEL_NR");
        break;
      }
    }
  }
  const std::string& anchor = xb::Val(jetzt) != 0 ? jetzt : next;
  if (xb::Val(anchor) != 0 && SeekGame(anchor)) {
    (void)games->Skip(-5);
    if (games->bof()) (void)games->GoTop();
  } else {
    (void)games->GoTop();
  }
  // The walk reads its games first: the team look-ups move other areas only.
  std::vector<plat::table::RecNo> rows;
  for (; !games->eof() && rows.size() < shot.games.size(); (void)games->Skip()) {
    rows.push_back(games->recno());
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!games->Goto(rows[i]).ok()) break;
    const std::string nr = MonitorText(*games, "SPIEL_NR");
    MonitorGameRow& row = shot.games[i];
    row.look = nr == jetzt  ? GameLook::kJetzt
               : nr == next ? (xb::Val(jetzt) == 0 ? GameLook::kNextIdle : GameLook::kNextBusy)
                            : GameLook::kNormal;
    row.nr = std::to_string(static_cast<int>(xb::Val(nr)));
    const int goals_1 = MonitorNumber(*games, "TORE_ID_1");
    const int goals_2 = MonitorNumber(*games, "TORE_ID_2");
    const std::string team_1 = MonitorText(*games, "TEAM_ID_1");
    const std::string team_2 = MonitorText(*games, "TEAM_ID_2");
    row.team_1 = TeamName(team_1);
    row.team_2 = TeamName(team_2);
    if (goals_1 != 0 || goals_2 != 0) {
      row.tore = std::to_string(goals_1) + ":" + std::to_string(goals_2);
    }
  }
  const std::string final_zeit = CalcFinalZeit();
  if (!final_zeit.empty()) shot.final_zeit = "Finale ca. " + final_zeit;
  return shot;
}

std::unique_ptr<JUV_ExtraThread> MakeMonitorRefresh(
    double interval, std::shared_ptr<Mailbox<MonitorSnapshot>> mailbox,
    std::function<void()> notify) {
  auto thread = std::make_unique<JUV_ExtraThread>();
  thread->nIntervall = interval;
  thread->aTabellen = {
      {kTeams, kTeams, "READONLY"}, {kSpiele, kSpiele, "READONLY"}, {kJetzt, kJetzt, "READONLY"}};
  thread->bVarBlock = [mailbox = std::move(mailbox), notify = std::move(notify)] {
    plat::CurrentSettings().deleted_hidden = true;
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    if (tables.Find(kTeams) == nullptr || tables.Find(kSpiele) == nullptr) return;
    mailbox->Put(MonitorCaptions());
    if (notify) notify();
  };
  return thread;
}

}  // namespace juv::kicker
