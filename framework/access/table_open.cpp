#include "framework/access/table_open.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "framework/access/engines.h"
#include "framework/access/kept_orders.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/call_chain.h"
#include "framework/base/left_out.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/sql/session_registry.h"
#include "platform/table/dbf_header.h"
#include "platform/table/memo_file.h"
#include "platform/table/table_context.h"
#include "platform/table/table_file.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::os::ShownPath;
using plat::table::ShareMode;
using plat::xbase::AllTrim;
using plat::xbase::Lower;
using plat::xbase::Upper;

std::optional<ShareMode> ModeByName(std::string_view mode) {
  if (mode == "READONLY") return ShareMode::kReadOnly;
  if (mode == "SHARED") return ShareMode::kShared;
  if (mode == "EXCLUSIVE") return ShareMode::kExclusive;
  return std::nullopt;
}

std::string TableNameOf(std::string_view table) {
  std::string name = Upper(table);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".DBF") == 0) {
    name.resize(name.size() - 4);
  }
  return name;
}

// What the table layer's refusal means, in the users' words.
std::string KindText(plat::Status::Kind kind) {
  switch (kind) {
    case plat::Status::Kind::kNotFound:
    case plat::Status::Kind::kPathNotFound:
      return "nicht vorhanden";
    case plat::Status::Kind::kAccessDenied:
      return "keine Zugriffsrechte";
    case plat::Status::Kind::kLocked:
      return "von einem anderen Benutzer oder Programm belegt";
    case plat::Status::Kind::kExists:
      return "Alias bereits verwendet";
    case plat::Status::Kind::kCorruption:
    case plat::Status::Kind::kInvalidArgument:
      return "Datei ist beschädigt";
    case plat::Status::Kind::kNotSupported:
      return "Format unbekannt";
    default:
      return "Lese-/Schreibfehler";
  }
}

// The system's causes that say more than the kind of fault, as the platform
// appends them (the text of errno, at the end of its message). Those the
// kind says already (no such file, no permission, locked) are not repeated.
struct ErrnoText {
  int error;
  const char* text;
};
constexpr ErrnoText kErrnoTexts[] = {
    {ENOTDIR, "ein Teil des Pfades ist kein Ordner"},
    {EISDIR, "ist ein Ordner"},
    {EPERM, "Vorgang nicht erlaubt"},
    {EROFS, "Dateisystem nur lesbar"},
    {ENOSPC, "kein Platz mehr auf dem Datenträger"},
    {EDQUOT, "Speicherkontingent erschöpft"},
    {EFBIG, "Datei zu groß"},
    {EIO, "Ein-/Ausgabefehler des Datenträgers"},
    {EMFILE, "zu viele offene Dateien"},
    {ENFILE, "zu viele offene Dateien im System"},
    {ENAMETOOLONG, "Dateiname zu lang"},
    {ELOOP, "zu viele symbolische Verknüpfungen"},
    {ENOMEM, "nicht genug Arbeitsspeicher"},
    {EBUSY, "Datei oder Gerät belegt"},
    {ETXTBSY, "Datei wird ausgeführt"},
    {ESTALE, "Netzlaufwerk nicht mehr erreichbar"},
    {ENXIO, "Gerät nicht erreichbar"},
    {ENODEV, "Gerät nicht erreichbar"},
    {EINVAL, "ungültiger Zugriff"},
};

const char* ErrnoTextOf(std::string_view message) {
  for (const ErrnoText& e : kErrnoTexts) {
    const std::string_view system = std::strerror(e.error);
    if (message.size() > system.size() && message.ends_with(system) &&
        message.substr(message.size() - system.size() - 2, 2) == ": ") {
      return e.text;
    }
  }
  return nullptr;
}

// Bytes of a name as a log line shows them: control bytes would break it.
std::string ShownName(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return name;
}

}  // namespace

std::string RefusedFieldsText(const std::filesystem::path& host) {
  plat::Result<plat::table::TableFile> file =
      plat::table::TableFile::Open(host, plat::table::ShareMode::kReadOnly);
  if (!file.ok()) return {};
  std::string header(65536, '\0');
  plat::Result<size_t> n = file->ReadSomeAt(0, header.data(), header.size());
  if (!n.ok() || *n < 33) return {};
  header.resize(*n);
  const size_t length = static_cast<unsigned char>(header[8]) |
                        static_cast<size_t>(static_cast<unsigned char>(header[9])) << 8;
  const std::string_view descriptors =
      std::string_view(header).substr(32, length > 32 ? length - 32 : std::string::npos);
  std::string text;
  for (const plat::table::FieldDescriptor& f :
       plat::table::RefusedStoredFields(descriptors, static_cast<uint8_t>(header[0]))) {
    if (!text.empty()) text += "; ";
    text += "Feld " + ShownName(f.name) + ", Typ " + ShownName(std::string(1, f.type)) +
            ", Breite " + std::to_string(f.length);
    if (f.decimals != 0) text += "," + std::to_string(f.decimals);
    const std::vector<int> widths = plat::table::AllowedStoredWidths(f.type);
    for (size_t i = 0; i < widths.size(); ++i) {
      text += (i == 0 ? " (Breite muss " : " oder ") + std::to_string(widths[i]);
    }
    if (!widths.empty()) text += " sein)";
  }
  return text;
}

std::string FailureReason(const plat::Status& status) {
  std::string reason = KindText(status.kind());
  if (const char* cause = ErrnoTextOf(status.message())) reason += std::string(" (") + cause + ")";
  switch (plat::table::MemoOpenFaultOf(status)) {
    case plat::table::MemoOpenFault::kNoBlockSize:
      reason += " (dBASE-IV-Memodatei ohne Blockgröße)";
      break;
    case plat::table::MemoOpenFault::kZeroBlockSize:
      reason += " (Memodatei mit Blockgröße 0)";
      break;
    default:
      break;
  }
  return reason;
}

std::vector<std::string> OpenFailureCause(const plat::Status& status, std::string_view table_file) {
  // The table layer names the file first ("/srv/.../RBETK1.NTX: bad page",
  // "open F:\...\RBET.DBT: ..."), which may be an index or memo file rather
  // than the table. Host paths in it are UTF-8; the rest of its words are the
  // platform's own, for the developer: the user gets the German reason.
  const std::string message =
      plat::text::Utf8ToCp1252(status.message(), plat::text::BadUtf8::kKeepByte);
  std::string file(table_file);
  const size_t colon = message.find(": ");
  if (colon != std::string::npos) {
    std::string named = message.substr(0, colon);
    // "open <path>" and the like: a verb before the path.
    const size_t blank = named.find(' ');
    if (!plat::os::IsFullPath(named) && blank != std::string::npos) named.erase(0, blank + 1);
    if (plat::os::IsFullPath(named)) file = ShownPath(named);
  }
  std::string reason = FailureReason(status);
  // A field the table layer refuses: which one, and the widths it may have.
  if (status.kind() == plat::Status::Kind::kCorruption && plat::os::IsFullPath(table_file)) {
    const std::string fields = RefusedFieldsText(plat::os::HostPath(table_file));
    if (!fields.empty()) reason += ": " + fields;
  }
  return {"Datei: " + file, "Grund: " + reason};
}

namespace {

// The cause lines of an open that found its database engine not loaded.
std::vector<std::string> EngineMissing(std::string_view engine, std::string_view file) {
  return {
      "Datei: " + std::string(file),
      "Grund: Format unbekannt (Datenbank-Engine nicht verfügbar: " + std::string(engine) + ")"};
}

// The lines JUV_USE has logged already.
void ShowOpenFailure(const std::string& table, std::string_view alias,
                     const std::vector<std::string>& cause) {
  std::vector<std::string> lines = {"Fehler beim Öffnen der Tabelle: " + table,
                                    "Alias: " + std::string(alias)};
  lines.insert(lines.end(), cause.begin(), cause.end());
  MELDUNG({.lines = lines, .picture = kPictureError, .logged = true});
}

// Names the users that hold `table` open when an exclusive open failed on
// the server; the ordinary failure message when nobody can be named.
void DiagnoseExclusiveOpen(const std::string& table, std::string_view alias,
                           const std::vector<std::string>& cause) {
  if (!GETPFADFUERTABELLE(table)) {
    ShowOpenFailure(table, alias, cause);
    return;
  }
  const std::string wanted = table + ".DBF";
  std::vector<std::string> holders;
  for (const std::string& user : JUV_ADS_GETCONNECTEDUSERS()) {
    (void)WithMainDictionary([&](DictionarySession& session) {
      const std::optional<std::vector<SqlRow>> rows =
          session.Query("EXECUTE PROCEDURE sp_mgGetUserTables( ? )", {plat::Value(user)});
      if (!rows) return;
      for (const SqlRow& row : *rows) {
        if (Upper(row.Get("tableName").AsString()).find(wanted) != std::string::npos &&
            std::find(holders.begin(), holders.end(), user) == holders.end()) {
          holders.push_back(user);
        }
      }
    });
    if (!holders.empty()) break;
  }
  if (holders.empty()) {
    ShowOpenFailure(table, alias, cause);
    return;
  }
  std::string names;
  for (const std::string& holder : holders) {
    if (!names.empty()) names += ", ";
    names += holder;
  }
  MsgBox("Tabelle kann nicht exklusiv eröffnet werden: " + table +
             "\rDie Tabelle ist von diesen Benutzern geöffnet:\r" + names,
         "Open exklusiv fehlgeschlagen!");
}

// A refusal of OEFFNEN: the box, and its lines with the window's name in the
// error log, so that a job whose tables did not open leaves its reason there
// whatever it does next.
void RefuseWindowTables(std::vector<std::string> lines, std::string_view window) {
  std::vector<std::string> logged = lines;
  const std::string window_line = "Fenster: " + std::string(window);
  if (std::find(logged.begin(), logged.end(), window_line) == logged.end()) {
    logged.push_back(window_line);
  }
  JUV_SYSLOG(logged, kErrorLogFile);
  MELDUNG({.lines = std::move(lines), .picture = kPictureError, .logged = true});
}

// Closes the given aliases of this thread and selects the area that was
// current before.
void CloseAliases(const std::vector<std::string>& aliases) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  const int current = tables.current();
  for (const std::string& alias : aliases) CloseAlias(alias);
  (void)tables.Select(current);
}

}  // namespace

void CloseAlias(std::string_view alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = tables.Find(alias);
  if (area == nullptr) return;
  const std::string path = plat::os::SystemPath(area->path());
  const std::string name = area->alias();
  const plat::Status closed = tables.Close(alias);
  plat::sql::NoteTableClosed(path);
  if (closed.ok()) return;
  // The close writes what was still pending; when that fails the change is
  // gone. The caller has usually told the user of the failed write already,
  // so the error log gets it rather than another box.
  std::vector<std::string> lines = {"Fehler beim Schließen der Tabelle: " + name};
  const std::vector<std::string> cause = OpenFailureCause(closed, ShownPath(path));
  lines.insert(lines.end(), cause.begin(), cause.end());
  JUV_SYSLOG(lines, kErrorLogFile);
}

namespace {

// An order repaired at the open leaves out a record whose key cannot be
// made, instead of refusing the table: the error log says which.
void LogRecordsLeftOutOfOrders(const std::string& table, std::string_view alias,
                               std::string_view window) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) return;
  const plat::table::TableOrders::LeftOutRecords left_out = area->LeftOutCounted();
  if (left_out.named.empty()) return;
  std::vector<std::string> lines = {"Index beim Öffnen neu aufgebaut, Sätze ohne Schlüssel "
                                    "nicht im Index: " + table,
                                    "Alias: " + std::string(alias)};
  for (const std::string& line : left_out.named) {
    lines.push_back(plat::text::Utf8ToCp1252(line, plat::text::BadUtf8::kKeepByte));
  }
  if (!window.empty()) lines.push_back("Fenster: " + std::string(window));
  JUV_SYSLOG(lines, kErrorLogFile);
  // The run that opened the table ends as one that left data out.
  NoteLeftOut("Sätze nicht im Index: " + table,
              static_cast<long>(std::max<uint64_t>(left_out.count, 1)));
}

// An order the table layer cannot keep in step (another program's key) is
// kept as it stands and the table opened for reading only: the error log
// names each such order, so that a write refused later has its reason there.
void LogOrdersKept(const std::string& table, std::string_view alias, std::string_view window) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr || area->KeptOrders().empty()) return;
  std::vector<std::string> lines = {"Tabelle nur zum Lesen geöffnet, Index hier nicht zu "
                                    "pflegen: " + table,
                                    "Alias: " + std::string(alias)};
  for (const plat::table::KeptOrder& k : area->KeptOrders()) lines.push_back(KeptOrderLine(k));
  if (!window.empty()) lines.push_back("Fenster: " + std::string(window));
  JUV_SYSLOG(lines, kErrorLogFile);
}

// JUV_USE for the tables of `window` (empty: no window), named in each
// error-log entry so that a failed window open says whose tables they were.
bool UseTable(std::string_view table, std::string_view alias,
              const std::vector<std::string>& index_names, std::string_view mode,
              std::string_view folder, bool show_messages, std::string_view window) {
  CallGuard call("JUV_USE", __LINE__);
  const MainWindowConfig& config = oMainWindow();
  if (config.cADS_TableType != "CDX" && config.cADS_TableType != "NTX") {
    MELDUNG(
        {.lines = {"Eintrag cADS_TableType in Tonvera.ini ungültig!", "Programm wird abgebrochen!"},
         .picture = kPictureError});
    APPQUIT();
  }
  const std::string name = TableNameOf(table);
  const std::string path = std::string(folder) + name + ".DBF";
  // A host data root keeps its case (its file system tells case apart) and
  // is named with one kind of separator.
  std::string shown_path = path;
  if (path.starts_with('/')) {
    std::replace(shown_path.begin(), shown_path.end(), '\\', '/');
  } else {
    shown_path = Lower(path);
  }
  SetMeldeZeile("Öffne: " + shown_path + " Alias " + std::string(alias));
  const EngineChoice choice = JUV_GetEngine_FOR_PATH_OR_FILE(folder);

  if (!plat::os::FileExists(path)) {
    const std::vector<std::string> lines = {"Fehler beim Öffnen der Datei:", shown_path,
                                            "Datei nicht vorhanden!"};
    std::vector<std::string> logged = lines;
    if (!window.empty()) logged.push_back("Fenster: " + std::string(window));
    JUV_SYSLOG(logged, kErrorLogFile);
    if (show_messages) MELDUNG({.lines = lines, .picture = kPictureError, .logged = true});
    SetMeldeZeile("");
    return false;
  }

  bool cdx = false;
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(path);
  options.alias = std::string(alias);
  options.engine = plat::table::TableEngine::kDbfNtx;
  if (choice.engine == "ADSDBE" && config.cADS_TableType == "CDX" &&
      (plat::os::FileExists(std::string(folder) + name + ".CDX") ||
       plat::os::FileExists(std::string(folder) + name + ".FPT"))) {
    // The server opens the table's own CDX; the NTX names do not apply.
    cdx = true;
    options.engine = plat::table::TableEngine::kFoxCdx;
  }
  std::string status =
      ">" + shown_path + "< Modus: " + std::string(mode) + " [" + choice.engine + "]";
  SetMeldeZeile(status);

  const std::optional<ShareMode> share = ModeByName(mode);
  if (!share) {
    MELDUNG({.lines = {"Aufruf JUV_Use() mit ungültigem Modus:" + std::string(mode),
                       "Programm bricht ab!"},
             .picture = kPictureError});
    APPQUIT();
  }
  options.mode = *share;
  if (!cdx) {
    for (size_t i = 0; i < index_names.size(); ++i) {
      options.indexes.push_back(plat::os::HostPath(std::string(folder) + index_names[i] + ".NTX"));
      status += " " + std::to_string(i + 1);
      SetMeldeZeile(status);
    }
  }

  plat::Status used =
      plat::Status::NotSupported("Datenbank-Engine nicht verfügbar: " + choice.engine);
  if (EngineAvailable(choice.engine))
    used = plat::table::CurrentTableContext().Use(options).status();
  const bool opened = used.ok();
  // Other workstations learn through the session registry who has it open.
  if (opened) plat::sql::NoteTableOpened(plat::os::SystemPath(options.path));
  if (opened) LogRecordsLeftOutOfOrders(name, alias, window);
  if (opened) LogOrdersKept(name, alias, window);
  if (!opened) {
    const std::vector<std::string> cause = EngineAvailable(choice.engine)
                                               ? OpenFailureCause(used, ShownPath(path))
                                               : EngineMissing(choice.engine, ShownPath(path));
    std::vector<std::string> logged = {"Fehler beim Öffnen der Tabelle: " + name,
                                       "Alias: " + std::string(alias)};
    logged.insert(logged.end(), cause.begin(), cause.end());
    if (!window.empty()) logged.push_back("Fenster: " + std::string(window));
    JUV_SYSLOG(logged, kErrorLogFile);
    if (show_messages) {
      if (*share == ShareMode::kExclusive && HasMainDictionary() &&
          !AllTrim(config.cUNC_Tonvera_Root).empty()) {
        DiagnoseExclusiveOpen(name, alias, cause);
      } else {
        ShowOpenFailure(name, alias, cause);
      }
    }
  }
  SetMeldeZeile("");
  return opened;
}

}  // namespace

bool JUV_USE(std::string_view table, std::string_view alias,
             const std::vector<std::string>& index_names, std::string_view mode,
             std::string_view folder, bool show_messages) {
  return UseTable(table, alias, index_names, mode, folder, show_messages, "");
}

bool JUV_WINDOW_USE(std::string_view table, std::string_view alias,
                    const std::vector<std::string>& index_names, std::string_view mode,
                    std::string_view folder, std::string_view window) {
  return UseTable(table, alias, index_names, mode, folder, true, window);
}

bool JUV_DBF_USE(std::string_view table, std::string_view alias, std::string_view mode,
                 bool show_messages) {
  CallGuard call("JUV_DBF_USE", __LINE__);
  const std::optional<TableRegistryRow> row = FindRegisteredTable(table);
  if (!row) {
    MELDUNG({.lines = {"Datei ist nicht in aJUVTables: >" + std::string(table) + "<",
                       "Programm wird abgebrochen!"},
             .picture = kPictureError});
    APPQUIT();
  }
  return JUV_USE(table, alias, NtxIndexNames(*row), mode, row->folder, show_messages);
}

bool JUV_CDX_USE(std::string_view table, std::string_view alias, std::string_view mode,
                 std::string_view folder) {
  CallGuard call("JUV_CDX_USE", __LINE__);
  std::string dir(folder);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  const std::string file = dir + std::string(table) + ".dbf";
  SetMeldeZeile(">" + file + "< Modus: " + std::string(mode) + " [FOXCDX]");
  const std::optional<ShareMode> share = ModeByName(mode);
  if (!share) {
    MELDUNG({.lines = {"Aufruf JUV_CDX_Use() mit ungültigem Modus:" + std::string(mode),
                       "Programm bricht ab!"},
             .picture = kPictureError});
    APPQUIT();
  }
  plat::Status used = plat::Status::NotSupported("Datenbank-Engine nicht verfügbar: FOXCDX");
  if (EngineAvailable("FOXCDX")) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(file);
    options.alias = std::string(alias);
    options.mode = *share;
    // FOXCDX opens the table's own CDX by itself.
    options.engine = plat::table::TableEngine::kFoxCdx;
    used = plat::os::FileExists(file) ? plat::table::CurrentTableContext().Use(options).status()
                                      : plat::Status::NotFound("");
    if (used.ok()) plat::sql::NoteTableOpened(plat::os::SystemPath(options.path));
    if (used.ok()) LogOrdersKept(std::string(table), alias, "");
  }
  const bool opened = used.ok();
  if (!opened) {
    std::vector<std::string> lines = {"Fehler beim Öffnen der FoxPro-Tabelle: ", file,
                                      "Alias: " + std::string(alias)};
    const std::vector<std::string> cause = EngineAvailable("FOXCDX")
                                               ? OpenFailureCause(used, ShownPath(file))
                                               : EngineMissing("FOXCDX", ShownPath(file));
    lines.insert(lines.end(), cause.begin(), cause.end());
    JUV_SYSLOG(lines, kErrorLogFile);
    MELDUNG({.lines = lines, .picture = kPictureError});
  }
  SetMeldeZeile("");
  return opened;
}

bool OEFFNEN(std::string_view window) {
  CallGuard call("OEFFNEN", __LINE__);
  const std::optional<WindowRow> row = FindWindow(window);
  if (!row) {
    JUV_SYSLOG(plat::Value("Fenster " + std::string(window) + " ist noch nicht definiert!"),
               kErrorLogFile);
    return false;
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  std::vector<std::string> in_use;
  for (int i = 1; i <= plat::table::kMaxWorkAreas; ++i) {
    if (plat::table::WorkArea* area = tables.At(i)) in_use.push_back(AllTrim(area->alias()));
  }
  const std::string window_line = "Fenster: " + std::string(window);
  // Only what this call opened is closed again on a failure: a table of
  // the list that another window holds stays with it.
  std::vector<std::string> opened;
  for (const OpenListEntry& entry : row->open_list) {
    const std::optional<EntryParts> parts = SplitOpenListEntry(entry.text);
    if (!parts) {
      MELDUNG({.lines = {"Open-Versuch ohne ALIAS:" + entry.text, window_line,
                         "Programm wird abgebrochen!"},
               .picture = kPictureError});
      APPQUIT();
    }
    // Work areas keep their aliases in upper case.
    const auto held = std::find(in_use.begin(), in_use.end(), Upper(parts->alias));
    if (held != in_use.end()) {
      const size_t position = static_cast<size_t>(held - in_use.begin()) + 1;
      RefuseWindowTables({"Alias: " + parts->alias + " wird bereits verwendet!",
                          "OpenAr(" + std::to_string(position) + ") = " + *held, window_line},
                         window);
      CloseAliases(opened);
      return false;
    }
    const std::optional<TableRegistryRow> table = FindRegisteredTable(parts->table);
    if (!table) {
      MELDUNG({.lines = {"Datei ist nicht in aJUVTables: >" + parts->table + "<", window_line,
                         "Programm wird abgebrochen!"},
               .picture = kPictureError});
      APPQUIT();
    }
    const std::string& folder = table->folder;
    if (!plat::os::FileExists(folder + parts->table + ".DBF")) {
      RefuseWindowTables(
          {"Datei: " + parts->table + " nicht vorhanden!", "Tonvera=" + PublicVars().Tonvera,
           "Pfad (opt.): " + folder,
           "Hostpfad: " + plat::text::Utf8ToCp1252(plat::os::HostPath(folder).string())},
          window);
      CloseAliases(opened);
      return false;
    }
    std::vector<std::string> index_names;
    if (!plat::os::FileExists(folder + parts->table + ".CDX")) {
      index_names = NtxIndexNames(*table);
      for (const std::string& index : index_names) {
        if (!plat::os::FileExists(folder + index + ".NTX")) {
          RefuseWindowTables({"Datei: " + index + " nicht vorhanden!"}, window);
          CloseAliases(opened);
          return false;
        }
      }
    }
    if (!UseTable(parts->table, parts->alias, index_names, entry.mode, folder, true, window)) {
      CloseAliases(opened);
      return false;
    }
    opened.push_back(parts->alias);
  }
  return true;
}

void JUV_CLOSE(std::string_view window) {
  CallGuard call("JUV_CLOSE", __LINE__);
  const std::optional<WindowRow> row = FindWindow(window);
  if (!row) {
    MELDUNG({.lines = {"Aufruf JUV_Close mit undefiniertem Fensternamen:", std::string(window),
                       "Bitte Service informieren!"},
             .picture = kPictureError});
    return;
  }
  std::vector<std::string> aliases;
  for (const OpenListEntry& entry : row->open_list) {
    const std::optional<EntryParts> parts = SplitOpenListEntry(entry.text);
    if (!parts) {
      MELDUNG({.lines = {"Close-Versuch ohne ALIAS:" + entry.text,
                         "Fenster: " + std::string(window), "Programm wird abgebrochen!"},
               .picture = kPictureError});
      APPQUIT();
    }
    aliases.push_back(parts->alias);
  }
  CloseAliases(aliases);
}

std::vector<std::string> JUV_ADS_GETCONNECTEDUSERS() {
  std::vector<std::string> users;
  (void)WithMainDictionary([&](DictionarySession& session) {
    const std::optional<std::vector<SqlRow>> rows =
        session.Query("EXECUTE PROCEDURE sp_mgGetConnectedUsers()", {});
    if (!rows) return;
    for (const SqlRow& row : *rows) {
      const std::string user = plat::xbase::Trim(row.Get("UserName").AsString());
      if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
    }
  });
  return users;
}

bool JUV_ALIAS_GUELTIG(std::string_view alias) {
  const std::string wanted = Upper(AllTrim(alias));
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  for (int i = 1; i <= plat::table::kMaxWorkAreas; ++i) {
    plat::table::WorkArea* area = tables.At(i);
    if (area && Upper(AllTrim(area->alias())).compare(0, wanted.size(), wanted) == 0) {
      return true;
    }
  }
  return false;
}

bool FIELD_EXIST_IN_TABLE(std::string_view field, std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  return area != nullptr && area->header().FindField(field).has_value();
}

}  // namespace juv
