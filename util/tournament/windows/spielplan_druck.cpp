#include "util/tournament/windows/spielplan_druck.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/os/clock.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

// The engine's numbers.
using plat::report::kLlNumeric;
using plat::report::kLlText;
using plat::report::kOk;
namespace xb = plat::xbase;
using plat::table::WorkArea;

std::string Zahl(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return "0";
  plat::Result<plat::Value> v = area->Get(field);
  return DruckZahl(v.ok() ? v->AsNumber() : 0);
}

}  // namespace

std::string DruckZahl(double n) { return xb::AllTrim(xb::Str(n, 3, 0)); }

SpielplanDruck::SpielplanDruck()
    : TurnierDruck({.spiele = kSpiele, .order = 4, .leer = "Keine Mannschaften eingetragen!"}) {
  cFRMPath = PublicVars().Tonvera + "\\ALLGEM\\FRM\\LOCAX\\Kickerturnier";
  cPrinterPath = oMainWindow().JUV_Local_Home + "LOCAX\\Kicker";
  cFRM_Maske = "Kickerspielplan_*.lst";
  cFRM_Standard = "Kickerspielplan_Std.lst";
  BoxTitle = "Druck Spielplan";
}

void SpielplanDruck::DefineVariablen(bool lDesigner) {
  TurnierDruck::DefineVariablen(lDesigner);
  // The shipped form's heading shows the day of the print.
  XDefData(false, hJob, "Tagesdatum", xb::Dtoc(plat::os::Today()), kLlText, lDesigner);
}

void SpielplanDruck::DefineFelder(bool lDesigner, std::string_view) { DefineLine(lDesigner, 0); }

void SpielplanDruck::DefineLine(bool lDesigner, int place) {
  const auto field = [this, lDesigner](const char* name, const std::string& value, long type) {
    XDefData(true, hJob, name, value, type, lDesigner);
  };
  if (place == 0) {
    WorkArea* game = DruckArea(kSpiele);
    const std::string team_1 = xb::AllTrim(DruckText(game, "TEAM_ID_1"));
    const std::string team_2 = xb::AllTrim(DruckText(game, "TEAM_ID_2"));
    field("_Teil_Nr_", "1", kLlText);
    field("Spiel_ID", DruckText(game, "SPIEL_ID"), kLlText);
    field("Spiel_NR", DruckText(game, "SPIEL_NR"), kLlText);
    field("Spiel_SaveTime", DruckText(game, "SAVETIME"), kLlText);
    const std::string goals_1 = Zahl(game, "TORE_ID_1");
    const std::string goals_2 = Zahl(game, "TORE_ID_2");
    // A team that is not registered prints with an empty name.
    const auto name = [](const std::string& id) {
      return LESEN(kTeams, 1, id) ? xb::AllTrim(DruckText(DruckArea(kTeams), "TEAM_NAME"))
                                  : std::string();
    };
    field("Spiel_Team_ID_1", team_1, kLlText);
    field("Spiel_Team_ID_1_Name", name(team_1), kLlText);
    field("Spiel_Tore_Team_ID_1", goals_1, kLlNumeric);
    field("Spiel_Team_ID_2", team_2, kLlText);
    field("Spiel_Team_ID_2_Name", name(team_2), kLlText);
    field("Spiel_Tore_Team_ID_2", goals_2, kLlNumeric);
    for (const char* n : {"Tabelle_Rang"}) field(n, "0", kLlNumeric);
    field("Tabelle_Team_ID", "", kLlText);
    field("Tabelle_Team_Name", "", kLlText);
    for (const char* n : {"Tabelle_Punkte", "Tabelle_Tore_Put", "Tabelle_Tore_Get",
                          "Tabelle_Tore_Diff", "Tabelle_AnzSpiele"}) {
      field(n, "0", kLlNumeric);
    }
    return;
  }
  WorkArea* team = plat::table::CurrentTableContext().Find(kTeams);
  field("_Teil_Nr_", "2", kLlText);
  for (const char* n :
       {"Spiel_ID", "Spiel_NR", "Spiel_SaveTime", "Spiel_Team_ID_1", "Spiel_Team_ID_1_Name"}) {
    field(n, "", kLlText);
  }
  field("Spiel_Tore_Team_ID_1", "0", kLlNumeric);
  field("Spiel_Team_ID_2", "", kLlText);
  field("Spiel_Team_ID_2_Name", "", kLlText);
  field("Spiel_Tore_Team_ID_2", "0", kLlNumeric);
  field("Tabelle_Rang", DruckZahl(place), kLlNumeric);
  field("Tabelle_Team_ID", xb::AllTrim(DruckText(team, "TEAM_ID")), kLlText);
  field("Tabelle_Team_Name", xb::AllTrim(DruckText(team, "TEAM_NAME")), kLlText);
  field("Tabelle_Punkte", Zahl(team, "PUNKTE"), kLlNumeric);
  field("Tabelle_Tore_Put", Zahl(team, "TOR_PUTS"), kLlNumeric);
  field("Tabelle_Tore_Get", Zahl(team, "TOR_GETS"), kLlNumeric);
  field("Tabelle_Tore_Diff", Zahl(team, "TOR_DIFF"), kLlNumeric);
  field("Tabelle_AnzSpiele", Zahl(team, "ANZ_SPIELE"), kLlNumeric);
}

bool SpielplanDruck::Drucke_Tabellen(int job) {
  WorkArea* teams = DruckArea(kTeams);
  if (teams == nullptr || !teams->SetOrder(2).ok() || !teams->GoBottom().ok()) return true;
  int place = 1;
  while (!teams->eof() && !teams->bof()) {
    DefineLine(false, place);
    if (!DruckeSatz(job, "Achtung Druckerfehler!")) return false;
    (void)DruckArea(kTeams);
    const bool at_end = !teams->Skip(-1).ok() || teams->bof();
    ++place;
    if (LlPrintSetBoxText(job, "Drucke Tabelle...", 100).value_or(kOk) != kOk || at_end) break;
  }
  return true;
}

}  // namespace juv::kicker
