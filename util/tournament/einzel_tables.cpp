#include "util/tournament/einzel_tables.h"

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/base/bindings.h"
#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/refresh_interval.h"

namespace juv::einzel {

namespace xb = plat::xbase;
using plat::table::WorkArea;

const std::vector<std::string> kGameKeys = {"ETGAMEK1"};
const std::vector<std::string> kPlayerKeys = {"ETRANKK1", "ETRANKK2", "ETRANKK3", "ETRANKK4"};
const std::vector<std::string> kJetztKeys = {"EJETZTK1"};

namespace {

std::string EinzelTablesText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

}  // namespace

std::string DataFolder() { return PublicVars().Tonvera + "\\Kicker2\\Daten\\"; }

std::string ThreeDigits(int n) {
  std::string text = std::to_string(n);
  return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

std::vector<std::string> MainWindowSettingNames() {
  return {"cTurniername", "cGrafik_Pfad", "cGrafik_Filename", "cGrafik_Filenames",
          "nIntervall_Anzeige"};
}

std::vector<std::string> MonitorSettingNames() { return {"cTurniername", "nIntervall_Monitor"}; }

void LoadEinzelSettings(EinzelSettings& settings, const std::vector<std::string>& names) {
  if (settings.cGrafik_Pfad.empty())
    settings.cGrafik_Pfad = PublicVars().Tonvera + "\\Allgem\\Grafik\\";
  BindingRegistry members;
  (void)members.Bind("cTurniername", &settings.cTurniername);
  (void)members.Bind("cGrafik_Pfad", &settings.cGrafik_Pfad);
  (void)members.Bind("cGrafik_Filename", &settings.cGrafik_Filename);
  (void)members.Bind("cGrafik_Filenames", &settings.cGrafik_Filenames);
  (void)members.Bind("nIntervall_Anzeige", &settings.nIntervall_Anzeige);
  (void)members.Bind("nIntervall_Monitor", &settings.nIntervall_Monitor);
  const double anzeige = settings.nIntervall_Anzeige;
  const double monitor = settings.nIntervall_Monitor;
  JUV_PROG_INIT(kProgramName, names, {.object = &members});
  settings.nIntervall_Anzeige = kicker::RefreshInterval(settings.nIntervall_Anzeige, anzeige);
  settings.nIntervall_Monitor = kicker::RefreshInterval(settings.nIntervall_Monitor, monitor);
}

std::string GetPlayerName(const std::string& play_id) {
  if (!LESEN(kPlayers, 1, plat::Value(play_id))) return "???";
  WorkArea* players = plat::table::CurrentTableContext().Find(kPlayers);
  return players == nullptr ? "???" : xb::AllTrim(EinzelTablesText(*players, "NAME"));
}

std::string GetTeamName(const std::string& id_1, const std::string& id_2) {
  WorkArea* players = plat::table::CurrentTableContext().Find(kPlayers);
  std::string text = id_1 + "??? & ";
  if (players != nullptr && LESEN(kPlayers, 1, plat::Value(id_1)))
    text = xb::AllTrim(EinzelTablesText(*players, "NAME")) + " & ";
  if (players != nullptr && LESEN(kPlayers, 1, plat::Value(id_2)))
    return text + xb::AllTrim(EinzelTablesText(*players, "NAME"));
  return text + id_2 + "???";
}

int GetSpielNummerFuerSpieler(const std::string& spiel_id, const std::string& play_id) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(kGames);
  WorkArea* games = tables.Find(kGames);
  if (games == nullptr || !games->SetOrder(1).ok()) return 0;
  const plat::table::RecNo remembered = games->recno();
  int count = 0;
  for (plat::Status s = games->GoTop(); s.ok() && !games->eof(); s = games->Skip()) {
    if (EinzelTablesText(*games, "SPIEL_ID") > spiel_id) break;
    const std::string ids =
        EinzelTablesText(*games, "T1_S1_ID") + "*" + EinzelTablesText(*games, "T1_S2_ID") + "*" +
        EinzelTablesText(*games, "T2_S1_ID") + "*" + EinzelTablesText(*games, "T2_S2_ID") + "*";
    if (!play_id.empty() && ids.find(play_id) != std::string::npos) ++count;
  }
  (void)games->Goto(remembered);
  return count;
}

}  // namespace juv::einzel
