#include "framework/access/ads_server.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/base/thread_settings.h"
#include "platform/os/environment.h"
#include "platform/os/path_map.h"

namespace juv {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxErrorText = 512;

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The data root in system form: the PUBLIC, else the environment.
std::string DataRoot() {
  std::string root = Trim(PublicVars().Tonvera);
  if (root.empty()) root = Trim(plat::os::GetEnv("TONVERA"));
  while (!root.empty() && root.back() == '\\') root.pop_back();
  return root;
}

plat::Value ColumnValue(const plat::Value& v, int type) {
  switch (type) {
    case plat::sql::kTypeNumeric:
    case plat::sql::kTypeDate:
    case plat::sql::kTypeCharacter:
    case plat::sql::kTypeMemo:
    case plat::sql::kTypeDouble:
    case plat::sql::kTypeInteger:
    case 20:  // case-insensitive character
      return v;
    default:
      return plat::Value("Feldtyp nicht definiert: " + std::to_string(type) + " (ADS)");
  }
}

double NextConnectionHandle() {
  static std::atomic<int> counter{0};
  return ++counter;
}

}  // namespace

JUV_ADS_Server::JUV_ADS_Server() {
  const plat::ThreadSettings& settings = plat::CurrentSettings();
  cDateFormat = settings.date_format;
  nEpoche = settings.epoch;
}

JUV_ADS_Server::~JUV_ADS_Server() { Destroy(); }

void JUV_ADS_Server::Destroy() { Disconnect(); }

bool JUV_ADS_Server::Connect(std::string_view cPath) {
  cDataDict_Verzeichnis = Trim(cPath);
  hServer = 0;
  Disconnect();
  std::error_code ec;
  const fs::path host = plat::os::HostPath(cDataDict_Verzeichnis);
  if (cDataDict_Verzeichnis.empty() || host.empty() || !fs::exists(host, ec)) {
    isConnected = false;
    return false;
  }
  plat::sql::SessionOptions options;
  options.table_folders.push_back(fs::is_directory(host, ec) ? host : host.parent_path());
  const std::string root = DataRoot();
  const fs::path root_host = root.empty() ? fs::path() : plat::os::HostPath(root);
  if (!root_host.empty() && fs::is_directory(root_host, ec)) {
    std::vector<fs::path> departments;
    for (const fs::directory_entry& e : fs::directory_iterator(root_host, ec)) {
      if (e.is_directory(ec)) departments.push_back(e.path());
    }
    std::sort(departments.begin(), departments.end());
    for (const fs::path& d : departments) {
      for (const fs::directory_entry& e : fs::directory_iterator(d, ec)) {
        std::string name = e.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
        if (name == "DATEN" && e.is_directory(ec)) options.table_folders.push_back(e.path());
      }
    }
    for (const fs::path& d : departments) options.table_folders.push_back(d);
    options.registry_folder = plat::os::HostPath(root + R"(\ALLGEM\SQLSESS)");
  } else {
    options.registry_folder = options.table_folders.front() / "SQLSESS";
  }
  const std::string computer = plat::os::GetEnv("COMPUTERNAME");
  options.identity = {computer, UserName, computer, plat::os::GetEnv("USERNAME")};
  plat::Result<std::unique_ptr<plat::sql::Session>> session =
      plat::sql::Session::Open(std::move(options));
  if (!session.ok()) {
    last_error_ = {plat::sql::kErrorNotConnected, session.status().message(),
                   plat::sql::ErrorStep::kPrepare};
    isConnected = false;
    return false;
  }
  session_ = std::move(*session);
  hServer = NextConnectionHandle();
  isConnected = true;
  return true;
}

void JUV_ADS_Server::Disconnect() {
  if (!isConnected) return;
  session_.reset();
  isConnected = false;
}

std::unique_ptr<JUV_vTable> JUV_ADS_Server::OpenSQL(std::string_view cSQL,
                                                    const plat::Value& lLight,
                                                    const plat::Value& nMax) {
  const bool caller_busy = oMainWindow().lBusy;
  const bool light = !lLight.IsLogical() || lLight.AsLogical();
  if (light) Ampel("ROT", "SQL-Abfrage...");
  auto end_light = [&](std::string_view text) {
    if (!light) return;
    if (caller_busy) {
      Ampel("ROT", text);
    } else {
      Ampel("GRÜN");
    }
  };

  if (!isConnected || session_ == nullptr || session_->kill_requested()) {
    // A session another workstation logged off is cut off, as the server
    // drops such a connection.
    last_error_ = {plat::sql::kErrorNotConnected,
                   isConnected ? "Verbindung vom Server getrennt (Benutzer abgemeldet)"
                               : "Keine Verbindung zum Datenbankserver",
                   plat::sql::ErrorStep::kPrepare};
    Std_Fehlerbehandlung(last_error_.code);
    end_light("(SQL-Abfrage beendet)");
    return nullptr;
  }
  last_error_ = {};
  size_t max_rows = 0;
  if (nMax.IsNumeric() && nMax.AsNumber() >= 1) max_rows = static_cast<size_t>(nMax.AsNumber());
  plat::Result<std::optional<plat::sql::ResultSet>> result = session_->Execute(cSQL, max_rows);
  if (!result.ok()) {
    const plat::sql::ErrorStep step = session_->last_error().step;
    Std_Fehlerbehandlung(session_->last_error().code);
    end_light(step == plat::sql::ErrorStep::kFirstRow  ? "SQL-Fehler:2"
              : step == plat::sql::ErrorStep::kNextRow ? "SQL-Fehler:3"
                                                       : "(SQL-Abfrage beendet)");
    return nullptr;
  }
  if (!result->has_value()) {
    end_light("SQL-Fehler:1");
    return nullptr;
  }
  const plat::sql::ResultSet& set = **result;
  auto table = std::make_unique<JUV_vTable>();
  std::vector<JUV_Feld> columns;
  for (const plat::sql::ResultColumn& c : set.columns) {
    columns.push_back({c.name, c.type, c.length, c.decimals});
  }
  table->Create_vTable(columns);
  for (const std::vector<plat::Value>& row : set.rows) {
    plat::ValueArray values;
    values.reserve(row.size());
    for (size_t i = 0; i < row.size(); ++i) values.push_back(ColumnValue(row[i], columns[i].type));
    table->AddRecord(std::move(values));
  }
  end_light("(SQL-Abfrage beendet)");
  return table;
}

void JUV_ADS_Server::Std_Fehlerbehandlung(int nCode) {
  // The own error (no session, a cut-off one) is newer than the session's.
  const plat::sql::SqlError& known =
      last_error_.code != 0 || !session_ ? last_error_ : session_->last_error();
  if (known.code != 0) nCode = known.code;
  std::string text = known.text.substr(0, kMaxErrorText);
  if (Codeblock_Fehlerbehandlung) {
    Codeblock_Fehlerbehandlung(nCode, text, *this);
    return;
  }
  MsgBox("Fehler: " + std::to_string(nCode) + "\r" + text, " JUV_ADS_Server Fehler!");
}

bool JUV_ADS_Server::KillRequested() const { return session_ && session_->kill_requested(); }

plat::sql::RegisteredSession* JUV_ADS_Server::Registration() {
  return session_ ? session_->registration() : nullptr;
}

void JUV_ADS_CheckKillRequest() {
  if (!plat::sql::AnyKillRequested()) return;
  // The administrator logged this workstation off: an end asked for.
  NoteNormalEnd();
  APPQUIT();
}

}  // namespace juv
