#pragma once
// The table registry aJUVTables: where each table lives and how many
// numbered NTX index files it has. Filled once at start from the
// "[TABELLEN]" section of the program INI, before the first table opens;
// only read afterwards.
//
// Section rows: NAME,<one digit>;FOLDER CR LF, for example
//   RBET,3;ABTRECHT        -> {RBET, 3, <data root>\ABTRECHT\DATEN\}
//   XALIVE,1;ALLGEM\DATEN  -> {XALIVE, 1, <data root>\ALLGEM\DATEN\}
//   TERMIN,2;ALLGEM        -> {TERMIN, 2, <data root>\ALLGEM\}
// A folder that names "\DATEN" itself, or a table whose name contains
// TERMIN, lies directly in the folder; every other table in its DATEN
// sub-folder. Every registered path is absolute: a row that would give no
// folder is refused at load, so nothing opens relative to the current folder.
//
// Index files: "<TABLE>K<n>.NTX" for n = 1 to the key count, or one
// "<TABLE>.CDX" holding all tags.
//
// Thread safety: any thread; the rows are guarded by a mutex inside and
// handed out as copies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace juv {

struct TableRegistryRow {
  std::string name;    // upper case, trimmed, without extension
  int key_count = 0;   // numbered NTX files, 0 to 9
  std::string folder;  // absolute, ending with "\"
  bool operator==(const TableRegistryRow&) const = default;
};

// Parses the "[TABELLEN]" section of the whole INI text against the data
// root `tonvera` (no trailing "\"). kNotFound when the header (in any case,
// followed directly by CR LF) is missing; kInvalidArgument naming the row
// for a row that is not NAME,<digit>;FOLDER.
plat::Result<std::vector<TableRegistryRow>> ParseTableSection(std::string_view ini_text,
                                                              std::string_view tonvera);

// Fills aJUVTables from the INI text with PublicVars().Tonvera as data root.
// A missing header or a malformed row shows "Fehlerhafte Tabellenliste in
// der .INI-Datei:" with the file name and ends the program.
void LoadTableRegistry(std::string_view ini_text, std::string_view ini_file_name);

// The registry as it stands (aJUVTables).
std::vector<TableRegistryRow> aJUVTables();
void SetTableRegistry(std::vector<TableRegistryRow> rows);

// The first row whose name equals `name` exactly.
std::optional<TableRegistryRow> FindRegisteredTable(std::string_view name);

// The index names without extension: NAMEK1 .. NAMEK<key_count>.
std::vector<std::string> NtxIndexNames(const TableRegistryRow& row);

// {table name, folder path}: the answer of both path lookups.
struct TablePath {
  std::string table;
  std::string folder;
  bool operator==(const TablePath&) const = default;
};

// The table behind an alias of the window registry's open lists and its
// folder. An entry whose alias equals `alias` (ignoring case) wins; only
// when none does, the first entry whose text contains "ALIAS " + alias.
// nullopt when no entry matches or the table is not registered.
std::optional<TablePath> GETPFADFUERALIAS(std::string_view alias);

// The registered folder of a table that some open list names: the first
// entry whose text begins with `table` (ignoring case). The table name of
// the answer is `table` upper-cased. nullopt when no entry begins so or the
// table is not registered.
std::optional<TablePath> GETPFADFUERTABELLE(std::string_view table);

// Gives a test an empty table registry and restores the old one afterwards.
class TableRegistryScope {
 public:
  TableRegistryScope();
  ~TableRegistryScope();
  TableRegistryScope(const TableRegistryScope&) = delete;
  TableRegistryScope& operator=(const TableRegistryScope&) = delete;

 private:
  std::vector<TableRegistryRow> saved_;
};

}  // namespace juv
