#include "framework/access/record_primitives.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/access/kept_orders.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/os/path_map.h"
#include "platform/sql/session_registry.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Upper;

// The work area the primitives act on: `alias` selected, or the current one.
plat::table::WorkArea* SelectArea(std::optional<std::string_view> alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (alias) {
    if (!tables.Select(*alias).ok()) return nullptr;
  }
  return tables.Current();
}

bool SameRecord(const plat::Value& locked, plat::table::RecNo recno) {
  if (locked.IsNumeric()) return static_cast<plat::table::RecNo>(locked.AsNumber()) == recno;
  if (locked.IsChar()) return AllTrim(locked.AsString()) == std::to_string(recno);
  return false;
}

// The table's system path for the lock notes. Mapping a host path over every
// drive root costs more than the lock itself, so a writer that locks many
// records maps each table once (per thread, as each thread has its tables).
const std::string& LockNotePath(const plat::table::WorkArea& area) {
  thread_local std::unordered_map<std::string, std::string> mapped;
  const std::string& host = area.path().native();
  auto it = mapped.find(host);
  if (it == mapped.end()) {
    if (mapped.size() >= 256) mapped.clear();
    it = mapped.emplace(host, plat::os::SystemPath(area.path())).first;
  }
  return it->second;
}

// Looks on the server for the user who holds the current record of `area`
// and names them in a plain box; nothing when nobody can be named.
void NameLockHolder(plat::table::WorkArea& area) {
  const std::string alias = area.alias();
  const std::optional<TablePath> table = GETPFADFUERALIAS(alias);
  if (!table) return;
  std::string server_path = plat::xbase::StrTran(Upper(table->folder), Upper(PublicVars().Tonvera),
                                                 AllTrim(oMainWindow().cUNC_Tonvera_Root));
  if (server_path.empty() || server_path.back() != '\\') server_path += '\\';
  server_path += table->table + ".DBF";

  const plat::table::RecNo recno = area.recno();
  std::optional<std::string> holder;
  for (const std::string& user : JUV_ADS_GETCONNECTEDUSERS()) {
    (void)WithMainDictionary([&](DictionarySession& session) {
      const std::optional<std::vector<SqlRow>> rows =
          session.Query("EXECUTE PROCEDURE sp_mgGetUserLocks( ?, ? )",
                        {plat::Value(server_path), plat::Value(user)});
      if (!rows) return;
      for (const SqlRow& row : *rows) {
        if (SameRecord(row.Get("LockedRecNo"), recno)) holder = user;
      }
    });
    if (holder) break;
  }
  if (!holder) return;
  MsgBox("Datensatz gesperrt von Benutzer: " + *holder + "\rTabelle: " + alias +
             "\rSatznummer: " + GroupedRecordNumber(recno),
         "Datensatzsperre fehlgeschlagen!");
}

}  // namespace

std::string GroupedRecordNumber(unsigned long recno) {
  const std::string digits = std::to_string(recno);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

bool LESEN(std::string_view alias, int order, const plat::Value& key) {
  CallGuard call("LESEN", __LINE__);
  plat::table::WorkArea* area = SelectArea(alias);
  if (area == nullptr) return false;
  // An order the engine refuses is named, never answered "not found".
  if (plat::Status s = area->SetOrder(order); !s.ok()) {
    (void)ShowReadRefusal(*area, s);
    return false;
  }
  plat::Result<bool> found = area->Seek(key);
  if (!found.ok()) (void)ShowReadRefusal(*area, found.status());
  return found.ok() && *found;
}

bool SATZSPERRE(std::optional<std::string_view> alias, bool show_messages) {
  CallGuard call("SATZSPERRE", __LINE__);
  plat::table::WorkArea* area = SelectArea(alias);
  if (area == nullptr) return false;
  plat::Result<bool> locked = area->LockRecord();
  if (locked.ok() && *locked) {
    // Lets the diagnosis of another workstation name this one.
    plat::sql::NoteRecordLocked(LockNotePath(*area), area->recno());
    return true;
  }
  if (show_messages && HasMainDictionary() && !AllTrim(oMainWindow().cUNC_Tonvera_Root).empty()) {
    NameLockHolder(*area);
  }
  return false;
}

bool SATZNEU(std::optional<std::string_view> alias) {
  CallGuard call("SATZNEU", __LINE__);
  plat::table::WorkArea* area = SelectArea(alias);
  if (area == nullptr || !area->AppendBlank().ok()) return false;
  plat::sql::NoteRecordLocked(LockNotePath(*area), area->recno());
  return true;
}

bool CommitAndUnlock(std::optional<std::string_view> write_alias) {
  plat::table::WorkArea* area = SelectArea(write_alias);
  if (area == nullptr) return false;
  const bool committed = area->Commit().ok();
  (void)area->Unlock();
  // The server no longer names this workstation for the table's records.
  plat::sql::NoteRecordUnlocked(LockNotePath(*area), 0);
  return committed;
}

bool LockForWrite(std::string_view write_alias, std::string_view first_line) {
  const std::string line = first_line.empty()
                               ? "Konflikt SatzSperre(" + std::string(write_alias) + ")!"
                               : std::string(first_line);
  while (!SATZSPERRE(write_alias)) {
    const int key = MELDUNG({.lines = {line, "Bitte klicken Sie so oft OK, bis diese Meldung nicht",
                                       "mehr erscheint..."},
                             .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
                             .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
  }
  return true;
}

void AppendOrQuit(std::string_view write_alias) {
  if (SATZNEU(write_alias)) return;
  MELDUNG({.lines = {"Fehler SatzNeu( " + std::string(write_alias) + " )", "Abbruch!"},
           .picture = kPictureError});
  APPQUIT();
}

}  // namespace juv
