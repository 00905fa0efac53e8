#include "util/app/appointments.h"

#include <string>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/access/parameter_files.h"
#include "framework/access/server_connect.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr std::string_view kTerminFile = "TERMIN.DBF";
constexpr std::string_view kTerminAlias = "TDTEMP13";

// The single-key index beside the table: "X.DBF" -> "XK1.NTX".
std::string FirstIndexPath(std::string_view table_path) {
  std::string path(table_path);
  if (path.size() >= 4) path.resize(path.size() - 4);
  return path + "K1.NTX";
}

std::string Field(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> value = area.Get(name);
  return value.ok() && value->IsChar() ? AllTrim(value->AsString()) : std::string();
}

}  // namespace

std::string TerminFolder() {
  std::string folder = oMainWindow().JUV_Local_Home;
  const std::string env = plat::os::GetEnv("HTERMIN");
  if (!AllTrim(env).empty()) folder = AllTrim(env);
  plat::Value parameter;
  if (JUV_GETPARAMETER("HTERMIN", 'C', parameter)) folder = parameter.AsString();
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

bool Init_Terminkalender() {
  const std::string folder = TerminFolder();
  if (!plat::os::FileExists(folder + std::string(kTerminFile))) return false;
  MainWindowConfig& w = oMainWindow();
  w.lTerminkalender = true;
  w.cTerminDatei = folder + std::string(kTerminFile);
  w.aZusatzDateien.push_back(plat::ValueArray{"TERMIN", "TERMIN", folder});
  w.aZusatzDateien.push_back(plat::ValueArray{"TERMIN", "TERMIN_S", folder});
  return true;
}

std::optional<TerminRows> ReadTerminRows(std::string_view path, plat::Date today) {
  const EngineChoice engine = JUV_GetEngine_FOR_PATH_OR_FILE(path);
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(path);
  options.alias = std::string(kTerminAlias);
  options.mode = plat::table::ShareMode::kReadOnly;
  options.engine = engine.table_engine;
  // A CDX table of the server brings its compound index along.
  const bool server_cdx = engine.engine == "ADSDBE" && oMainWindow().cADS_TableType == "CDX";
  if (!server_cdx) options.indexes.push_back(plat::os::HostPath(FirstIndexPath(path)));

  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  const int selected = tables.current();
  plat::Result<int> number = tables.Use(options);
  if (!number.ok()) {
    (void)tables.Select(selected);
    return std::nullopt;
  }
  struct Close {
    plat::table::TableContext& tables;
    int number;
    int selected;
    ~Close() {
      (void)tables.Close(number);
      (void)tables.Select(selected);
    }
  } close{tables, *number, selected};
  plat::table::WorkArea& area = *tables.At(*number);
  // A repair of the order at the open names what it left out.
  (void)NoteOrdersLeftOut(area, path);

  TerminRows rows;
  int row = 0;  // rows filled so far
  int past = 0;
  if (area.order_count() > 0 && !area.SetOrder(1).ok()) return std::nullopt;
  if (!area.GoTop().ok()) return std::nullopt;
  while (row < kTerminRows && !area.eof()) {
    plat::Result<plat::Value> date = area.Get("TERMDAT");
    const plat::Date day = date.ok() && date->IsDate() ? date->AsDate() : plat::Date();
    if (day < today) {
      // Every past appointment counts, but only row 1 tells of them.
      row = 1;
      ++past;
      rows[0].date.clear();
      rows[0].text = past == 1 ? "1 alter Termin" : std::to_string(past) + " alte Termine";
      rows[0].text_colour = kColourDarkRed;
    } else {
      TerminRow& r = rows[row++];
      r.date = plat::xbase::Dtoc(day);
      r.text = Field(area, "KURZ");
      r.date_colour = r.text_colour = day == today ? kColourDarkRed : kColourBlack;
    }
    if (!area.Skip(1).ok()) break;
  }
  return rows;
}

void Set_TerminStatics(const TerminDisplay& display) {
  const std::string path = oMainWindow().cTerminDatei;
  std::optional<TerminRows> rows = ReadTerminRows(path, plat::os::Today());
  if (!rows) {
    MELDUNG({.lines = {"Fehler beim Öffnen der Terminkalender-Datei:", path,
                       "Programm wird abgebrochen!"},
             .picture = kPictureError});
    APPQUIT();
  }
  if (display) display(*rows);
}

}  // namespace juv
