#include "util/tournament/einzel_plan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

WorkArea* EinzelPlanArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string EinzelPlanText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

double EinzelPlanNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

int EinzelPlanWhole(WorkArea& area, const char* field) {
  return static_cast<int>(std::lround(EinzelPlanNumber(area, field)));
}

constexpr const char* kPositions[] = {"T1_S1_ID", "T1_S2_ID", "T2_S1_ID", "T2_S2_ID"};

// Locks the current record of `alias`, the warning between the attempts
// until the other workstation lets go.
void LockWaiting(const char* alias, const std::vector<std::string>& warning) {
  while (!SATZSPERRE(alias)) {
    (void)MELDUNG({.lines = warning, .picture = kPictureWarning});
    (void)EinzelPlanArea(alias);
  }
}

std::vector<std::string> Retry(std::vector<std::string> first) {
  first.push_back("Bitte klicken Sie so oft OK, bis diese Meldung nicht");
  first.push_back("mehr erscheint...");
  return first;
}

void LockGame(WorkArea& game) {
  LockWaiting(kGamesWrite,
              Retry({"Konflikt SatzSperre(ETGAME_S) Spiel-ID: " + EinzelPlanText(game, "SPIEL_ID"),
                     "Ergebnis-Eintrag (an anderem Rechner beenden!)"}));
}

bool Open(WorkArea& game) {
  return xb::AllTrim(EinzelPlanText(game, "T1_WIN_JN")).empty() &&
         xb::AllTrim(EinzelPlanText(game, "T2_WIN_JN")).empty();
}

// The first player: drawn among the leading rows sharing the smallest
// round counter (the list is ordered by it).
size_t DrawFirst(const std::vector<ActivePlayer>& rows, const std::function<int(int)>& draw) {
  size_t k = 1;
  while (k < rows.size() && rows[k].runde == rows[0].runde) ++k;
  return static_cast<size_t>(draw(static_cast<int>(k)) - 1);
}

bool Partners(const PlanRow& row, const std::string& p, const std::string& c) {
  return (row[0] == p && row[1] == c) || (row[0] == c && row[1] == p) ||
         (row[2] == p && row[3] == c) || (row[2] == c && row[3] == p);
}

}  // namespace

RandomSource SeededRandom(std::optional<unsigned> seed) {
  auto engine = std::make_shared<std::mt19937>(seed.value_or(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
  return [engine](int bound) {
    if (bound <= 1) return 1;
    return std::uniform_int_distribution<int>(1, bound)(*engine);
  };
}

EinzelTurnier::EinzelTurnier(EinzelHooks hooks, RandomSource random)
    : hooks_(std::move(hooks)), random_(std::move(random)) {}

int EinzelTurnier::Draw(int bound) {
  if (bound <= 1) return 1;
  const int i = random_ ? random_(bound) : 1;
  return std::clamp(i, 1, bound);
}

std::string EinzelTurnier::DrawPartner(std::vector<std::pair<std::string, int>> penalties) {
  std::stable_sort(penalties.begin(), penalties.end(),
                   [](const auto& x, const auto& y) { return x.second < y.second; });
  last_penalties = penalties;
  if (penalties.empty()) return "";
  size_t m = 1;
  while (m < penalties.size() && penalties[m].second == penalties[0].second) ++m;
  return penalties[static_cast<size_t>(Draw(static_cast<int>(m)) - 1)].first;
}

std::vector<PlayerListRow> EinzelTurnier::Get_AllPlayers() {
  std::vector<PlayerListRow> rows;
  WorkArea* players = EinzelPlanArea(kPlayers);
  if (players == nullptr || !players->SetOrder(1).ok()) return rows;
  for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
    rows.push_back({xb::AllTrim(EinzelPlanText(*players, "NAME")),
                    EinzelPlanText(*players, "PLAY_ID"), EinzelPlanText(*players, "AKTIV_JN")});
  }
  return rows;
}

std::vector<ActivePlayer> EinzelTurnier::Get_ActivePlayers(bool recount) {
  std::vector<ActivePlayer> rows;
  WorkArea* players = EinzelPlanArea(kPlayers);
  if (players == nullptr || !players->SetOrder(1).ok()) return rows;
  for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip()) {
    if (EinzelPlanText(*players, "AKTIV_JN") != "J") continue;
    rows.push_back({EinzelPlanWhole(*players, "AKT_RUNDE"), 0, EinzelPlanText(*players, "PLAY_ID"),
                    EinzelPlanNumber(*players, "TTL_PROZ"), EinzelPlanText(*players, "NAME"),
                    EinzelPlanWhole(*players, "AKT_SPIEL")});
  }
  if (rows.empty()) return rows;
  std::stable_sort(rows.begin(), rows.end(), [](const ActivePlayer& x, const ActivePlayer& y) {
    return x.ttl_proz > y.ttl_proz;
  });
  const size_t n = rows.size();
  const double half = static_cast<double>(n) / 2;
  for (size_t i = 1; i <= n; ++i) {
    if (n % 2 == 1 && i == (n + 1) / 2)
      rows[i - 1].part = 0;
    else
      rows[i - 1].part = static_cast<double>(i) <= half ? 1 : 2;
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ActivePlayer& x, const ActivePlayer& y) { return x.runde > y.runde; });
  if (!recount) return rows;

  for (ActivePlayer& row : rows) row.runde = 0;
  if (WorkArea* games = EinzelPlanArea(kGamesWrite); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      for (const char* position : kPositions) {
        const std::string id = EinzelPlanText(*games, position);
        for (ActivePlayer& row : rows) row.runde += row.play_id == id ? 1 : 0;
      }
    }
  }
  for (const ActivePlayer& row : rows) {
    if (!LESEN(kPlayersWrite, 1, plat::Value(row.play_id))) {
      (void)MELDUNG(
          {.lines = {"Daten/Programmfehler: ETRANK-Satz nicht gefunden!", "ID: " + row.play_id,
                     "Name: " + row.name, "Kann eigentlich nicht sein - und nun??"},
           .picture = kPictureWarning});
      continue;
    }
    WorkArea* write = EinzelPlanArea(kPlayersWrite);
    if (EinzelPlanWhole(*write, "AKT_RUNDE") == row.runde) continue;
    LockWaiting(kPlayersWrite, Retry({"Konflikt SatzSperre(ETRANK_S)!", "ID: " + row.play_id,
                                      "Name: " + row.name}));
    (void)write->Put("AKT_RUNDE", row.runde);
    (void)CommitAndUnlock(kPlayersWrite);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ActivePlayer& x, const ActivePlayer& y) { return x.runde < y.runde; });
  return rows;
}

std::vector<PlanRow> EinzelTurnier::ReadSpielplan() {
  std::vector<PlanRow> rows;
  WorkArea* games = EinzelPlanArea(kGames);
  if (games == nullptr || !games->SetOrder(1).ok()) return rows;
  for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
    rows.push_back({EinzelPlanText(*games, "T1_S1_ID"), EinzelPlanText(*games, "T1_S2_ID"),
                    EinzelPlanText(*games, "T2_S1_ID"), EinzelPlanText(*games, "T2_S2_ID")});
  }
  return rows;
}

Team EinzelTurnier::Team1Ermitteln(int rounds) {
  aCalcActivPlayers = Get_ActivePlayers(true);
  last_penalties.clear();
  // Fewer than two players (the active set shrank elsewhere): no team.
  if (aCalcActivPlayers.size() < 2) return {"", ""};
  const size_t i = DrawFirst(aCalcActivPlayers, [this](int k) { return Draw(k); });
  const ActivePlayer& first = aCalcActivPlayers[i];
  const std::vector<PlanRow> plan = ReadSpielplan();
  std::vector<std::pair<std::string, int>> penalties;
  for (size_t j = 0; j < aCalcActivPlayers.size(); ++j) {
    if (j == i) continue;
    const ActivePlayer& c = aCalcActivPlayers[j];
    int penalty = (c.runde - rounds) * Punkte_Runde;
    for (const PlanRow& row : plan) {
      if (Partners(row, first.play_id, c.play_id)) penalty += Punkte_Zusammenspiel;
    }
    if (c.part == first.part) penalty += Punkte_TabellenPart;
    penalties.emplace_back(c.play_id, penalty);
  }
  return {first.play_id, DrawPartner(std::move(penalties))};
}

Team EinzelTurnier::Team2Ermitteln(const std::string& a, const std::string& b, int rounds) {
  std::vector<ActivePlayer> rest;
  for (const ActivePlayer& row : aCalcActivPlayers) {
    if (row.play_id != a && row.play_id != b) rest.push_back(row);
  }
  last_penalties.clear();
  if (rest.size() < 2) return {"", ""};
  std::stable_sort(rest.begin(), rest.end(),
                   [](const ActivePlayer& x, const ActivePlayer& y) { return x.runde < y.runde; });
  const size_t i = DrawFirst(rest, [this](int k) { return Draw(k); });
  const ActivePlayer& first = rest[i];
  const std::vector<PlanRow> plan = ReadSpielplan();
  std::vector<std::pair<std::string, int>> penalties;
  for (size_t j = 0; j < rest.size(); ++j) {
    if (j == i) continue;
    const ActivePlayer& c = rest[j];
    int penalty = (c.runde - rounds) * Punkte_Runde;
    for (const PlanRow& row : plan) {
      if (Partners(row, first.play_id, c.play_id)) penalty += Punkte_Zusammenspiel;
      // Only a game in which the candidate stood in team 1 counts.
      if (row[0] == c.play_id || row[1] == c.play_id) {
        if (row[2] == a || row[3] == a) penalty += Punkte_Gegenspiel;
        if (row[2] == b || row[3] == b) penalty += Punkte_Gegenspiel;
      }
    }
    if (c.part == first.part) penalty += Punkte_TabellenPart;
    penalties.emplace_back(c.play_id, penalty);
  }
  return {first.play_id, DrawPartner(std::move(penalties))};
}

int EinzelTurnier::GetAnzRundenKomplett(const std::vector<ActivePlayer>& rows) {
  int minimum = 99999;
  for (const ActivePlayer& row : rows) minimum = std::min(minimum, row.akt_spiel);
  return minimum == 99999 ? 0 : minimum;
}

int EinzelTurnier::GetAnzRundenBerechnet(const std::vector<ActivePlayer>& rows) {
  int minimum = 99999;
  for (const ActivePlayer& row : rows) minimum = std::min(minimum, row.runde);
  return minimum == 99999 ? 0 : minimum;
}

bool EinzelTurnier::AllGamesLockable() {
  WorkArea* games = EinzelPlanArea(kGamesWrite);
  if (games == nullptr || !games->SetOrder(1).ok()) return false;
  bool lockable = true;
  for (plat::Status s = games->GoTop(); lockable && s.ok() && !games->eof(); s = games->Skip()) {
    plat::Result<bool> locked = games->LockRecord();
    lockable = locked.ok() && *locked;
  }
  (void)games->Unlock();
  return lockable;
}

std::optional<bool> EinzelTurnier::Spielplan_Berechnen(bool interactive) {
  if (!AllGamesLockable()) {
    (void)MELDUNG({.lines = {"Es trägt gerade jemand ein Spielergebnis ein!",
                             "Diese Aktion muss erst abgeschlossen werden!"},
                   .picture = kPictureError});
    return false;
  }
  Ampel("ROT", "Berechne Spielplan....");
  aCalcActivPlayers = Get_ActivePlayers();
  if (aCalcActivPlayers.size() < 4) {
    (void)MELDUNG(
        {.lines = {"Es müssen mindestens 4 Spieler ausgewählt sein!"}, .picture = kPictureError});
    Ampel("GRÜN");
    return false;
  }
  WorkArea* games = EinzelPlanArea(kGamesWrite);
  if (games == nullptr || !games->SetOrder(1).ok()) {
    Ampel("GRÜN");
    return false;
  }
  // What the plan holds once the open games are gone: the played games and
  // every active player's slots in them. The question shows these before
  // anything is deleted, so that cancelling it changes nothing.
  int played = 0;
  std::map<std::string, int> slots;
  for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
    if (Open(*games)) continue;
    ++played;
    for (const char* position : kPositions) ++slots[EinzelPlanText(*games, position)];
  }
  int rounds = 99999;
  for (const ActivePlayer& row : aCalcActivPlayers) rounds = std::min(rounds, slots[row.play_id]);
  int games_to_add = played > 10 ? 1 : 10;
  int rounds_to_add = rounds > 5 ? 1 : 2;
  if (interactive) {
    const plat::Value answer =
        JUV_CD_INPUT({.lines = {"Um wie viele Spiele soll der Plan ergänzt werden?",
                                "Anzahl Runden kalkuliert: " + std::to_string(rounds),
                                "Anzahl Spiele kalkuliert: " + std::to_string(played)},
                      .label = "Spiele:",
                      .xInputVar = std::string("5  "),
                      .title = "Spielplan erweitern"});
    if (!answer.IsChar()) {
      Ampel("GRÜN");
      return std::nullopt;
    }
    games_to_add = static_cast<int>(xb::Val(answer.AsString()));
    rounds_to_add = 0;
  }

  // The open games go.
  games = EinzelPlanArea(kGamesWrite);
  for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
    if (!Open(*games)) continue;
    LockGame(*games);
    (void)games->Delete();
    (void)CommitAndUnlock(kGamesWrite);
  }
  // The played games are numbered from 001 in their order. Each record is
  // reached by its place in the walk, since a new number moves it.
  std::vector<plat::table::RecNo> records;
  for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip())
    records.push_back(games->recno());
  int counter = 0;
  for (plat::table::RecNo r : records) {
    if (!games->Goto(r).ok()) continue;
    ++counter;
    const std::string number = ThreeDigits(counter);
    if (EinzelPlanText(*games, "SPIEL_ID") == number) continue;
    LockGame(*games);
    (void)games->Put("SPIEL_ID", number);
    (void)CommitAndUnlock(kGamesWrite);
  }
  const int g0 = counter;

  aCalcActivPlayers = Get_ActivePlayers(true);
  int r = GetAnzRundenBerechnet(aCalcActivPlayers);
  int target_games = g0 + games_to_add;
  const int target_rounds = interactive ? r : r + rounds_to_add;
  if (target_games > 999) {
    MsgBox("Zu viele Spiele zu berechnen (>999)\nMaximum wird gesetzt!");
    target_games = 999;
  }
  std::string last = ThreeDigits(g0);
  while ((xb::Val(last) < target_games || r < target_rounds) && last != "ERROR" &&
         xb::Val(last) < 999) {
    last = WriteNextGame(r);
    r = GetAnzRundenBerechnet(aCalcActivPlayers);
  }
  Ampel("GRÜN");
  if (last == "ERROR") {
    MsgBox("Fehler bei der Ermittlung der nächsten Spiele - Shit! Programmfehler!");
    return false;
  }
  (void)MELDUNG(
      {.lines = {"Der Spielplan wurde erfolgreich erstellt/korrigiert!"}, .picture = kPictureInfo});
  if (hooks_.focus_ergebnis) hooks_.focus_ergebnis();
  return true;
}

std::string EinzelTurnier::WriteNextGame(int rounds) {
  int next = 1;
  const bool found = LESEN(kGamesWrite, 1, plat::Value(std::string("999")));
  WorkArea* games = EinzelPlanArea(kGamesWrite);
  if (games == nullptr) return "ERROR";
  const plat::Status moved = found ? games->Skip(-1) : games->GoBottom();
  if (moved.ok() && !games->bof() && !games->eof())
    next = static_cast<int>(xb::Val(EinzelPlanText(*games, "SPIEL_ID"))) + 1;
  if (next > 999) {
    MsgBox("Die nächste freie Spiel-Nummer wäre: " + xb::Str(next, 4) +
           "\n...und die ist ungültig! Programm bricht ab!");
    APPQUIT();
  }
  const std::string number = ThreeDigits(next);
  const auto known = [](const std::string& id) {
    return id.size() == 3 && LESEN(kPlayers, 1, plat::Value(id));
  };
  const Team team_1 = Team1Ermitteln(rounds);
  if (!known(team_1[0]) || !known(team_1[1])) return "ERROR";
  const Team team_2 = Team2Ermitteln(team_1[0], team_1[1], rounds);
  if (!known(team_2[0]) || !known(team_2[1])) return "ERROR";
  if (!SATZNEU(kGamesWrite)) {
    (void)MELDUNG({.lines = {"Fehler SatzNeu( ETGAME_S )", "Abbruch!"}, .picture = kPictureError});
    APPQUIT();
  }
  games = EinzelPlanArea(kGamesWrite);
  (void)games->Put("SPIEL_ID", number);
  (void)games->Put("T1_S1_ID", team_1[0]);
  (void)games->Put("T1_S2_ID", team_1[1]);
  (void)games->Put("T2_S1_ID", team_2[0]);
  (void)games->Put("T2_S2_ID", team_2[1]);
  (void)CommitAndUnlock(kGamesWrite);
  ETRANK_Update_AnzRundenBerechnet_AKT_RUNDE();
  return number;
}

void EinzelTurnier::ETRANK_Update_AnzRundenBerechnet_AKT_RUNDE() {
  std::vector<std::pair<std::string, int>> counts;
  if (WorkArea* players = EinzelPlanArea(kPlayersWrite);
      players != nullptr && players->SetOrder(1).ok()) {
    for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip())
      counts.emplace_back(EinzelPlanText(*players, "PLAY_ID"), 0);
  }
  if (WorkArea* games = EinzelPlanArea(kGamesWrite); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      for (const char* position : kPositions) {
        const std::string id = EinzelPlanText(*games, position);
        for (auto& [player, count] : counts) count += player == id ? 1 : 0;
      }
    }
  }
  for (const auto& [player, count] : counts) {
    if (!LESEN(kPlayersWrite, 1, plat::Value(player))) {
      (void)MELDUNG({.lines = {"Update-Fehler ETRANK_Update_AnzRundenBerechnet_AKT_RUNDE()",
                               "Spieler: " + player, "Und nun??? - wird ignoriert!!!"},
                     .picture = kPictureError});
      continue;
    }
    WorkArea* players = EinzelPlanArea(kPlayersWrite);
    if (EinzelPlanWhole(*players, "AKT_RUNDE") == count) continue;
    LockWaiting(kPlayersWrite, Retry({"Konflikt SatzSperre(ETRANK_S) Spieler-ID: " + player}));
    (void)players->Put("AKT_RUNDE", count);
    (void)CommitAndUnlock(kPlayersWrite);
  }
}

void EinzelTurnier::Team_Punkte_Berechnen() {
  Ampel("ROT", "Berechne Tabelle....");
  struct Tally {
    std::string id;
    int spiele = 0, wins = 0, puts = 0, gets = 0, slots = 0;
  };
  std::vector<Tally> tallies;
  if (WorkArea* players = EinzelPlanArea(kPlayersWrite);
      players != nullptr && players->SetOrder(1).ok()) {
    for (plat::Status s = players->GoTop(); s.ok() && !players->eof(); s = players->Skip())
      tallies.push_back({EinzelPlanText(*players, "PLAY_ID")});
  }
  if (WorkArea* games = EinzelPlanArea(kGames); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      const int tore_1 = EinzelPlanWhole(*games, "T1_TORE");
      const int tore_2 = EinzelPlanWhole(*games, "T2_TORE");
      const bool played = tore_1 != 0 || tore_2 != 0;
      for (int p = 0; p < 4; ++p) {
        const std::string id = EinzelPlanText(*games, kPositions[p]);
        auto it = std::find_if(tallies.begin(), tallies.end(),
                               [&id](const Tally& t) { return t.id == id; });
        if (it == tallies.end()) {
          MsgBox("Spieler-ID unbekannt: " + id + " Kein Update auf Tabelle!!!");
          continue;
        }
        const bool team_1 = p < 2;
        if (played) {
          ++it->spiele;
          it->wins += EinzelPlanText(*games, team_1 ? "T1_WIN_JN" : "T2_WIN_JN") == "J" ? 1 : 0;
          it->puts += team_1 ? tore_1 : tore_2;
          it->gets += team_1 ? tore_2 : tore_1;
        }
        ++it->slots;
      }
    }
  }
  for (const Tally& t : tallies) {
    if (!LESEN(kPlayersWrite, 1, plat::Value(t.id))) {
      MsgBox("Ungültige Spieler-ID: " + t.id + " bei Kalkulation! - Geht nicht - Abbruch!");
      APPQUIT();
    }
    WorkArea* players = EinzelPlanArea(kPlayersWrite);
    const double proz = t.spiele == 0 ? 0 : xb::Round(t.wins * 100.0 / t.spiele, 4);
    const int diff = t.puts - t.gets;
    if (std::fabs(EinzelPlanNumber(*players, "AKT_PROZ") - proz) < 1e-6 &&
        EinzelPlanWhole(*players, "AKT_SPIEL") == t.spiele &&
        EinzelPlanWhole(*players, "AKT_WIN") == t.wins &&
        EinzelPlanWhole(*players, "AKT_PUTS") == t.puts &&
        EinzelPlanWhole(*players, "AKT_GETS") == t.gets &&
        EinzelPlanWhole(*players, "AKT_DIFF") == diff &&
        EinzelPlanWhole(*players, "AKT_RUNDE") == t.slots) {
      continue;
    }
    LockWaiting(kPlayersWrite, Retry({"Konflikt SatzSperre(ETRANK_S)!"}));
    (void)players->Put("AKT_PROZ", proz);
    (void)players->Put("AKT_SPIEL", t.spiele);
    (void)players->Put("AKT_WIN", t.wins);
    (void)players->Put("AKT_PUTS", t.puts);
    (void)players->Put("AKT_GETS", t.gets);
    (void)players->Put("AKT_DIFF", diff);
    (void)players->Put("AKT_RUNDE", t.slots);
    (void)CommitAndUnlock(kPlayersWrite);
  }
  if (hooks_.show_statics) hooks_.show_statics();
  Ampel("GRÜN");
}

}  // namespace juv::einzel
