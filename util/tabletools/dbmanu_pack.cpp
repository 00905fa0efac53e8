#include "util/tabletools/dbmanu_pack.h"

#include <memory>

#include "framework/access/orders_left_out.h"
#include "platform/os/directory.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbmanu_area.h"
#include "util/tabletools/typed_path.h"

namespace juv::dbmanu {
namespace xb = plat::xbase;

namespace {

using plat::table::ShareMode;
using plat::table::WorkArea;

// The file's name without its folder; a host path ("/srv/x/rbet.dbf") too.
std::string NameOf(const std::string& path) { return path.substr(LastSeparator(path) + 1); }

std::function<void(const std::string&)>& AfterRename() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

bool IsNtx(const std::string& path) { return xb::Upper(xb::Right(path, 4)) == ".NTX"; }

// Removes what a pack cut short left in the staging folder, and the folder.
void RemoveStaging(const std::string& staging) {
  if (!plat::os::DirExists(staging)) return;
  plat::os::OsResult<std::vector<plat::os::DirEntry>> left =
      plat::os::ListDirectory(staging + "*.*", "H");
  if (left.ok()) {
    for (const plat::os::DirEntry& entry : *left) (void)plat::os::FileDelete(staging + entry.name);
  }
  (void)plat::os::RemoveDir(staging);
}

plat::Status OsFailure(const plat::os::OsStatus& status, const std::string& what) {
  return plat::Status::IoError(what + ": " + status.message());
}

plat::table::OpenOptions OptionsFor(const WorkArea& area, const std::string& dbf,
                                    const std::vector<std::string>& ntx, std::string alias) {
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  options.alias = std::move(alias);
  options.mode = ShareMode::kExclusive;
  options.engine = area.engine();
  // A FoxPro table opens its own CDX by itself; NTX files belong to DBFNTX.
  if (area.engine() == plat::table::TableEngine::kDbfNtx) {
    for (const std::string& file : ntx) options.indexes.push_back(plat::os::HostPath(file));
  }
  return options;
}

}  // namespace

std::vector<std::string> TableFiles(const DbManuState& s) {
  std::vector<std::string> files;
  auto add = [&](const std::string& file) {
    if (plat::os::FileExists(file)) files.push_back(file);
  };
  const std::string base = s.cFolder + s.cDatei;
  add(base + ".DBF");
  add(base + ".DBT");
  add(base + ".FPT");
  for (const std::string& key : s.aKeys) {
    if (key != "CDX") add(s.cFolder + key + ".NTX");
  }
  add(base + ".CDX");
  return files;
}

plat::Status PackBeside(DbManuState& s, std::vector<std::string>& left_out) {
  left_out.clear();
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  const int number = tables.Number(s.cDateiAlias);
  WorkArea* area = number == 0 ? nullptr : tables.At(number);
  if (area == nullptr || area->mode() != ShareMode::kExclusive) {
    return plat::Status::AccessDenied(s.cDateiAlias + ": pack needs the table EXCLUSIVE");
  }
  // An order that cannot be kept in step (another program's, or one whose
  // keys are in another form, kept by the comparison) or a skipped CDX: the
  // table takes no write, so no pack either, and nothing is copied.
  plat::Status st = area->CompareOrders();
  if (st.ok()) st = area->WriteRefusal();
  if (st.ok()) st = area->Commit();
  if (!st.ok()) return st;

  const std::vector<std::string> files = TableFiles(s);
  // The table file comes first; one removed behind the open area leaves
  // nothing to pack from.
  if (files.empty() || xb::Upper(xb::Right(files.front(), 4)) != ".DBF") {
    return plat::Status::NotFound(s.cFolder + s.cDatei + ".DBF: the table file is gone");
  }
  std::vector<std::string> ntx;
  for (const std::string& file : files) {
    if (IsNtx(file)) ntx.push_back(file);
  }
  // Held EXCLUSIVE: what an earlier pack left behind is nobody's.
  const std::string staging = s.cFolder + s.cDatei + ".PACK\\";
  RemoveStaging(staging);
  plat::os::OsStatus os = plat::os::MakeDir(staging);
  if (!os.ok()) return OsFailure(os, staging);
  std::vector<std::string> staged_ntx;
  for (const std::string& file : files) {
    os = plat::os::FileCopy(file, staging + NameOf(file), plat::os::IfExists::kReplace);
    if (!os.ok()) {
      RemoveStaging(staging);
      return OsFailure(os, file);
    }
    if (IsNtx(file)) staged_ntx.push_back(staging + NameOf(file));
  }

  const std::string dbf = files.front();
  plat::Result<std::unique_ptr<WorkArea>> copy =
      WorkArea::Open(OptionsFor(*area, staging + NameOf(dbf), staged_ntx, "DBMANU_PACK"));
  if (!copy.ok()) {
    RemoveStaging(staging);
    return copy.status();
  }
  std::unique_ptr<WorkArea> packed = std::move(copy).value();
  st = packed->Pack();
  // Said once the packed files are the table's: a pack that stops before
  // leaves the table and its orders as they were.
  plat::table::TableOrders::LeftOutRecords packed_out = packed->LeftOutCounted();
  // Named by the index files they end up in, not by the copies.
  const std::string copies = plat::os::HostPath(staging + "X").parent_path().string() + "/";
  const std::string own = plat::os::HostPath(s.cFolder + "X").parent_path().string() + "/";
  for (std::string& line : packed_out.named) {
    if (line.starts_with(copies)) line.replace(0, copies.size(), own);
  }
  if (st.ok()) st = packed->Commit();
  if (!st.ok()) {
    packed.reset();
    RemoveStaging(staging);
    return st;
  }

  // The old orders are marked as missing a change before the files change
  // places: a pack killed between the table's rename and its indexes' leaves
  // the old indexes beside the packed table, and the mark makes the next
  // open rebuild them instead of walking them over the packed records.
  for (int order = 1; order <= area->order_count(); ++order) {
    if (area->KeptOrderAt(order) != nullptr) continue;  // another program's, never marked
    (void)area->OrderAt(order).index->MarkStale();
  }
  // Table first: from its rename on the table is packed. The copy keeps
  // the new files locked, the editor's area the old ones, so no one else
  // gets in while they change places.
  for (const std::string& file : files) {
    os = plat::os::FileRename(staging + NameOf(file), file, plat::os::IfExists::kReplace);
    if (!os.ok()) {
      st = OsFailure(os, file);
      break;
    }
    if (AfterRename()) AfterRename()(file);
  }
  const plat::table::OpenOptions reopen = OptionsFor(*area, dbf, ntx, s.cDateiAlias);
  (void)tables.Close(number);
  (void)packed->Close();
  packed.reset();
  plat::Result<int> reopened = tables.Use(reopen, number);
  RemoveStaging(staging);
  if (st.ok()) left_out = NoteOrdersLeftOut(packed_out, s.cDatei);
  // An index file left behind by a failed rename is marked and rebuilt by
  // the open.
  if (reopened.ok() && tables.At(*reopened) != nullptr) {
    std::vector<std::string> more = NoteOrdersLeftOut(*tables.At(*reopened), s.cDatei);
    if (!left_out.empty() && !more.empty()) more.erase(more.begin(), more.begin() + 2);
    left_out.insert(left_out.end(), more.begin(), more.end());
  }
  if (!reopened.ok()) {
    // Packed, but no longer open here: the editor shows the table closed.
    Close_Dateien(s);
    Enable(s);
    return reopened.status();
  }
  return st;
}

void SetAfterPackRename(std::function<void(const std::string&)> hook) {
  AfterRename() = std::move(hook);
}

}  // namespace juv::dbmanu
