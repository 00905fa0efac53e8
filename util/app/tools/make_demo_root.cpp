// Lays out a small demonstration data root and workstation for `make run`:
// the program INI, the workstation's parameter files and the tables of the
// table descriptions in resources/ddf, each made by the create/copy tool's
// own create path, then a few demonstration rows; and every folder a window
// proposes by default. The descriptions of all its tables are in "C:\CLDDF\"
// and "<root>\CLDDF\", where the index rebuild looks for a lost key.
//
// The tables hold code page 1252 text, and the program INI says so
// (lCharset_ANSI): prints, index keys and the screens then agree.
//
//   juv_make_demo_root <data root folder> <folder of drive C:> [<description folder>]
//
// Never part of a normal start; the run script calls it once.

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/thread_setup.h"
#include "framework/base/unattended_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/base/value.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbcopy_operation.h"
#include "framework/access/window_registry.h"
#include "util/app/window_registry_rows.h"
#include "util/tabletools/ddf_reader.h"
#include "util/tournament/einzel_plan.h"
#include "util/tournament/einzel_tables.h"
#include "util/tournament/kicker_tables.h"
#include "util/tournament/spielplan.h"

#ifndef JUV_DDF_FOLDER
#define JUV_DDF_FOLDER "resources/ddf"
#endif

namespace {

namespace table = plat::table;
using plat::Value;

bool Write(const std::string& system_path, const std::string& bytes) {
  const std::filesystem::path host = plat::os::HostPath(system_path);
  std::error_code ignored;
  std::filesystem::create_directories(host.parent_path(), ignored);
  if (!plat::os::WriteFileAtomic(system_path, bytes).ok()) {
    std::fprintf(stderr, "cannot write %s\n", host.c_str());
    return false;
  }
  return true;
}

// String literals are compiled to code page 1252, as the tables hold it.
Value Text(const char* text) { return Value(std::string(text)); }

// A table made from its description, for its "[TABELLEN]" row.
struct MadeTable {
  std::string name;
  int keys = 0;
  std::string department;  // the folder below the data root, without "\DATEN"
};

// The department of a description's folder "<root>\<department>\DATEN\".
std::string Department(const std::string& folder, const std::string& root) {
  std::string rest = folder.substr(std::min(folder.size(), root.size()));
  while (!rest.empty() && rest.front() == '\\') rest.erase(0, 1);
  const std::string tail = "\\DATEN\\";
  if (rest.size() >= tail.size() && rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0)
    return rest.substr(0, rest.size() - tail.size());
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  return rest;
}

// Creates the table of one description through the create path, the
// confirmation answered by the unattended responder.
bool CreateFromDescription(const std::string& ddf, const std::vector<std::string>& messages,
                           MadeTable& made) {
  juv::dbcopy::DdfDescription description;
  if (!juv::dbcopy::READ_DDF(ddf, description)) return false;
  std::error_code ignored;
  std::filesystem::create_directories(plat::os::HostPath(description.cPfad), ignored);
  const size_t before = messages.size();
  juv::dbcopy::Datei_Operation({ddf, ""}, description, "ANLAGE");
  const bool created = messages.size() > before &&
                       messages.back().find("Zieldatei erfolgreich angelegt!") != std::string::npos;
  if (!created) return false;
  made = {description.cDatei, static_cast<int>(description.aKeys.size()),
          Department(description.cPfad, juv::PublicVars().Tonvera)};
  return true;
}

// Appends rows of {field name, value} pairs to a table made above, keeping
// its index files up to date.
bool Fill(const std::string& folder, const std::string& name, int keys,
          const std::vector<std::vector<std::pair<const char*, Value>>>& rows) {
  table::OpenOptions options;
  options.path = plat::os::HostPath(folder + name + ".DBF");
  options.mode = table::ShareMode::kExclusive;
  for (int k = 1; k <= keys; ++k)
    options.indexes.push_back(plat::os::HostPath(folder + name + "K" + std::to_string(k) + ".NTX"));
  plat::Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  if (!area.ok()) {
    std::fprintf(stderr, "cannot open %s\n", options.path.c_str());
    return false;
  }
  for (const auto& row : rows) {
    if (!(*area)->AppendBlank().ok()) return false;
    for (const auto& [field, value] : row) {
      if (!(*area)->Put(field, value).ok()) return false;
    }
  }
  return (*area)->Close().ok();
}

std::vector<std::pair<const char*, Value>> Code(const char* art, const char* kz, const char* bez,
                                                const char* bez2) {
  return {{"ART", Text(art)}, {"KZ", Text(kz)}, {"BEZ", Text(bez)}, {"BEZ2", Text(bez2)}};
}

std::vector<std::pair<const char*, Value>> Memo(const char* art, const char* kz, const char* bez,
                                                const char* memo) {
  return {
      {"ART", Text(art)}, {"KZ", Text(kz)}, {"BEZ", Text(bez)}, {"BEZMEMO", Value::MakeMemo(memo)}};
}

std::string ProgramIni(const std::vector<MadeTable>& tables) {
  std::string ini = "[TABELLEN]\r\n";
  for (const MadeTable& t : tables)
    ini += t.name + "," + std::to_string(t.keys) + ";" + t.department + "\r\n";
  ini +=
      "[PARAMETER]\r\n"
      "FIRMA(C)=Demo Musikverlag\r\n"
      "lCharset_ANSI(L)=ja\r\n"  // the rows below are 1252 text
      "[EOF]\r\n";
  return ini;
}

// The folders the windows propose before the user has chosen one: the
// workbook export's and the previews' "C:\Tonvera\Temp\", the remembered
// inputs, the table copy's sources ("C:\TEMP\", "<root>\TEMP\") and its
// description folders ("C:\CLDDF\", and "<root>\CLDDF\" where F3 starts).
bool MakeProposedFolders(const std::string& root, const std::string& drive_c) {
  const std::vector<std::string> folders = {drive_c + "/Tonvera/Temp",
                                            drive_c + "/Tonvera/InputSafe",
                                            drive_c + "/TEMP",
                                            drive_c + "/CLDDF",
                                            root + "/TEMP",
                                            root + "/CLDDF"};
  for (const std::string& folder : folders) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
      return false;
    }
  }
  return true;
}

// The table descriptions, where the table copy window looks for them.
bool CopyDescriptions(const std::filesystem::path& ddf_folder, const std::vector<std::string>& ddfs,
                      const std::vector<std::filesystem::path>& targets) {
  for (const std::filesystem::path& target : targets) {
    for (const std::string& file : ddfs) {
      std::error_code error;
      std::filesystem::copy_file(ddf_folder / file, target / file,
                                 std::filesystem::copy_options::overwrite_existing, error);
      if (error) {
        std::fprintf(stderr, "cannot copy %s to %s: %s\n", file.c_str(), target.c_str(),
                     error.message().c_str());
        return false;
      }
    }
  }
  return true;
}

// A running team tournament: six teams, the plan of their fifteen games in
// the order of play, the first five played (twelve minutes apart), the game
// now and next, and the ranking; computed by the tournament's own logic.
bool MakeTournament(const std::string& data) {
  namespace kicker = juv::kicker;
  const char* const names[] = {"Rote Teufel",         "Blaue Wunder", "Tischlein deck dich",
                               "Die Stangenkünstler", "Kurbelkönige", "Bandenzauber"};
  std::vector<std::vector<std::pair<const char*, Value>>> teams;
  for (int i = 0; i < 6; ++i) {
    teams.push_back(
        {{"TEAM_ID", Text(kicker::TwoDigits(i + 1).c_str())}, {"TEAM_NAME", Text(names[i])}});
  }
  if (!Fill(data, "KTEAMS", 3, teams)) return false;
  plat::CurrentSettings().deleted_hidden = true;
  const std::vector<std::string> team_keys = {"KTEAMSK1", "KTEAMSK2", "KTEAMSK3"};
  const std::vector<std::string> game_keys = {"KSPIELK1", "KSPIELK2", "KSPIELK3", "KSPIELK4"};
  bool ok = juv::JUV_USE("KTEAMS", kicker::kTeamsWrite, team_keys, "SHARED", data) &&
            juv::JUV_USE("KSPIEL", kicker::kSpieleWrite, game_keys, "SHARED", data) &&
            juv::JUV_USE("KJETZT", kicker::kJetztWrite, {"KJETZTK1"}, "SHARED", data) &&
            juv::JUV_USE("KTEAMS", kicker::kTeams, team_keys, "READONLY", data) &&
            juv::JUV_USE("KSPIEL", kicker::kSpiele, game_keys, "READONLY", data);
  if (!ok) {
    std::fprintf(stderr, "cannot open the tournament tables\n");
    return false;
  }
  kicker::Spielplan_Berechnen({});
  table::TableContext& tables = table::CurrentTableContext();
  table::WorkArea* games = tables.Find(kicker::kSpieleWrite);
  const int goals[5][2] = {{10, 6}, {7, 10}, {10, 4}, {9, 10}, {10, 8}};
  for (int n = 0; n < 5 && ok; ++n) {
    plat::Result<bool> found = games->SetOrder(4).ok()
                                   ? games->Seek(Value(kicker::TwoDigits(n + 1)))
                                   : plat::Result<bool>(false);
    plat::Result<bool> locked =
        found.ok() && *found ? games->LockRecord() : plat::Result<bool>(false);
    ok = locked.ok() && *locked && games->Put("TORE_ID_1", goals[n][0]).ok() &&
         games->Put("TORE_ID_2", goals[n][1]).ok() &&
         games->Put("SAVETIME", Text(("10:" + std::to_string(12 * n + 10) + ":00").c_str())).ok() &&
         games->Commit().ok() && games->Unlock().ok();
  }
  if (ok) kicker::Team_Punkte_Berechnen({});
  table::WorkArea* jetzt = tables.Find(kicker::kJetztWrite);
  ok = ok && jetzt->AppendBlank().ok() && jetzt->Put("FIXKEY", Text("00")).ok() &&
       jetzt->Put("AKT_SPIEL", Text("06")).ok() && jetzt->Put("NEXT_SPIEL", Text("07")).ok() &&
       jetzt->Commit().ok();
  ok = tables.CloseAll().ok() && ok;
  if (!ok) std::fprintf(stderr, "cannot write the tournament\n");
  return ok;
}


// The sound-carrier tables the Zelmora check and the line-feed cleaning
// read, with their fields as far as the program uses them.
const std::vector<std::pair<std::string, std::string>>& OwnDescriptions() {
  static const std::vector<std::pair<std::string, std::string>> descriptions = {
      {"TRECOD",
       "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n"
       "#FELD1#TT_BESTNR#C#6#0##\r\n"
       "#FELD2#TT_TITEL#C#60#0##\r\n"
       "#FELD3#TT_KURZ#C#30#0##\r\n"
       "#FELD4#VERDICHT#C#6#0##\r\n"
       "#KEY1#TRECODK1#TT_BESTNR#\r\n"},
      {"TTRACK",
       "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n"
       "#FELD1#TT_BESTNR#C#6#0##\r\n"
       "#FELD2#TT_PRODNR#C#5#0##\r\n"
       "#KEY1#TTRACKK1#TT_BESTNR+TT_PRODNR#\r\n"},
  };
  return descriptions;
}

// A table a window's open list names whose fields the program only empties
// or copies (the transaction tables of the BREL deletion): a number and a
// text, keyed by the number.
std::string PlainDescription(const std::string& name) {
  return "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n"
         "#FELD1#NR#C#10#0##\r\n"
         "#FELD2#BEZ#C#40#0##\r\n"
         "#KEY1#" +
         name + "K1#NR#\r\n";
}

// Every table of the program's window rows, so that each menu entry finds
// the tables it opens.
std::set<std::string> TablesOfWindowRows() {
  std::set<std::string> tables;
  for (const juv::RegistryRowSpec& row : juv::UtilWindowRows()) {
    for (const juv::OpenListEntry& entry : row.open_list) {
      if (std::optional<juv::EntryParts> parts = juv::SplitOpenListEntry(entry.text)) {
        tables.insert(parts->table);
      }
    }
  }
  return tables;
}

// Creates the tables of the window rows that no shipped description makes,
// from descriptions written to `descriptions` (the data root's description
// folder, where the index rebuild finds them too), and gives each a few rows.
// `written` gets the names of the description files.
bool MakeWindowRowTables(const std::vector<std::string>& messages, std::vector<MadeTable>& made,
                         const std::string& data, const std::filesystem::path& descriptions,
                         std::vector<std::string>& written) {
  std::set<std::string> have;
  for (const MadeTable& t : made) have.insert(t.name);
  bool ok = true;
  for (const std::string& name : TablesOfWindowRows()) {
    if (have.contains(name)) continue;
    std::string text = PlainDescription(name);
    for (const auto& [own, description] : OwnDescriptions()) {
      if (own == name) text = description;
    }
    const std::filesystem::path file = descriptions / (name + ".DDF");
    if (!plat::os::WriteFileAtomic(plat::os::SystemPath(file), text).ok()) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return false;
    }
    written.push_back(name + ".DDF");
    MadeTable table;
    if (!CreateFromDescription(descriptions.string() + "\\" + name + ".DDF", messages, table)) {
      std::fprintf(stderr, "cannot create the table %s\n", name.c_str());
      return false;
    }
    made.push_back(table);
    have.insert(name);
    if (name == "TRECOD") {
      const auto carrier = [](const char* nr, const char* titel, const char* verdicht) {
        return std::vector<std::pair<const char*, Value>>{{"TT_BESTNR", Text(nr)},
                                                          {"TT_TITEL", Text(titel)},
                                                          {"TT_KURZ", Text(titel)},
                                                          {"VERDICHT", Text(verdicht)}};
      };
      ok = ok && Fill(data, name, 1,
                      {carrier("100001", "Frühlingslieder", ""),
                       carrier("100002", "Frühlingslieder (Neuauflage)", "100001"),
                       carrier("100003", "Wiegenlieder", "")});
    } else if (name == "TTRACK") {
      const auto track = [](const char* nr, const char* prod) {
        return std::vector<std::pair<const char*, Value>>{{"TT_BESTNR", Text(nr)},
                                                          {"TT_PRODNR", Text(prod)}};
      };
      ok = ok && Fill(data, name, 1,
                      {track("100001", "00001"), track("100001", "00002"),
                       track("100002", "00001"), track("100002", "00002"),
                       track("100003", "00003")});
    } else {
      ok = ok && Fill(data, name, 1,
                      {{{"NR", Text("0000000001")}, {"BEZ", Text("Demo-Satz 1")}},
                       {{"NR", Text("0000000002")}, {"BEZ", Text("Demo-Satz 2")}}});
    }
  }
  return ok;
}

// The individual ranking's current figures, counted from the games played
// by the tournament's own logic, as a save of a result leaves them.
bool RankEinzel() {
  namespace einzel = juv::einzel;
  const std::string folder = einzel::DataFolder();
  bool ok = juv::JUV_USE(einzel::kPlayers, einzel::kPlayersWrite, einzel::kPlayerKeys, "SHARED",
                         folder) &&
            juv::JUV_USE(einzel::kGames, einzel::kGames, einzel::kGameKeys, "READONLY", folder);
  if (ok) {
    einzel::EinzelTurnier turnier;
    turnier.Team_Punkte_Berechnen();
  }
  ok = plat::table::CurrentTableContext().CloseAll().ok() && ok;
  if (!ok) std::fprintf(stderr, "cannot rank the individual tournament\n");
  return ok;
}

// The data folder of a table made above.
std::string FolderOf(const std::vector<MadeTable>& made, const std::string& root,
                     const std::string& name) {
  for (const MadeTable& t : made) {
    if (t.name == name) return root + "\\" + t.department + "\\DATEN\\";
  }
  return root + R"(\ALLGEM\DATEN\)";
}

int KeysOf(const std::vector<MadeTable>& made, const std::string& name) {
  for (const MadeTable& t : made) {
    if (t.name == name) return t.keys;
  }
  return 0;
}

bool FillTable(const std::vector<MadeTable>& made, const std::string& root, const std::string& name,
               const std::vector<std::vector<std::pair<const char*, Value>>>& rows) {
  if (!Fill(FolderOf(made, root, name), name, KeysOf(made, name), rows)) {
    std::fprintf(stderr, "cannot fill %s\n", name.c_str());
    return false;
  }
  return true;
}

std::string Number(int n, int width) {
  std::string digits = std::to_string(n);
  return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') +
         digits;
}

using Row = std::vector<std::pair<const char*, Value>>;

// An account of SKUND, VKUND or RKUND; German accounts with a bank code and
// an account number but no IBAN yet, for the IBAN completion.
Row Account(const std::string& konto, const std::string& kurz, const std::string& name,
            const std::string& ort, const std::string& blz, const std::string& kto) {
  return {{"KONTO", Value(konto)},    {"KURZ", Value(kurz)},   {"KFZ", Text("D  ")},
          {"NAME1", Value(name)},     {"STR", Text("Hauptstraße 1")},
          {"PLZ", Text("50667")},     {"ORT", Value(ort)},     {"BANKBLZ", Value(blz)},
          {"BANKNAME", Text(blz.empty() ? "" : "Demo-Bank")}, {"BANKKTO", Value(kto)}};
}

// What the menu entries work on: the accounts and settings the demo
// preparation overwrites, a share and statistics table for its passes,
// accounts whose IBAN is missing, booked orders to archive, invoice journal
// lines for the booking flags, and enough customer accounts that the record
// picker has several pages.
bool MakeDemoData(const std::vector<MadeTable>& made, const std::string& root) {
  const char* const surnames[] = {"Bach",   "Brahms", "Chopin", "Dvorak", "Elgar",  "Fauré",
                                  "Grieg",  "Händel", "Ives",   "Janacek", "Liszt", "Mahler",
                                  "Nielsen", "Orff",  "Purcell", "Ravel", "Schubert", "Telemann",
                                  "Verdi",  "Weber"};
  const char* const towns[] = {"Köln", "Bonn", "Aachen", "Düsseldorf", "Essen", "Münster"};
  std::vector<Row> customers;
  // Enough rows for several pages of the record picker.
  for (int i = 1; i <= 60; ++i) {
    const std::string surname = surnames[(i - 1) % 20];
    const std::string kurz = plat::xbase::Upper(surname) + " " + std::to_string(i);
    const bool bank = i % 3 == 0;  // every third one awaits its IBAN
    customers.push_back(Account("1000" + Number(i, 3), kurz, "Musikhaus " + surname,
                                towns[i % 6], bank ? "37040044" : "",
                                bank ? Number(532013000 + i, 10) : ""));
  }
  // The demo preparation's own accounts.
  for (const char* konto : {"1000105", "1001247", "1006288", "1002111"}) {
    customers.push_back(Account(konto, std::string("KUNDE ") + konto, "Notenversand " + std::string(konto),
                                "Bonn", "37010050", Number(std::atoi(konto), 10)));
  }
  bool ok = FillTable(made, root, "SKUND", customers);
  std::vector<Row> buyers;
  for (int i = 1; i <= 8; ++i) {
    buyers.push_back(Account("3000" + Number(i, 3), "VERTRIEB " + std::to_string(i),
                             "Vertriebskunde " + std::to_string(i), towns[i % 6], "37040044",
                             Number(1234567 + i, 10)));
  }
  ok = ok && FillTable(made, root, "VKUND", buyers);
  std::vector<Row> participants;
  for (const char* konto : {"5020827", "5020138", "5000152", "5000001", "7071608"}) {
    participants.push_back(Account(konto, std::string("AUTOR ") + konto,
                                   "Komponist " + std::string(konto), "Wien", "37040044",
                                   Number(std::atoi(konto), 10)));
  }
  for (int i = 1; i <= 6; ++i) {
    participants.push_back(Account("5100" + Number(i, 3), "TEXTER " + std::to_string(i),
                                   "Textdichter " + std::to_string(i), towns[i % 6], "37010050",
                                   Number(7654321 + i, 10)));
  }
  ok = ok && FillTable(made, root, "RKUND", participants);
  ok = ok && FillTable(made, root, "ASBET",
                       {{{"ZENR", Text("5020827")}, {"ANZMON", Value(6)}},
                        {{"ZENR", Text("5000001")}, {"ANZMON", Value(6)}},
                        {{"ZENR", Text("7071608")}, {"ANZMON", Value(12)}}});
  ok = ok && FillTable(made, root, "VARTAS",
                       {{{"ZENR", Text("5020138")}, {"ANZMON", Value(6)}},
                        {{"ZENR", Text("5000152")}, {"ANZMON", Value(6)}}});
  std::vector<Row> rbet, rbet01, vartau, vstatm;
  const char* const owners[] = {"5020827", "5020138", "5000152", "5000001", "7071608"};
  for (int w = 1; w <= 4; ++w) {
    const std::string werk = "00000" + Number(w, 2);
    for (int b = 0; b < 2; ++b) {
      const std::string zenr = owners[(w + b) % 5];
      rbet.push_back({{"WERKNR", Value(werk)},
                      {"ART", Text("K")},
                      {"BETNR", Value(zenr)},
                      {"ZENR", Value(zenr)},
                      {"ABRECHJN", Text(b == 0 ? "J" : "N")},
                      {"ANTAUF", Value(50.0)},
                      {"ANTVERV", Value(50.0)}});
      rbet01.push_back({{"WERKNR", Value(werk)},
                        {"ART", Text("K")},
                        {"BETNR", Value(zenr)},
                        {"ZENR", Value(zenr)},
                        {"EINART", Text("AUF")},
                        {"ANTEIL", Value(50.0)},
                        {"NETMIND", Value(50.0)}});
    }
    const std::string artikel = "DEMO" + Number(w, 6);
    vartau.push_back({{"ARTIKELNR", Value(artikel)},
                      {"ZENR", Text(owners[w % 5])},
                      {"BETART", Text(w % 2 == 0 ? "1" : "2")},
                      {"BET_1", Value(10.0)},
                      {"BET_2", Value(0.0)}});
    for (int m = 1; m <= 3; ++m) {
      vstatm.push_back({{"ARTIKELNR", Value(artikel)},
                        {"JAHR", Text("2026")},
                        {"MONAT", Value(Number(m, 2))},
                        {"I_WVK_ANZ", Value(10.0 * m)},
                        {"I_WVK_DM", Value(99.5 * m)}});
    }
  }
  ok = ok && FillTable(made, root, "RBET", rbet) && FillTable(made, root, "RBET01", rbet01) &&
       FillTable(made, root, "VARTAU", vartau) && FillTable(made, root, "VSTATM", vstatm);
  // Booked orders of 2025 with their lines: the archiving moves them.
  std::vector<Row> orders, lines;
  for (int a = 1; a <= 12; ++a) {
    const std::string auftrag = Number(a, 7);
    const plat::Date datum = plat::Date::FromYmd(2025, 1 + (a - 1) % 12, 10);
    orders.push_back({{"AUFTRAG", Value(auftrag)},
                      {"AUFTRART", Text("01 ")},
                      {"AUFTRDAT", Value(datum)},
                      {"RGEMPF", Value("1000" + Number(a, 3))},
                      {"LFEMPF", Value("1000" + Number(a, 3))},
                      {"RGNR", Value(Number(a, 7))},
                      {"RGDAT", Value(datum)},
                      {"BUCHDAT", Value(datum + 5)},
                      {"ANZPOS", Value(2)}});
    for (int p = 1; p <= 2; ++p) {
      lines.push_back({{"AUFTRAG", Value(auftrag)},
                       {"POSITION", Value(Number(p, 3))},
                       {"ARTIKELNR", Value("DEMO" + Number(p, 6))},
                       {"MENGEBEREC", Value(static_cast<double>(p))},
                       {"VKPREIS", Value(12.5)}});
    }
  }
  // Open orders of this year stay; the run takes where the statistics
  // begin from the first order it keeps.
  for (int a = 13; a <= 15; ++a) {
    orders.push_back({{"AUFTRAG", Value(Number(a, 7))},
                      {"AUFTRART", Text("01 ")},
                      {"AUFTRDAT", Value(plat::Date::FromYmd(2026, a - 12, 5))},
                      {"RGEMPF", Value("1000" + Number(a, 3))},
                      {"LFEMPF", Value("1000" + Number(a, 3))},
                      {"ANZPOS", Value(1)}});
    lines.push_back({{"AUFTRAG", Value(Number(a, 7))},
                     {"POSITION", Text("001")},
                     {"ARTIKELNR", Value("DEMO" + Number(1, 6))},
                     {"MENGEBEREC", Value(1.0)},
                     {"VKPREIS", Value(12.5)}});
  }
  ok = ok && FillTable(made, root, "VAUFT0", orders) && FillTable(made, root, "VAUFT1", lines);
  // Invoice journal lines whose booking flag is not set yet.
  std::vector<Row> journal;
  for (int i = 1; i <= 10; ++i) {
    journal.push_back({{"RGNR", Value(Number(i, 10))},
                       {"LFDNR", Value(1)},
                       {"ZENR", Value("1000" + Number(i, 3))},
                       {"RGDAT", Value(plat::Date::FromYmd(2025, i, 15))},
                       {"TEXT", Text("Rechnung Notenmaterial")},
                       {"SUMMEBRUT", Value(119.0 * i)}});
  }
  ok = ok && FillTable(made, root, "FAJOUR", journal);
  // The lines of the AKM statement 0004711, shortened, for the supplement
  // to complete from ARCHIVE\AKM_IMPORT\.
  ok = ok && FillTable(made, root, "GIDATA",
                       {{{"AKM_ABRNR", Text("0004711")},
                         {"LFDNR", Text("00001")},
                         {"A_TITEL", Text("KLEINE NACHT")},
                         {"A_KOMPO", Text("MOZART")}},
                        {{"AKM_ABRNR", Text("0004711")},
                         {"LFDNR", Text("00002")},
                         {"A_TITEL", Text("")},
                         {"A_KOMPO", Text("HAYDN")}}});
  return ok;
}

// A kind-9 record of an AKM statement (228 bytes): title at 26, composer at 86.
std::string AkmRecord(std::string_view title, std::string_view composer) {
  std::string record = "9" + std::string(227, ' ');
  record.replace(25, title.size(), title);
  record.replace(85, composer.size(), composer);
  return record;
}

// The files the imports propose: an AKM statement, a bank-code file and a
// postal-code list in C:\A-NEU\, the DIO registrations and their contract
// rules.
bool MakeImportFiles(const std::string& root, const std::string& drive_c,
                     const std::filesystem::path& resources) {
  bool ok = Write(root + R"(\ARCHIVE\AKM_IMPORT\0004711_Zivo.txt)",
                  AkmRecord("KLEINE NACHTMUSIK", "MOZART WOLFGANG AMADEUS") + "\r\n" +
                      AkmRecord("SCHÖPFUNG", "HAYDN JOSEPH") + "\r\n");
  // Fixed columns: each field is written over the blanks, never in place
  // of more or fewer of them.
  std::string blz(168, ' ');
  const auto put = [&blz](size_t at, std::string_view field) {
    blz.replace(at, field.size(), field);
  };
  put(0, "37040044");
  put(107, "DEMOBANK KOELN");
  put(139, "COBADEFFXXX");
  put(158, "U");
  ok = ok && Write(drive_c + R"(/A-NEU\blz.txt)", blz + "\r\n");
  // UTF-8, as the list is downloaded.
  ok = ok && Write(drive_c + R"(/A-NEU\plz_import.txt)",
                   "osm_id,ort,plz,bundesland\n"
                   "1,K\xC3\xB6ln,50667,Nordrhein-Westfalen\n"
                   "2,Bonn,53111,Nordrhein-Westfalen\n");
  ok = ok && Write(root + R"(\ALLGEM\INITS\QW_DIO_Vertragsregeln.txt)",
                   "1\t0\tTONVERA\t\t11\t\r\n"
                   "2\t0\tWIENER BLUT\tBLUT WIEN\t12\t0000815\r\n");
  // The lists the service jobs of "Specials", "Zelmora", "VEO Musik" and
  // "Quistar ZIVO" read from the data root's temp folder.
  ok = ok && Write(root + R"(\temp\BrelvanZinfoniaIDs.txt)",
                   "TonveraID\tZinfoniaID\r\n0000001\tZF-0001\r\n");
  ok = ok && Write(root + R"(\temp\VEO-2023-10-23_Tabstop.txt)",
                   "SourceAudio ID\tFilename\tKatalog Nr.\tTrack Number\tGVL Number\r\n"
                   "SA1\tlied.wav\tKX450\t7\t\r\n");
  ok = ok && Write(root + R"(\temp\_import\ZM_Zaderar.txt)",
                   "Neu\tB\tC\tAlt\tE\tF\tG\tH\tTitel\tJ\tK\tL\tKomponist\r\n"
                   "DEMO000001\t\t\tDEMO000002\t\t\t\t\tSonate\t\t\t\tBach\r\n");
  ok = ok && Write(root + R"(\temp\QW_ISMN_komplett.txt)",
                   "ISMN\tTitel\tBestellnr.Zivo\tKommentar\r\n"
                   "9790260000438\tSonate\tB1\tDemo\r\n");
  for (const char* file : {"dio_werke.dat", "dio_rueckmeldung.txt"}) {
    std::error_code copied;
    const std::filesystem::path to = plat::os::HostPath(root + R"(\temp\import_DIO\)");
    std::filesystem::create_directories(to, copied);
    std::filesystem::copy_file(resources / "demo" / "import_DIO" / file, to / file,
                               std::filesystem::copy_options::overwrite_existing, copied);
    if (copied) {
      std::fprintf(stderr, "cannot copy %s: %s\n", file, copied.message().c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DATA_ROOT DRIVE_C_FOLDER [DDF_FOLDER]\n", argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).string();
  const std::string drive_c = std::filesystem::absolute(argv[2]).string();
  const std::filesystem::path ddf_folder =
      std::filesystem::absolute(argc == 4 ? argv[3] : JUV_DDF_FOLDER);
  const std::string data = root + R"(\ALLGEM\DATEN\)";
  const std::string home = drive_c + R"(/Tonvera\)";

  bool ok = Write(root + R"(\ALLGEM\INITS\JUV_UTIL.QPI)",
                  "cXChangeQS_Directory=%TONVERA%\\Temp\\\r\n"
                  "cXChangeQS_FileName=qw_bestand_an_qs.txt\r\n"
                  "cXChangeQS_Commandfile=C:\\Tonvera\\Progs_QW\\commandfile.cmd\r\n"
                  "cXChangeQS_Server=\r\n"
                  "cXChangeQS_CAFile=");
  ok = ok && Write(root + R"(\ALLGEM\PROT\_JUV_Error_Log.TXT)", "");
  ok = ok && Write(home + R"(LOCAX\JUV_UTIL.INI)", "[Parameter]\r\nlSchnellStartButtons(L)=T\r\n");
  ok = ok && Write(home + R"(LOCAX\JUVPARAM.INI)", "[PARAMETER]\r\nINPUT_HINTERGRUND(N)=999\r\n");
  ok = ok && MakeProposedFolders(root, drive_c);
  if (!ok) return 1;

  // Index keys of 1252 text, as the program INI below declares it.
  juv::oMainWindow().lCharset_ANSI = true;
  juv::oMainWindow().cAnsiWaehrung = std::string(1, '\x80');
  juv::ApplyThreadSetup();

  // The create path answers its questions through the responder: the
  // unattended one takes "~Ja", and its messages tell success from failure.
  std::vector<std::string> messages;
  juv::UnattendedResponder responder(
      [&messages](std::string_view message) { messages.emplace_back(message); });
  juv::ResponderScope scope(responder);
  juv::PublicVars().Tonvera = root;

  std::vector<std::string> ddfs;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ddf_folder, error)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > 4 && file.substr(file.size() - 4) == ".DDF") ddfs.push_back(file);
  }
  std::sort(ddfs.begin(), ddfs.end());
  if (error || ddfs.empty()) {
    std::fprintf(stderr, "no table descriptions in %s\n", ddf_folder.c_str());
    return 1;
  }
  std::vector<MadeTable> made;
  for (const std::string& file : ddfs) {
    MadeTable table;
    // A host folder with "\" before the name, as the create path expects.
    if (!CreateFromDescription(ddf_folder.string() + "\\" + file, messages, table)) {
      std::fprintf(stderr, "cannot create the table of %s\n", file.c_str());
      for (const std::string& m : messages) std::fprintf(stderr, "  %s\n", m.c_str());
      return 1;
    }
    made.push_back(table);
  }
  if (!CopyDescriptions(ddf_folder, ddfs, {drive_c + "/CLDDF", root + "/CLDDF"})) return 1;
  // Every table of the root has its description in both folders, so that
  // the index rebuild can make any of its index files anew.
  std::vector<std::string> own;
  if (!MakeWindowRowTables(messages, made, data, root + "/CLDDF", own)) return 1;
  if (!CopyDescriptions(root + "/CLDDF", own, {drive_c + "/CLDDF"})) return 1;
  // The soundfile delivery the VEO import reads from "\temp\import_SoundfileIDs\"
  // below the data root: a copy of the empty SFAALL with its index files.
  {
    const std::filesystem::path from = std::filesystem::path(root) / "TEMP" / "DATEN";
    const std::filesystem::path to = std::filesystem::path(root) / "TEMP" / "import_SoundfileIDs";
    std::error_code copied;
    std::filesystem::create_directories(to, copied);
    for (const char* file : {"SFAALL.DBF", "SFAALLK1.NTX", "SFAALLK2.NTX"}) {
      if (!copied) {
        std::filesystem::copy_file(from / file, to / file,
                                   std::filesystem::copy_options::overwrite_existing, copied);
      }
    }
    if (copied) {
      std::fprintf(stderr, "cannot copy SFAALL to %s: %s\n", to.c_str(), copied.message().c_str());
      return 1;
    }
  }

  ok = Fill(
      data, "STEXTE", 1,
      {Code("PMT", "ADM", "Verwaltung", ""),
       Code("000", "LND", "Länder", "Staaten für Anschriften"),
       Code("LND", "DE ", "Deutschland", "Bundesrepublik"),
       Code("LND", "AT ", "Österreich", "Grüße aus Wien, Gebühr 5 €"),
       Code("LND", "CH ", "Schweiz", "Eidgenossenschaft, Zürich"),
       Code("000", "MWS", "Mehrwertsteuer", "Steuersätze"), Code("MWS", "V19", "19,00", "voll"),
       Code("MWS", "E07", "7,00", "ermäßigt"), Code("MWS", "V07", "7,00", "Verlagsleistungen"),
       // The forms of the code-list print, offered by the pre-print dialog.
       Code("000", "XB0", "Formulare Kennzeichen-Druck", ""),
       Code("XB0", "001", "Kennzeichen_Liste.lst", "Standardliste"),
       // The form of the tournament's game-plan print.
       Code("000", "XBA", "Formulare Spielplan-Druck", ""),
       Code("XBA", "001", "Kickerspielplan_Std.lst", "Standardliste"),
       // The record kinds of the AKM statements; their window checks each one.
       Code("000", "PAR", "Parameter", ""), Code("PAR", "SA1", "AKM-Satzart 1", ""),
       Code("PAR", "SA2", "AKM-Satzart 2", ""), Code("PAR", "SA3", "AKM-Satzart 3", ""),
       Code("PAR", "SA5", "AKM-Satzart 5", ""), Code("PAR", "SA6", "AKM-Satzart 6", ""),
       Code("PAR", "SA9", "AKM-Satzart 9", ""),
       // The income types the share supplement copies from and to.
       Code("000", "EIN", "Einnahmearten", ""), Code("EIN", "XT3", "Einnahme XT3", ""),
       Code("EIN", "XT4", "Einnahme XT4", "")});
  ok = ok && Fill(data, "SMEMO", 1,
                  {Memo("000", "TXT", "Standardtexte", ""),
                   Memo("TXT", "GRU", "Grußformel", "Mit freundlichen Grüßen"),
                   Memo("TXT", "ZAH", "Zahlungshinweis", "Zahlbar innerhalb von 14 Tagen.")});
  ok = ok && Fill(data, "RPSEUD", 2,
                  {{{"KOMPNR", Text("0000001")}, {"PSEUDO", Text("Müller")}},
                   {{"KOMPNR", Text("0000002")}, {"PSEUDO", Text("Öhlmann")}},
                   {{"KOMPNR", Text("0000003")}, {"PSEUDO", Text("Strauß")}}});
  ok = ok && MakeDemoData(made, root) &&
       MakeImportFiles(root, drive_c, ddf_folder.parent_path());
  ok = ok && MakeTournament(data);
  ok = ok && Write(root + R"(\ALLGEM\INITS\Kickerturnier.QPI)",
                   "cTurniername=Pokal 2026\r\n"
                   "cGrafik_Pfad=%TONVERA%\\Allgem\\Grafik\\\r\n"
                   "cGrafik_Filename=kicker2011_faces1.jpg\r\n"
                   "cGrafik_Filenames=kicker2011.gif;kicker2011_faces1.jpg;\r\n"
                   "nIntervall_Anzeige=20\r\n"
                   "nIntervall_Monitor=5\r\n");
  // The individual ranking: eight players and a started plan, the first
  // two games played, with its settings and print form.
  {
    const std::string kicker2 = root + R"(\KICKER2\DATEN\)";
    const char* names[8] = {"Anna", "Bernd", "Cem", "Dora", "Emil", "Frieda", "Gül", "Hans"};
    std::vector<std::vector<std::pair<const char*, Value>>> players;
    for (int i = 0; i < 8; ++i) {
      const std::string id = "00" + std::to_string(i + 1);
      players.push_back({{"PLAY_ID", Text(id.c_str())},
                         {"NAME", Text(names[i])},
                         {"AKTIV_JN", Text("J")},
                         {"TTL_PROZ", Value(80.0 - 7 * i)}});
    }
    ok = ok && Fill(kicker2, "ETRANK", 4, players);
    const auto game = [](const char* id, const char* a, const char* b, const char* c, const char* d,
                         int t1, int t2) {
      std::vector<std::pair<const char*, Value>> row = {
          {"SPIEL_ID", Text(id)}, {"T1_S1_ID", Text(a)}, {"T1_S2_ID", Text(b)},
          {"T2_S1_ID", Text(c)},  {"T2_S2_ID", Text(d)}, {"T1_TORE", Value(t1)},
          {"T2_TORE", Value(t2)}};
      if (t1 != t2) {
        row.push_back({"T1_WIN_JN", Text(t1 > t2 ? "J" : "N")});
        row.push_back({"T2_WIN_JN", Text(t1 > t2 ? "N" : "J")});
        row.push_back({"SAVETIME", Text("19:12:40")});
      }
      return row;
    };
    ok = ok && Fill(kicker2, "ETGAME", 1,
                    {game("001", "001", "005", "003", "007", 5, 3),
                     game("002", "002", "006", "004", "008", 2, 5),
                     game("003", "003", "008", "001", "006", 0, 0),
                     game("004", "004", "007", "002", "005", 0, 0),
                     game("005", "005", "002", "008", "003", 0, 0),
                     game("006", "006", "001", "007", "004", 0, 0)});
    ok = ok && RankEinzel();
    ok = ok &&
         Fill(kicker2, "EJETZT", 1,
              {{{"FIXKEY", Text("000")}, {"AKT_SPIEL", Text("000")}, {"NEXT_SPIEL", Text("003")}}});
    ok = ok && Write(root + R"(\ALLGEM\INITS\Kickerturnier2.QPI)",
                     "cTurniername=Pokal 2011\r\n"
                     "cGrafik_Pfad=%TONVERA%\\Allgem\\Grafik\\\r\n"
                     "cGrafik_Filename=kicker2011_faces1.jpg\r\n"
                     "cGrafik_Filenames=kicker2011.gif;kicker2011_faces1.jpg\r\n"
                     "nIntervall_Anzeige=60\r\n"
                     "nIntervall_Monitor=20");
    std::error_code copied;
    const std::string forms = root + R"(/ALLGEM/FRM/LOCAX/Kickerturnier2)";
    std::filesystem::create_directories(plat::os::HostPath(forms), copied);
    std::filesystem::copy_file(
        ddf_folder.parent_path() / "reports" / "kickerturnier2" / "Kickerspielplan_Std.lst",
        std::filesystem::path(plat::os::HostPath(forms)) / "Kickerspielplan_Std.lst",
        std::filesystem::copy_options::overwrite_existing, copied);
  }
  // The INI last: the run script builds a root again while it has none.
  ok = ok && Write(root + R"(\TONVERA.INI)", ProgramIni(made));
  if (!ok) return 1;
  std::printf("Demonstration data root written to %s\n", argv[1]);
  return 0;
}
