#pragma once
// A copy of an exclusively open table's files (DBF, memo, index files),
// taken before a run that empties or fills it, so that a write failing in
// the middle of the run can put the table back as it was.
//
// The copies lie beside the table (same file system, so putting them back
// is a rename) under the table's own names plus ".juvsich"; Drop removes
// them. The table must be open EXCLUSIVE: nobody else may write meanwhile.
//
// Thread safety: UI thread; the calling thread's work areas.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/work_area.h"

namespace juv {

class TableSnapshot {
 public:
  // Commits the table of `alias` and copies its files aside; none when it
  // is not open or a copy failed (nothing is left behind then).
  static std::optional<TableSnapshot> Take(std::string_view alias);

  TableSnapshot(TableSnapshot&&) = default;
  TableSnapshot& operator=(TableSnapshot&&) = default;
  ~TableSnapshot();

  // Closes the table, puts the copies back and opens it again as it was
  // (same area, alias, mode and indexes). False when that failed; the
  // copies are then kept (see kept_files()).
  [[nodiscard]] bool Restore();
  // Removes the copies: the run went through.
  void Drop();
  // The copies still on disk (after a failed Restore).
  std::vector<std::string> kept_files() const;

 private:
  TableSnapshot() = default;
  std::string alias_;
  int area_ = 0;
  plat::table::OpenOptions options_;
  std::vector<std::filesystem::path> files_;  // originals; copies: + ".juvsich"
  bool active_ = false;
};

}  // namespace juv
