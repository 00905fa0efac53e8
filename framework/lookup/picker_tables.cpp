#include "framework/lookup/picker_tables.h"

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/text/case_1252.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr int kMaxNumberedIndexes = 9;

void ShowOpenError(std::string_view alias) {
  MELDUNG({.lines = {"Fehler beim Öffnen einer Auskunftsdatei:", "Alias: " + std::string(alias),
                     "Programm wird abgebrochen - bitte Service informieren!"},
           .picture = kPictureError});
}

void ShowRegistryError(std::string_view line) {
  MELDUNG({.lines = {"DBINFO_GetDateiname/Fehler Dateitabelle!", std::string(line),
                     "Programm wird abgebrochen!"},
           .picture = kPictureError});
}

// The names (without extension) of <folder><name>K1.NTX .. K9.NTX that exist.
std::vector<std::string> NumberedIndexes(const std::string& folder, const std::string& name) {
  std::vector<std::string> names;
  for (int k = 1; k <= kMaxNumberedIndexes; ++k) {
    const std::string index = name + "K" + std::to_string(k);
    if (plat::os::FileExists(folder + index + ".NTX")) names.push_back(index);
  }
  return names;
}

bool OpenReadOnly(const std::string& folder, const std::string& table, std::string_view alias) {
  return JUV_USE(table, alias, NumberedIndexes(folder, table), "READONLY", folder,
                 /*show_messages=*/false);
}

void CloseAll(const std::vector<std::string>& aliases) {
  for (const std::string& alias : aliases) CloseAlias(alias);
}

}  // namespace

std::optional<std::string> DBINFO_GetDateiname(std::string_view alias) {
  const std::string wanted = plat::text::Upper1252(AllTrim(alias));
  for (const WindowRow& row : aJUVWindows()) {
    for (const OpenListEntry& entry : row.open_list) {
      if (entry.text.empty()) break;
      const std::optional<EntryParts> parts = SplitOpenListEntry(entry.text);
      if (!parts) {
        ShowRegistryError("Eintrag: " + entry.text);
        return std::nullopt;
      }
      if (plat::text::Upper1252(parts->alias) == wanted) return parts->table;
    }
  }
  return std::string();
}

std::optional<bool> DBINFO_OPENAUSZUSATZTABELLE(std::string_view alias) {
  for (const plat::Value& row : oMainWindow().aZusatzDateien) {
    if (!row.IsArray() || row.AsArray().size() < 3) continue;
    const plat::ValueArray& fields = row.AsArray();
    if (fields[1].AsString() != alias) continue;
    const std::string table = fields[0].AsString();
    const std::string folder = fields[2].AsString();
    if (!plat::os::FileExists(folder + table + ".DBF")) continue;
    if (!OpenReadOnly(folder, table, alias)) {
      ShowOpenError(alias);
      return std::nullopt;
    }
    return true;
  }
  return false;
}

std::optional<std::vector<std::string>> AUSKUNFT_OEFFNEN(std::string_view alias,
                                                         const std::vector<std::string>& related) {
  std::vector<std::string> wanted = {std::string(alias)};
  wanted.insert(wanted.end(), related.begin(), related.end());
  std::vector<std::string> opened;
  const std::string temp = oMainWindow().JUV_Local_Temp;
  for (const std::string& name : wanted) {
    const std::optional<std::string> table = DBINFO_GetDateiname(name);
    bool ok = table.has_value();
    if (ok && !table->empty()) {
      // Checked here: the table service ends the program for an unregistered table.
      ok = FindRegisteredTable(plat::text::Upper1252(*table)).has_value() &&
           JUV_DBF_USE(*table, name, "READONLY", /*show_messages=*/false);
      if (!ok) ShowOpenError(name);
    } else if (ok && plat::os::FileExists(temp + name + ".DBF")) {
      ok = OpenReadOnly(temp, name, name);
      if (!ok) ShowOpenError(name);
    } else if (ok) {
      const std::optional<bool> extra = DBINFO_OPENAUSZUSATZTABELLE(name);
      ok = extra.has_value() && *extra;
      if (extra.has_value() && !*extra) {
        ShowRegistryError("Alias nicht entschlüsselt: " + name);
      }
    }
    if (!ok) {
      CloseAll(opened);
      return std::nullopt;
    }
    opened.push_back(name);
  }
  return opened;
}

void AUSKUNFT_SCHLIESSEN(const std::vector<std::string>& opened, SessionSet& sessions) {
  CloseAll(opened);
  DisconnectSessionSet(sessions);
}

}  // namespace juv
