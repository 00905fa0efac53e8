#include "util/bankdata/table_snapshot.h"

#include <algorithm>
#include <system_error>

#include "framework/access/orders_left_out.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
constexpr const char* kSuffix = ".juvsich";

fs::path CopyOf(const fs::path& file) { return fs::path(file.string() + kSuffix); }

// The memo file beside the DBF, whatever case its extension has.
std::optional<fs::path> MemoOf(const fs::path& dbf) {
  for (const char* ext : {".DBT", ".dbt", ".FPT", ".fpt"}) {
    fs::path memo = dbf;
    memo.replace_extension(ext);
    std::error_code ec;
    if (fs::is_regular_file(memo, ec)) return memo;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TableSnapshot> TableSnapshot::Take(std::string_view alias) {
  plat::table::TableContext& context = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = context.Find(alias);
  if (area == nullptr || !area->Commit().ok()) return std::nullopt;
  TableSnapshot snapshot;
  snapshot.alias_ = std::string(alias);
  snapshot.area_ = context.Number(alias);
  snapshot.options_.path = area->path();
  snapshot.options_.alias = area->alias();
  snapshot.options_.mode = area->mode();
  snapshot.options_.engine = area->engine();
  snapshot.files_.push_back(area->path());
  if (std::optional<fs::path> memo = MemoOf(area->path())) snapshot.files_.push_back(*memo);
  for (int i = 1; i <= area->order_count(); ++i) {
    // Kept orders too, so that the area opens again as it was.
    const plat::table::KeptOrder* kept = area->KeptOrderAt(i);
    const fs::path& file = kept != nullptr ? kept->file : area->OrderAt(i).file;
    if (file.empty()) continue;
    if (std::find(snapshot.options_.indexes.begin(), snapshot.options_.indexes.end(), file) ==
        snapshot.options_.indexes.end()) {
      snapshot.options_.indexes.push_back(file);
      snapshot.files_.push_back(file);
    }
  }
  for (const fs::path& file : snapshot.files_) {
    if (!plat::os::FileCopy(file.string(), CopyOf(file).string(), plat::os::IfExists::kReplace)
             .ok()) {
      snapshot.active_ = true;
      snapshot.Drop();
      return std::nullopt;
    }
  }
  snapshot.active_ = true;
  return snapshot;
}

TableSnapshot::~TableSnapshot() {
  // A snapshot neither restored nor dropped keeps its copies: they may be
  // the only good state of the table.
}

bool TableSnapshot::Restore() {
  if (!active_) return false;
  plat::table::TableContext& context = plat::table::CurrentTableContext();
  // The half-written table goes first; its close may fail, the copies
  // replace whatever it left.
  (void)context.Close(alias_);
  bool ok = true;
  for (const fs::path& file : files_) {
    // Copy, not rename: the copies stay until the table is open again.
    if (!plat::os::FileCopy(CopyOf(file).string(), file.string(), plat::os::IfExists::kReplace)
             .ok()) {
      ok = false;
    }
  }
  if (!ok) return false;
  const plat::Result<int> reopened = context.Use(options_, area_);
  if (!reopened.ok()) return false;
  // The copies' orders may be repaired at the open; what that leaves out is named.
  if (plat::table::WorkArea* area = context.At(*reopened); area != nullptr) {
    (void)NoteOrdersLeftOut(*area, plat::os::ShownPath(options_.path.string()));
  }
  Drop();
  return true;
}

void TableSnapshot::Drop() {
  if (!active_) return;
  for (const fs::path& file : files_) {
    std::error_code ec;
    fs::remove(CopyOf(file), ec);
  }
  active_ = false;
}

std::vector<std::string> TableSnapshot::kept_files() const {
  std::vector<std::string> kept;
  if (!active_) return kept;
  for (const fs::path& file : files_) kept.push_back(CopyOf(file).string());
  return kept;
}

}  // namespace juv
