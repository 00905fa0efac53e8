#include "util/tournament/windows/spiel_auswahl.h"

#include <cstdlib>

#include "platform/table/table_context.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/einzel_tables.h"
#include "util/tournament/ergebnis_eintrag.h"
#include "util/tournament/kicker_tables.h"

namespace juv {

JuvDbInfoArgs KickerSpielAuswahl(plat::gui::Object* caller) {
  JuvDbInfoArgs args;
  args.Datei = kicker::kSpiele;
  args.aFelder = {{std::string("SPIEL_NR"), 1, 2, "Nr", "fix"},
                  {std::string("SAVETIME"), 1, 8, "Ende"},
                  {std::string("KTEAMS->TEAM_NAME"), 1, 20, "Team-1"},
                  {std::string("KTEAMS_S->TEAM_NAME"), 1, 20, "Team-2"},
                  {std::string("TORE_ID_1"), 1, 3, " ", "@E 999", "fix"},
                  {std::string("TORE_ID_2"), 1, 3, " ", "@E 999", "fix"}};
  args.KeyNr = 4;
  args.nZeilen = kicker::SpielAuswahlZeilen();
  // The games just played above, the cursor on the next one to play.
  const kicker::SpielAuswahlStelle stelle = kicker::GetSpielAuswahlStelle();
  args.SKey = plat::Value(stelle.key);
  args.aCursorUpDown = {0, stelle.rows_down};
  args.MinKey = plat::Value("00");
  args.MaxKey = plat::Value("99");
  args.QDatAr = {{"KTEAMS", 1, "KSPIEL->TEAM_ID_1"}, {"KTEAMS_S", 1, "KSPIEL->TEAM_ID_2"}};
  args.oCallWindow = caller;
  args.aSpecialColor = std::vector<PickerColorRule>{
      {"KSPIEL->TORE_ID_1 + KSPIEL->TORE_ID_2", plat::Value(0), 5, ">"}};
  return args;
}

JuvDbInfoArgs EinzelSpielAuswahl(plat::gui::Object* caller) {
  const einzel::SpielAuswahlStart start = einzel::GetSpielAuswahlStart();
  JuvDbInfoArgs args;
  args.Datei = einzel::kGames;
  args.aFelder = {{std::string("SPIEL_ID"), 1, 3, "Nr", "fix"},
                  {std::string("SAVETIME"), 1, 8, "Ende"},
                  {std::string("ETRANK_1->NAME"), 1, 10, "Team-1"},
                  {std::string("ETRANK_2->NAME"), 1, 10, "Team-1"},
                  {std::string("ETRANK_3->NAME"), 1, 10, "Team-2"},
                  {std::string("ETRANK_4->NAME"), 1, 10, "Team-2"},
                  {std::string("T1_TORE"), 1, 3, " ", "@E 999", "fix"},
                  {std::string("T2_TORE"), 1, 3, " ", "@E 999", "fix"}};
  args.KeyNr = 1;
  args.nZeilen = start.rows;
  args.SKey = plat::Value(start.key);
  args.aCursorUpDown = {0, start.rows_down};  // on the next game to play
  args.MinKey = plat::Value("00");
  args.MaxKey = plat::Value("99");
  args.QDatAr = {{"ETRANK_1", 1, "ETGAME->T1_S1_ID"},
                 {"ETRANK_2", 1, "ETGAME->T1_S2_ID"},
                 {"ETRANK_3", 1, "ETGAME->T2_S1_ID"},
                 {"ETRANK_4", 1, "ETGAME->T2_S2_ID"}};
  args.oCallWindow = caller;
  args.aSpecialColor =
      std::vector<PickerColorRule>{{"ETGAME->T1_TORE + ETGAME->T2_TORE", plat::Value(0), 5, ">"}};
  return args;
}

std::string GewaehlteSpielId(int recno, const char* alias) {
  if (recno == 0) return std::string();
  plat::table::WorkArea* games = plat::table::CurrentTableContext().Find(alias);
  if (games == nullptr || !games->Goto(static_cast<plat::table::RecNo>(std::abs(recno))).ok()) {
    return std::string();
  }
  plat::Result<plat::Value> id = games->Get("SPIEL_ID");
  return id.ok() ? id->AsString() : std::string();
}

}  // namespace juv
