#include "framework/access/sort_tables.h"

#include "framework/access/orders_left_out.h"
#include "framework/access/server_connect.h"
#include "framework/base/app_quit.h"
#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::TableEngine;

[[noreturn]] void Quit(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  APPQUIT();
}

std::string FolderOf(const SortTableArgs& args) {
  if (!args.folder) return oMainWindow().JUV_Local_Temp;
  std::string folder = plat::xbase::AllTrim(*args.folder);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// The keys that are built: K1 and every further key that is not empty, with
// its number.
std::vector<std::pair<int, std::string>> KeysOf(const SortTableArgs& args) {
  std::vector<std::pair<int, std::string>> keys = {{1, args.key1}};
  for (size_t i = 0; i < args.more_keys.size(); ++i) {
    const std::optional<std::string>& key = args.more_keys[i];
    if (key && !plat::xbase::AllTrim(*key).empty())
      keys.emplace_back(static_cast<int>(i) + 2, *key);
  }
  return keys;
}

// True when another work area or program holds the table open.
bool HeldElsewhere(const std::string& dbf) {
  if (!plat::os::FileExists(dbf)) return false;
  plat::table::OpenOptions probe;
  probe.path = plat::os::HostPath(dbf);
  probe.mode = plat::table::ShareMode::kExclusive;
  plat::Result<std::unique_ptr<plat::table::WorkArea>> area = plat::table::WorkArea::Open(probe);
  return !area.ok() && area.status().kind() == plat::Status::Kind::kLocked;
}

void DeleteOrQuit(const std::string& file) {
  if (!JUV_FILEDELETE(file)) {
    Quit({"Löschen einer temporären Sortdatei fehlgeschlagen!", "Datei:", file,
          "Programm wird abgebrochen!"});
  }
}

// Removes the files a sort table of this name consists of, and nothing else.
void DeleteOwnFiles(const std::string& folder, const std::string& table) {
  const std::string dbf = folder + table + ".DBF";
  // Removing the files of an open table would pull them from under its
  // holder, so a held table counts as one that cannot be deleted.
  if (HeldElsewhere(dbf)) {
    Quit({"Löschen einer temporären Sortdatei fehlgeschlagen!", "Datei:", dbf,
          "Programm wird abgebrochen!"});
  }
  std::vector<std::string> files = {dbf, folder + table + ".DBT", folder + table + ".FPT",
                                    folder + table + ".CDX"};
  for (int n = 1; n <= 5; ++n) files.push_back(folder + table + "K" + std::to_string(n) + ".NTX");
  for (const std::string& file : files) DeleteOrQuit(file);
}

void CreateTableOrQuit(const std::string& dbf, const SortTableArgs& args, TableEngine engine) {
  const plat::Status created =
      plat::table::WorkArea::Create(plat::os::HostPath(dbf), args.structure, engine);
  if (!created.ok() || !plat::os::FileExists(dbf)) {
    Quit({"Anlage einer temporären Sortdatei fehlgeschlagen!", "Datei:", dbf,
          "Programm wird abgebrochen!"});
  }
}

plat::table::WorkArea* OpenExclusive(const std::string& dbf, const std::string& alias,
                                     TableEngine engine, std::vector<std::string> ntx_files) {
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  options.alias = alias;
  options.mode = plat::table::ShareMode::kExclusive;
  options.engine = engine;
  for (const std::string& file : ntx_files) options.indexes.push_back(plat::os::HostPath(file));
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (!tables.Use(options).ok()) {
    Quit({"Fehler beim erneuten Öffnen der Sortdatei!", "Name: " + dbf, "Programm bricht ab!"});
  }
  // A repair of an order at the open names what it left out.
  (void)NoteOrdersLeftOut(*tables.Current(), dbf);
  return tables.Current();
}

}  // namespace

void SORTANLAGE(const SortTableArgs& args) {
  CallGuard call("SORTANLAGE", __LINE__);
  const std::string folder = FolderOf(args);
  DeleteOwnFiles(folder, args.table);
  const EngineChoice choice = JUV_GetEngine_FOR_PATH_OR_FILE(folder);
  if (choice.engine == "ADSDBE" && oMainWindow().cADS_TableType == "CDX") {
    SORT_CDX_ANLAGE(args);
    return;
  }
  (void)JUV_CHECKPATH(folder);  // a folder that cannot be made ends the program there
  const std::string alias = args.alias.value_or(args.table);
  const std::string dbf = folder + args.table + ".DBF";
  CreateTableOrQuit(dbf, args, TableEngine::kDbfNtx);
  plat::table::WorkArea* area = OpenExclusive(dbf, alias, TableEngine::kDbfNtx, {});

  std::vector<std::string> ntx_files;
  for (const auto& [number, key] : KeysOf(args)) {
    const std::string file = folder + args.table + "K" + std::to_string(number) + ".NTX";
    plat::table::IndexCreateOptions index;
    index.file = plat::os::HostPath(file);
    index.key_expression = key;
    if (!area->CreateIndex(index).ok() || !plat::os::FileExists(file)) {
      Quit({"Anlage einer temporären Key-Datei fehlgeschlagen!", "Datei:", file,
            "Programm wird abgebrochen!"});
    }
    ntx_files.push_back(file);
  }
  (void)NoteOrdersLeftOut(*area, dbf);
  if (ntx_files.size() == 1) return;  // K1 is the only and active order

  // Opened again with every index, K1 first, so K1 is the controlling order.
  (void)plat::table::CurrentTableContext().Close(alias);
  OpenExclusive(dbf, alias, TableEngine::kDbfNtx, ntx_files);
}

void SORT_CDX_ANLAGE(const SortTableArgs& args) {
  CallGuard call("SORT_CDX_ANLAGE", __LINE__);
  const std::string folder = FolderOf(args);
  const std::string dbf = folder + args.table + ".DBF";
  const std::string cdx = folder + args.table + ".CDX";
  (void)JUV_CHECKPATH(folder);
  const std::string alias = args.alias.value_or(args.table);
  if (HeldElsewhere(dbf)) {
    Quit({"Löschen einer temporären Sortdatei fehlgeschlagen!", "Datei:", dbf,
          "Programm wird abgebrochen!"});
  }
  for (const std::string& file : {dbf, folder + args.table + ".FPT", cdx}) DeleteOrQuit(file);
  CreateTableOrQuit(dbf, args, TableEngine::kFoxCdx);
  plat::table::WorkArea* area = OpenExclusive(dbf, alias, TableEngine::kFoxCdx, {});

  for (const auto& [number, key] : KeysOf(args)) {
    plat::table::IndexCreateOptions tag;
    tag.tag = args.table + "K" + std::to_string(number);
    tag.key_expression = key;
    if (!area->CreateIndex(tag).ok() || !plat::os::FileExists(cdx)) {
      Quit({"Anlage einer Key-Datei (SORT) fehlgeschlagen:", cdx, "Programm wird abgebrochen!"});
    }
  }
  (void)NoteOrdersLeftOut(*area, dbf);
  // Opened again, the table's own CDX comes with all its tags.
  (void)plat::table::CurrentTableContext().Close(alias);
  area = OpenExclusive(dbf, alias, TableEngine::kFoxCdx, {});
  (void)area->SetOrder(args.table + "K1");
}

}  // namespace juv
