#include "util/tournament/spielplan.h"

#include <algorithm>
#include <map>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

using plat::table::WorkArea;

WorkArea* SpielplanArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string SpielplanText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int SpielplanNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? static_cast<int>(v->AsNumber()) : 0;
}

bool Played(WorkArea& game) {
  return SpielplanNumber(game, "TORE_ID_1") + SpielplanNumber(game, "TORE_ID_2") != 0;
}

// Repeats the lock while another workstation holds the record: the user
// clicks OK until it holds.
void SpielplanLockWaiting(const char* alias) {
  while (!SATZSPERRE(alias)) {
    (void)MELDUNG(
        {.lines = {"Konflikt SatzSperre(" + std::string(alias) + ")!",
                   "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
         .picture = kPictureWarning});
  }
}

void NotUpdatable(const std::string& spiel_id) {
  (void)MELDUNG({.lines = {"Spiel-ID: " + spiel_id + " kann nicht aktualisiert werden!",
                           "Ergebnis (anderer PC) fertig eintragen und erneut berechnen!"},
                 .picture = kPictureError});
}

// The record numbers of `area` in its order `order`, read before anything
// moves them.
std::vector<plat::table::RecNo> RecordsInOrder(WorkArea& area, int order) {
  std::vector<plat::table::RecNo> records;
  if (!area.SetOrder(order).ok()) return records;
  for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip()) {
    records.push_back(area.recno());
  }
  return records;
}

}  // namespace

size_t NextOpenGame(const std::vector<OpenGame>& open,
                    const std::function<int(const std::string&)>& games_of) {
  size_t chosen = 0;
  int best = 0;
  for (size_t i = 0; i < open.size(); ++i) {
    const int score = 1000 - games_of(open[i].team_1) - games_of(open[i].team_2);
    if (score > best) {
      best = score;
      chosen = i;
    }
  }
  return chosen;
}

void Spielplan_Berechnen(const KickerHooks& hooks) {
  Ampel("ROT", "Berechne Spielplan....");
  std::vector<std::string> teams;
  if (WorkArea* t = SpielplanArea(kTeamsWrite); t != nullptr) {
    for (plat::table::RecNo r : RecordsInOrder(*t, 1)) {
      if (t->Goto(r).ok()) teams.push_back(SpielplanText(*t, "TEAM_ID"));
    }
  }
  std::vector<plat::table::RecNo> claimed;
  int played = 0;
  int pair = 0;
  for (size_t i = 0; i < teams.size(); ++i) {
    for (size_t j = i + 1; j < teams.size(); ++j) {
      ++pair;
      const std::string key = teams[i] + teams[j];
      const bool found = LESEN(kSpieleWrite, 2, key) || LESEN(kSpieleWrite, 3, key);
      WorkArea* game = SpielplanArea(kSpieleWrite);
      if (game == nullptr) return;
      if (found) {
        SpielplanLockWaiting(kSpieleWrite);
        (void)game->Put("SPIEL_ID", TwoDigits(pair));
        if (Played(*game)) (void)game->Put("SPIEL_NR", TwoDigits(++played));
      } else {
        AppendOrQuit(kSpieleWrite);
        (void)game->Put("SPIEL_ID", TwoDigits(pair));
        (void)game->Put("TEAM_ID_1", teams[i]);
        (void)game->Put("TEAM_ID_2", teams[j]);
      }
      claimed.push_back(game->recno());
      (void)CommitAndUnlock(kSpieleWrite);
    }
  }
  // Games no pair claimed: those of teams no longer registered, and any
  // second record of a pair.
  if (WorkArea* game = SpielplanArea(kSpieleWrite); game != nullptr) {
    for (plat::table::RecNo r : RecordsInOrder(*game, 1)) {
      if (std::find(claimed.begin(), claimed.end(), r) != claimed.end()) continue;
      if (!game->Goto(r).ok()) continue;
      SpielplanLockWaiting(kSpieleWrite);
      (void)game->Delete();
      (void)CommitAndUnlock(kSpieleWrite);
    }
  }
  Team_Punkte_Berechnen(hooks);
  (void)Spielplan_Schreiben(hooks);
  Ampel("GRÜN");
  (void)MELDUNG(
      {.lines = {"Der Spielplan wurde erfolgreich erstellt/korrigiert!"}, .picture = kPictureInfo});
  if (hooks.focus_ergebnis) hooks.focus_ergebnis();
}

bool Spielplan_Schreiben(const KickerHooks& hooks) {
  std::map<std::string, int> counts;
  if (WorkArea* t = SpielplanArea(kTeams); t != nullptr) {
    for (plat::table::RecNo r : RecordsInOrder(*t, 1)) {
      if (t->Goto(r).ok()) counts[SpielplanText(*t, "TEAM_ID")] = 0;
    }
  }
  const auto count = [&counts](const std::string& team) {
    auto it = counts.find(team);
    return it == counts.end() ? 0 : it->second;
  };
  // A game of a team that is not registered has no counter to raise.
  const auto raise = [&counts](const std::string& team) {
    if (auto it = counts.find(team); it != counts.end()) ++it->second;
  };
  WorkArea* game = SpielplanArea(kSpieleWrite);
  if (game == nullptr) return false;
  std::vector<OpenGame> open;
  int n = 0;
  // Each record once, in the numbers as they stood when the pass began.
  for (plat::table::RecNo r : RecordsInOrder(*game, 4)) {
    if (!game->Goto(r).ok()) continue;
    const OpenGame g{SpielplanText(*game, "SPIEL_ID"), SpielplanText(*game, "TEAM_ID_1"),
                     SpielplanText(*game, "TEAM_ID_2")};
    if (!Played(*game)) {
      open.push_back(g);
      continue;
    }
    raise(g.team_1);
    raise(g.team_2);
    ++n;
    if (!SATZSPERRE(kSpieleWrite)) {
      NotUpdatable(g.spiel_id);
      return false;
    }
    (void)game->Put("SPIEL_NR", TwoDigits(n));
    (void)CommitAndUnlock(kSpieleWrite);
  }
  if (open.empty()) {
    (void)MELDUNG({.lines = {"Das Spiel ist aus!"}, .picture = kPictureError});
    return false;
  }
  while (!open.empty()) {
    const size_t pick = NextOpenGame(open, count);
    ++n;
    if (!LESEN(kSpieleWrite, 1, open[pick].spiel_id)) {
      MsgBox("Error #1");
      return false;
    }
    if (!SATZSPERRE(kSpieleWrite)) {
      NotUpdatable(open[pick].spiel_id);
      return false;
    }
    (void)game->Put("SPIEL_NR", TwoDigits(n));
    (void)CommitAndUnlock(kSpieleWrite);
    raise(SpielplanText(*game, "TEAM_ID_1"));
    raise(SpielplanText(*game, "TEAM_ID_2"));
    open.erase(open.begin() + static_cast<long>(pick));
  }
  if (hooks.druck_spielplan) hooks.druck_spielplan();
  return true;
}

void Team_Punkte_Berechnen(const KickerHooks& hooks) {
  Ampel("ROT", "Berechne Tabelle....");
  struct Totals {
    int punkte = 0, puts = 0, gets = 0, spiele = 0;
  };
  std::map<std::string, Totals> totals;
  if (WorkArea* games = SpielplanArea(kSpiele); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      if (!Played(*games)) continue;
      const int goals_1 = SpielplanNumber(*games, "TORE_ID_1");
      const int goals_2 = SpielplanNumber(*games, "TORE_ID_2");
      const std::string team_1 = SpielplanText(*games, "TEAM_ID_1");
      const std::string team_2 = SpielplanText(*games, "TEAM_ID_2");
      Totals& a = totals[team_1];
      a.punkte += goals_1 > goals_2 ? 1 : 0;
      a.puts += goals_1;
      a.gets += goals_2;
      ++a.spiele;
      // A pair of one team with itself counts once, as team 1.
      if (team_2 == team_1) continue;
      Totals& b = totals[team_2];
      b.punkte += goals_2 > goals_1 ? 1 : 0;
      b.puts += goals_2;
      b.gets += goals_1;
      ++b.spiele;
    }
  }
  if (WorkArea* teams = SpielplanArea(kTeamsWrite); teams != nullptr) {
    for (plat::table::RecNo r : RecordsInOrder(*teams, 1)) {
      if (!teams->Goto(r).ok()) continue;
      const Totals t = totals[SpielplanText(*teams, "TEAM_ID")];
      const int diff = t.puts - t.gets;
      if (SpielplanNumber(*teams, "PUNKTE") == t.punkte &&
          SpielplanNumber(*teams, "TOR_PUTS") == t.puts &&
          SpielplanNumber(*teams, "TOR_GETS") == t.gets &&
          SpielplanNumber(*teams, "TOR_DIFF") == diff &&
          SpielplanNumber(*teams, "ANZ_SPIELE") == t.spiele) {
        continue;
      }
      (void)SpielplanArea(kTeamsWrite);
      SpielplanLockWaiting(kTeamsWrite);
      (void)teams->Put("PUNKTE", t.punkte);
      (void)teams->Put("TOR_PUTS", t.puts);
      (void)teams->Put("TOR_GETS", t.gets);
      (void)teams->Put("TOR_DIFF", diff);
      (void)teams->Put("ANZ_SPIELE", t.spiele);
      (void)CommitAndUnlock(kTeamsWrite);
    }
  }
  if (hooks.show_statics) hooks.show_statics();
  Ampel("GRÜN");
}

}  // namespace juv::kicker
