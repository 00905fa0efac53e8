#include "util/tournament/windows/einzel_druck.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
namespace {

// The engine's numbers.
using plat::report::kLlNumeric;
using plat::report::kLlText;
namespace xb = plat::xbase;
using plat::table::WorkArea;

double Number(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return 0;
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

std::string Drei(double n) { return xb::AllTrim(xb::Str(n, 3, 0)); }

std::string SpielerName(const std::string& id) {
  if (!LESEN(kPlayers, 1, plat::Value(id))) return "ID: " + id;
  return xb::AllTrim(DruckText(DruckArea(kPlayers), "NAME"));
}

}  // namespace

std::string DruckProzent(double n) { return ProzentText(n); }

EinzelDruck::EinzelDruck(EinzelTurnier& turnier)
    : TurnierDruck(
          {.spiele = kGames, .order = 1, .leer = "Der Spielplan wurde noch nicht erstellt!"}),
      turnier_(turnier) {
  cFRMPath = PublicVars().Tonvera + "\\ALLGEM\\FRM\\LOCAX\\Kickerturnier2\\";
  cPrinterPath = oMainWindow().JUV_Local_Home + "LOCAX\\Kicker2\\";
  cFRM_Maske = "Kickerspielplan_*.lst";
  cFRM_Standard = "Kickerspielplan_Std.lst";
  BoxTitle = "Druck Spielplan";
}

void EinzelDruck::DefineFelder(bool lDesigner, std::string_view) { DefineRecord(lDesigner, 0, 0); }

void EinzelDruck::DefineRecord(bool lDesigner, int aktuell, int ende) {
  const auto field = [this, lDesigner](const char* name, const std::string& value, long type) {
    XDefData(true, hJob, name, value, type, lDesigner);
  };
  const int row_nr = aktuell != 0 ? aktuell : ende;
  if (row_nr == 0 || row_nr > static_cast<int>(aErgebnisTabelle.size())) {
    WorkArea* game = DruckArea(kGames);
    const std::string spiel = DruckText(game, "SPIEL_ID");
    const std::string ids[4] = {DruckText(game, "T1_S1_ID"), DruckText(game, "T1_S2_ID"),
                                DruckText(game, "T2_S1_ID"), DruckText(game, "T2_S2_ID")};
    const double tore[2] = {Number(game, "T1_TORE"), Number(game, "T2_TORE")};
    const std::string save_time = DruckText(game, "SAVETIME");
    const auto nummer = [&spiel](const std::string& id) {
      return xb::AllTrim(xb::Str(GetSpielNummerFuerSpieler(spiel, id)));
    };
    field("_Teil_Nr_", "1", kLlText);
    field("Spiel_NR", spiel, kLlText);
    field("Spiel_SaveTime", save_time, kLlText);
    for (int team = 0; team < 2; ++team) {
      const std::string t = std::to_string(team + 1);
      const std::string& first = ids[2 * team];
      const std::string& second = ids[2 * team + 1];
      field(("Spiel_Team_" + t + "_Name").c_str(), xb::AllTrim(GetTeamName(first, second)),
            kLlText);
      field(("Spiel_Tore_Team_" + t).c_str(), Drei(tore[team]), kLlNumeric);
      field(("Spiel_Team_" + t + "_Spieler_1").c_str(), SpielerName(first), kLlText);
      field(("Spiel_Nr_Team_" + t + "_Spieler_1").c_str(), nummer(first), kLlNumeric);
      field(("Spiel_Team_" + t + "_Spieler_2").c_str(), SpielerName(second), kLlText);
      field(("Spiel_Nr_Team_" + t + "_Spieler_2").c_str(), nummer(second), kLlNumeric);
    }
    field("Tabelle_Rang", "0", kLlNumeric);
    field("Tabelle_Spieler_Name", "", kLlText);
    for (const char* n : {"Tabelle_ProzWin", "Tabelle_Tore_Put", "Tabelle_Tore_Get",
                          "Tabelle_Tore_Diff", "Tabelle_AnzSpiele"}) {
      field(n, "0", kLlNumeric);
    }
    return;
  }
  const ErgebnisZeile& row = aErgebnisTabelle[static_cast<size_t>(row_nr - 1)];
  field("_Teil_Nr_", aktuell != 0 ? "2" : "3", kLlText);
  field("Spiel_NR", "", kLlText);
  field("Spiel_SaveTime", "", kLlText);
  for (const char* t : {"1", "2"}) {
    const std::string team = t;
    field(("Spiel_Team_" + team + "_Name").c_str(), "", kLlText);
    field(("Spiel_Tore_Team_" + team).c_str(), "0", kLlNumeric);
    for (const char* s : {"1", "2"}) {
      field(("Spiel_Team_" + team + "_Spieler_" + s).c_str(), "", kLlText);
      field(("Spiel_Nr_Team_" + team + "_Spieler_" + s).c_str(), "0", kLlNumeric);
    }
  }
  field("Tabelle_Rang", Drei(aktuell != 0 ? row.platz_aktuell : row.platz_ende), kLlNumeric);
  field("Tabelle_Spieler_Name", xb::AllTrim(row.name), kLlText);
  field("Tabelle_ProzWin", DruckProzent(row.proz), kLlNumeric);
  field("Tabelle_Tore_Put", Drei(row.puts), kLlNumeric);
  field("Tabelle_Tore_Get", Drei(row.gets), kLlNumeric);
  field("Tabelle_Tore_Diff", Drei(row.diff), kLlNumeric);
  field("Tabelle_AnzSpiele", Drei(row.spiele), kLlNumeric);
}

void EinzelDruck::Vor_Dem_Lauf() { aErgebnisTabelle.clear(); }

bool EinzelDruck::Drucke_Tabellen(int job) {
  aErgebnisTabelle = GetErgebnisTabelle();
  for (int row = 1; row <= static_cast<int>(aErgebnisTabelle.size()); ++row) {
    DefineRecord(false, row, 0);
    if (!DruckeSatz(job, "Achtung Druckerfehler(E1)!")) return false;
  }
  aErgebnisTabelle = GetEndErgebnisTabelle(turnier_);
  for (int row = 1; row <= static_cast<int>(aErgebnisTabelle.size()); ++row) {
    DefineRecord(false, 0, row);
    if (!DruckeSatz(job, "Achtung Druckerfehler!(E2)")) return false;
  }
  return true;
}

}  // namespace juv::einzel
