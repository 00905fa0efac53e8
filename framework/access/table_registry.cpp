#include "framework/access/table_registry.h"

#include <mutex>
#include <utility>

#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Upper;

constexpr std::string_view kRegistrySectionHeader = "[TABELLEN]\r\n";
constexpr std::string_view kLineEnd = "\r\n";

struct Registry {
  std::mutex mutex;
  std::vector<TableRegistryRow> rows;  // guarded by mutex
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

bool IsBlankText(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') return false;
  }
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string FolderPath(std::string_view tonvera, std::string_view name, std::string_view folder) {
  std::string path = std::string(tonvera) + "\\" + std::string(folder) + "\\";
  // Tables below a folder that names its DATEN level, and the appointment
  // tables, lie directly in the folder; all others in its DATEN sub-folder.
  if (folder.find("\\DATEN") == std::string_view::npos &&
      name.find("TERMIN") == std::string_view::npos) {
    path += "DATEN\\";
  }
  return path;
}

plat::Status Malformed(std::string_view row) {
  return plat::Status::InvalidArgument(std::string(row));
}

}  // namespace

plat::Result<std::vector<TableRegistryRow>> ParseTableSection(std::string_view ini_text,
                                                              std::string_view tonvera) {
  const std::string upper = Upper(ini_text);
  const size_t header = upper.find(kRegistrySectionHeader);
  if (header == std::string::npos) return plat::Status::NotFound("[TABELLEN]");
  std::string_view rest(upper);
  rest.remove_prefix(header + kRegistrySectionHeader.size());
  // The section ends at the next section header, wherever a "[" stands.
  const size_t next_section = rest.find('[');
  const bool at_file_end = next_section == std::string_view::npos;
  if (!at_file_end) rest = rest.substr(0, next_section);

  std::vector<TableRegistryRow> rows;
  while (!IsBlankText(rest)) {
    const size_t line_end = rest.find(kLineEnd);
    const std::string_view row = rest.substr(0, line_end);
    // Only the last row of the file may end without a line end; a "[" inside
    // a row would cut its folder short.
    if (line_end == std::string_view::npos && !at_file_end) return Malformed(row);
    const size_t comma = row.find(',');
    if (comma == std::string_view::npos || comma + 2 >= row.size()) return Malformed(row);
    const std::string name = AllTrim(row.substr(0, comma));
    const char digit = row[comma + 1];
    if (name.empty() || HasLineBreak(name) || digit < '0' || digit > '9' || row[comma + 2] != ';') {
      return Malformed(row);
    }
    std::string_view folder = row.substr(comma + 3);
    while (!folder.empty() && (folder.front() == ' ' || folder.front() == '\\')) {
      folder.remove_prefix(1);
    }
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\\')) {
      folder.remove_suffix(1);
    }
    if (folder.empty() || HasLineBreak(folder)) return Malformed(row);
    rows.push_back(TableRegistryRow{name, digit - '0', FolderPath(tonvera, name, folder)});
    if (line_end == std::string_view::npos) break;
    rest.remove_prefix(line_end + kLineEnd.size());
  }
  return rows;
}

void LoadTableRegistry(std::string_view ini_text, std::string_view ini_file_name) {
  plat::Result<std::vector<TableRegistryRow>> rows =
      ParseTableSection(ini_text, PublicVars().Tonvera);
  if (!rows.ok()) {
    std::vector<std::string> lines = {"Fehlerhafte Tabellenliste in der .INI-Datei:",
                                      std::string(ini_file_name)};
    if (rows.status().kind() == plat::Status::Kind::kInvalidArgument) {
      lines.push_back("Zeile: " + rows.status().message());
    }
    lines.push_back("Programm bricht ab!");
    MELDUNG({.lines = std::move(lines), .picture = kPictureError});
    APPQUIT();
  }
  SetTableRegistry(std::move(*rows));
}

std::vector<TableRegistryRow> aJUVTables() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.rows;
}

void SetTableRegistry(std::vector<TableRegistryRow> rows) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.rows = std::move(rows);
}

std::optional<TableRegistryRow> FindRegisteredTable(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const TableRegistryRow& row : r.rows) {
    if (row.name == name) return row;
  }
  return std::nullopt;
}

std::vector<std::string> NtxIndexNames(const TableRegistryRow& row) {
  std::vector<std::string> names;
  for (int n = 1; n <= row.key_count; ++n) {
    names.push_back(row.name + "K" + std::to_string(n));
  }
  return names;
}

std::optional<TablePath> GETPFADFUERALIAS(std::string_view alias) {
  if (alias.empty()) return std::nullopt;
  const std::string wanted = Upper(AllTrim(alias));
  const std::vector<WindowRow> windows = aJUVWindows();
  std::optional<std::string> table;
  for (const WindowRow& window : windows) {
    for (const OpenListEntry& entry : window.open_list) {
      const std::optional<EntryParts> parts = SplitOpenListEntry(entry.text);
      if (parts && Upper(parts->alias) == wanted) {
        table = parts->table;
        break;
      }
    }
    if (table) break;
  }
  if (!table) {
    // No exact alias: the first entry that contains it, so "RBET" still
    // finds the table behind "RBET_S".
    const std::string needle = "ALIAS " + wanted;
    for (const WindowRow& window : windows) {
      for (const OpenListEntry& entry : window.open_list) {
        const size_t at = Upper(entry.text).find(needle);
        if (at != std::string::npos) {
          table = AllTrim(entry.text.substr(0, at));
          break;
        }
      }
      if (table) break;
    }
  }
  if (!table) return std::nullopt;
  const std::optional<TableRegistryRow> row = FindRegisteredTable(*table);
  if (!row) return std::nullopt;
  return TablePath{*table, row->folder};
}

std::optional<TablePath> GETPFADFUERTABELLE(std::string_view table) {
  if (table.empty()) return std::nullopt;
  const std::string wanted = Upper(table);
  bool listed = false;
  for (const WindowRow& window : aJUVWindows()) {
    for (const OpenListEntry& entry : window.open_list) {
      if (Upper(entry.text).compare(0, wanted.size(), wanted) == 0) {
        listed = true;
        break;
      }
    }
    if (listed) break;
  }
  if (!listed) return std::nullopt;
  const std::optional<TableRegistryRow> row = FindRegisteredTable(wanted);
  if (!row) return std::nullopt;
  return TablePath{wanted, row->folder};
}

TableRegistryScope::TableRegistryScope() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  saved_ = std::move(r.rows);
  r.rows.clear();
}

TableRegistryScope::~TableRegistryScope() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.rows = std::move(saved_);
}

}  // namespace juv
