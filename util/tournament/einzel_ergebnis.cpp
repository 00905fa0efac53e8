#include "util/tournament/einzel_ergebnis.h"

#include <algorithm>
#include <cmath>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/util/sound.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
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

std::string EinzelErgebnisText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int EinzelErgebnisNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? static_cast<int>(std::lround(v->AsNumber())) : 0;
}

}  // namespace

bool Spiel_Sperren(const std::string& spiel_id) {
  if (spiel_id.empty() || !LESEN(kGamesWrite, 1, plat::Value(spiel_id))) return false;
  (void)Area(kGamesWrite);
  if (SATZSPERRE(kGamesWrite)) return true;
  (void)MELDUNG({.lines = {"Konflikt SatzSperre(ETGAME_S)!", "...da ist schon jemand dran!"},
                 .picture = kPictureWarning});
  return false;
}

EinzelErgebnis::EinzelErgebnis() {
  WorkArea* game = Area(kGamesWrite);
  if (game == nullptr) return;
  game_ = game->recno();
  spiel_id_ = EinzelErgebnisText(*game, "SPIEL_ID");
  const std::string ids[4] = {
      EinzelErgebnisText(*game, "T1_S1_ID"), EinzelErgebnisText(*game, "T1_S2_ID"),
      EinzelErgebnisText(*game, "T2_S1_ID"), EinzelErgebnisText(*game, "T2_S2_ID")};
  goals_[0] = old_[0] = EinzelErgebnisNumber(*game, "T1_TORE");
  goals_[1] = old_[1] = EinzelErgebnisNumber(*game, "T2_TORE");
  // The look-ups move ETRANK only, never the game record.
  names_[0] = GetTeamName(ids[0], ids[1]);
  names_[1] = GetTeamName(ids[2], ids[3]);
}

WorkArea* EinzelErgebnis::Game() {
  WorkArea* game = Area(kGamesWrite);
  if (game == nullptr) return nullptr;
  // Other readers of the window may have moved the area since.
  if (game->recno() != game_ && !game->Goto(game_).ok()) return nullptr;
  return game;
}

bool EinzelErgebnis::Ergebnis_PlusMinus(int team, int change) {
  const int now = goals_[team - 1] + change;
  if (now < 0 || now > 99) {
    PlayTone({100, 0});
    return false;
  }
  goals_[team - 1] = now;
  Ergebnis_Update();
  return true;
}

void EinzelErgebnis::Check_Input(int team, int value) {
  goals_[team - 1] = std::max(0, std::min(value, 99));
  Ergebnis_Update();
}

void EinzelErgebnis::Ergebnis_Update() {
  WorkArea* game = Game();
  if (game == nullptr) return;
  (void)game->Put("T1_TORE", goals_[0]);
  (void)game->Put("T2_TORE", goals_[1]);
  (void)game->Put("SAVETIME", plat::os::TimeOfDay());
  (void)game->Commit();
}

void EinzelErgebnis::Ergebnis_Undo(const std::function<void()>& team_punkte_berechnen) {
  goals_[0] = old_[0];
  goals_[1] = old_[1];
  Ergebnis_Update();
  if (team_punkte_berechnen) team_punkte_berechnen();
}

EinzelErgebnis::Ende EinzelErgebnis::Ergebnis_Speichern(
    const std::function<void()>& team_punkte_berechnen) {
  const std::vector<MessageButton> nein_ja = {{27, "Nein"}, {13, "Ja"}};
  const auto ask = [&nein_ja](std::vector<std::string> lines) {
    return MELDUNG({.lines = std::move(lines), .buttons = nein_ja, .picture = kPictureQuestion});
  };
  const int a = goals_[0];
  const int b = goals_[1];
  int answer = 13;
  if (a == 0 && b == 0) {
    // A score counted down to 0 : 0 is no result: the game opens again.
    WorkArea* game = Game();
    const bool stored = game != nullptr && (EinzelErgebnisNumber(*game, "T1_TORE") != 0 ||
                                            EinzelErgebnisNumber(*game, "T2_TORE") != 0);
    if (stored) answer = ask({"Ergebnis wirklich löschen?"});
  } else if (a == b) {
    answer = ask({"Ergebnis ungültig:", "Es muss einen Sieger geben!", "Ergebnis korrigieren?"});
    if (answer == 13) return Ende::kBleibtOffen;
  }
  if (answer == 13) {
    if (WorkArea* game = Game(); game != nullptr) {
      const bool none = a == 0 && b == 0;
      (void)game->Put("T1_TORE", a);
      (void)game->Put("T2_TORE", b);
      (void)game->Put("SAVETIME", none ? std::string() : plat::os::TimeOfDay());
      (void)game->Put("T1_WIN_JN", none ? " " : a > b ? "J" : "N");
      (void)game->Put("T2_WIN_JN", none ? " " : a > b ? "N" : "J");
      (void)game->Commit();
    }
  }
  if (WorkArea* game = Game(); game != nullptr) (void)game->Unlock();
  if (team_punkte_berechnen) team_punkte_berechnen();
  Write_Actual_Game(true);
  return Ende::kSchliessen;
}

void EinzelErgebnis::Write_Actual_Game(bool fertig) {
  std::string now = spiel_id_;
  std::string next = kNoGame;
  if (!LESEN(kJetztWrite, 1, plat::Value(std::string(kNoGame)))) {
    AppendOrQuit(kJetztWrite);
    WorkArea* jetzt = Area(kJetztWrite);
    (void)jetzt->Put("FIXKEY", kNoGame);
    (void)jetzt->Commit();
  } else if (!SATZSPERRE(kJetztWrite)) {
    return;
  }
  if (fertig) now = kNoGame;
  if (WorkArea* games = Area(kGames); games != nullptr && games->SetOrder(1).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      if (EinzelErgebnisNumber(*games, "T1_TORE") == 0 &&
          EinzelErgebnisNumber(*games, "T2_TORE") == 0 &&
          EinzelErgebnisText(*games, "SPIEL_ID") != now) {
        next = EinzelErgebnisText(*games, "SPIEL_ID");
        break;
      }
    }
  }
  WorkArea* jetzt = Area(kJetztWrite);
  if (jetzt == nullptr) return;
  (void)jetzt->Put("AKT_SPIEL", now);
  (void)jetzt->Put("NEXT_SPIEL", next);
  (void)jetzt->Commit();
  if (now == kNoGame) (void)jetzt->Unlock();
}

bool EinzelErgebnis::Geaendert() {
  WorkArea* game = Game();
  return game != nullptr && (EinzelErgebnisNumber(*game, "T1_TORE") != old_[0] ||
                             EinzelErgebnisNumber(*game, "T2_TORE") != old_[1]);
}

void EinzelErgebnis::ReleaseLocks() {
  if (WorkArea* game = Area(kGamesWrite); game != nullptr) (void)game->Unlock();
  if (WorkArea* jetzt = Area(kJetztWrite); jetzt != nullptr) (void)jetzt->Unlock();
}

}  // namespace juv::einzel
