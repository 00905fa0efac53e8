#include "util/tournament/ergebnis_eintrag.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/util/sound.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

WorkArea* ErgebnisEintragArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string ErgebnisEintragText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int ErgebnisEintragNumber(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? static_cast<int>(v->AsNumber()) : 0;
}

std::string TeamLabel(const std::string& id) {
  if (!LESEN(kTeams, 1, id)) return id + " Team-ID ungültig";
  return xb::AllTrim(ErgebnisEintragText(*ErgebnisEintragArea(kTeams), "TEAM_NAME")) + ":";
}

}  // namespace

bool Spiel_Sperren(const std::string& spiel_id) {
  if (spiel_id.empty() || !LESEN(kSpieleWrite, 1, spiel_id)) return false;
  (void)ErgebnisEintragArea(kSpieleWrite);
  if (SATZSPERRE(kSpieleWrite)) return true;
  (void)MELDUNG({.lines = {"Konflikt SatzSperre(KSPIEL_S)!", "...da ist schon jemand dran!"},
                 .picture = kPictureWarning});
  return false;
}

int SpielAuswahlZeilen() {
  WorkArea* games = ErgebnisEintragArea(kSpiele);
  if (games == nullptr || !games->SetOrder(1).ok() || !games->GoBottom().ok() || games->eof()) {
    return 20;
  }
  const int last = static_cast<int>(plat::xbase::Val(ErgebnisEintragText(*games, "SPIEL_ID")));
  return last > 0 ? std::min(last, 18) : 20;
}

SpielAuswahlStelle GetSpielAuswahlStelle() {
  SpielAuswahlStelle stelle;
  WorkArea* games = ErgebnisEintragArea(kSpiele);
  if (games == nullptr || !games->SetOrder(4).ok() || !games->GoTop().ok()) return stelle;
  while (!games->eof() && (ErgebnisEintragNumber(*games, "TORE_ID_1") != 0 ||
                           ErgebnisEintragNumber(*games, "TORE_ID_2") != 0)) {
    if (!games->Skip().ok()) break;
  }
  const bool all_played = games->eof();
  int back = 0;
  while (back < 4 && games->Skip(-1).ok() && !games->bof()) ++back;
  if (games->bof()) (void)games->GoTop();
  stelle.key = ErgebnisEintragText(*games, "SPIEL_NR");
  // From the end of the table the first step back lands on the last game.
  stelle.rows_down = all_played ? std::max(0, back - 1) : back;
  return stelle;
}

std::string SpielAuswahlStart() { return GetSpielAuswahlStelle().key; }

ErgebnisEintrag::ErgebnisEintrag() {
  WorkArea* game = ErgebnisEintragArea(kSpieleWrite);
  if (game == nullptr) return;
  game_ = game->recno();
  spiel_nr_ = ErgebnisEintragText(*game, "SPIEL_NR");
  const std::string team_1 = ErgebnisEintragText(*game, "TEAM_ID_1");
  const std::string team_2 = ErgebnisEintragText(*game, "TEAM_ID_2");
  goals_[0] = old_[0] = ErgebnisEintragNumber(*game, "TORE_ID_1");
  goals_[1] = old_[1] = ErgebnisEintragNumber(*game, "TORE_ID_2");
  names_[0] = TeamLabel(team_1);
  names_[1] = TeamLabel(team_2);
}

WorkArea* ErgebnisEintrag::Game() {
  WorkArea* game = ErgebnisEintragArea(kSpieleWrite);
  if (game == nullptr) return nullptr;
  // Other readers of the window may have moved the area since.
  if (game->recno() != game_ && !game->Goto(game_).ok()) return nullptr;
  return game;
}

bool ErgebnisEintrag::Ergebnis_PlusMinus(int team, int change) {
  const int now = goals_[team - 1] + change;
  if (now < 0 || now > 99) {
    PlayTone({100, 0});
    return false;
  }
  goals_[team - 1] = now;
  Ergebnis_Update();
  return true;
}

void ErgebnisEintrag::Check_Input(int team, int value) {
  goals_[team - 1] = std::max(0, std::min(value, 99));
  Ergebnis_Update();
}

void ErgebnisEintrag::Ergebnis_Update() {
  WorkArea* game = Game();
  if (game == nullptr) return;
  (void)game->Put("TORE_ID_1", goals_[0]);
  (void)game->Put("TORE_ID_2", goals_[1]);
  (void)game->Put("SAVETIME", plat::os::TimeOfDay());
  (void)game->Commit();
}

void ErgebnisEintrag::Ergebnis_Undo() {
  goals_[0] = old_[0];
  goals_[1] = old_[1];
  Ergebnis_Update();
}

ErgebnisEintrag::Ende ErgebnisEintrag::Ergebnis_Speichern(
    const std::function<void()>& team_punkte_berechnen) {
  const std::vector<MessageButton> nein_ja = {{27, "Nein"}, {13, "Ja"}};
  const auto ask = [&nein_ja](std::vector<std::string> lines) {
    return MELDUNG({.lines = std::move(lines), .buttons = nein_ja, .picture = kPictureQuestion});
  };
  const int g1 = goals_[0];
  const int g2 = goals_[1];
  bool ja = true;
  if (g1 == 0 && g2 == 0) {
    WorkArea* game = Game();
    const bool stored_differs =
        game != nullptr && (ErgebnisEintragNumber(*game, "TORE_ID_1") != g1 ||
                            ErgebnisEintragNumber(*game, "TORE_ID_2") != g2);
    ja = stored_differs && ask({"Ergebnis wirklich löschen?"}) == 13;
  } else if (g1 == g2) {
    if (ask({"Ergebnis ungültig:", "Es muss einen Sieger geben!", "Ergebnis korrigieren?"}) == 13) {
      return Ende::kBleibtOffen;
    }
    ja = false;
  }
  if (ja) Ergebnis_Update();
  if (WorkArea* game = Game(); game != nullptr) (void)game->Unlock();
  if (team_punkte_berechnen) team_punkte_berechnen();
  Write_Actual_Game(true);
  return Ende::kSchliessen;
}

void ErgebnisEintrag::Write_Actual_Game(bool fertig) {
  std::string now = spiel_nr_;
  std::string next = "00";
  if (!LESEN(kJetztWrite, 1, "00")) {
    AppendOrQuit(kJetztWrite);
    WorkArea* jetzt = ErgebnisEintragArea(kJetztWrite);
    (void)jetzt->Put("FIXKEY", "00");
    (void)jetzt->Commit();
  } else if (!SATZSPERRE(kJetztWrite)) {
    return;
  }
  if (fertig) now = "00";
  if (WorkArea* games = ErgebnisEintragArea(kSpiele); games != nullptr && games->SetOrder(4).ok()) {
    for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
      if (ErgebnisEintragNumber(*games, "TORE_ID_1") == 0 &&
          ErgebnisEintragNumber(*games, "TORE_ID_2") == 0 &&
          ErgebnisEintragText(*games, "SPIEL_NR") != now) {
        next = ErgebnisEintragText(*games, "SPIEL_NR");
        break;
      }
    }
  }
  WorkArea* jetzt = ErgebnisEintragArea(kJetztWrite);
  if (jetzt == nullptr) return;
  (void)jetzt->Put("AKT_SPIEL", now);
  (void)jetzt->Put("NEXT_SPIEL", next);
  (void)jetzt->Commit();
  if (now == "00") (void)jetzt->Unlock();
}

bool ErgebnisEintrag::Geaendert() {
  WorkArea* game = Game();
  return game != nullptr && (ErgebnisEintragNumber(*game, "TORE_ID_1") != old_[0] ||
                             ErgebnisEintragNumber(*game, "TORE_ID_2") != old_[1]);
}

void ErgebnisEintrag::ReleaseLocks() {
  if (WorkArea* game = ErgebnisEintragArea(kSpieleWrite); game != nullptr) (void)game->Unlock();
  if (WorkArea* jetzt = ErgebnisEintragArea(kJetztWrite); jetzt != nullptr) (void)jetzt->Unlock();
}

}  // namespace juv::kicker
