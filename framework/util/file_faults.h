#pragma once
// Test seam of the file routines of this folder: planned failures of single
// operations on named files, and a fixed free space, so that the retry
// dialogs, the silent failures and the space check can be tested on any
// machine (tests often run as root, where a read-only folder stops nothing).
//
//   FileFaultScope faults;
//   faults.Fail(FileOp::kDelete, R"(C:\TEMP\LISTE.LL)", plat::os::kAccessDenied, 1);
//
// A plan matches the operation and the system path exactly, ignoring case.
// Only one scope may be alive at a time; it removes its plans when it ends.
// Thread safety: any thread; the plans are guarded by a mutex.

#include <cstdint>
#include <optional>
#include <string_view>

namespace juv {

enum class FileOp { kOpen, kCreate, kDelete, kRename, kMakeDir };

class FileFaultScope {
 public:
  FileFaultScope();
  ~FileFaultScope();
  FileFaultScope(const FileFaultScope&) = delete;
  FileFaultScope& operator=(const FileFaultScope&) = delete;

  // The next `times` operations `op` on `path` fail with `code` (a negative
  // code of platform/os/os_status.h); times < 0: every one while the scope lives.
  void Fail(FileOp op, std::string_view path, int code, int times = -1);
  // Every free-space query answers `bytes`.
  void SetFreeSpace(uint64_t bytes);
};

// For the file routines: the planned failure code of `op` on `path`, 0 when
// none is planned. Uses up one planned failure.
int PlannedFailure(FileOp op, std::string_view path);
// The planned free space, if a test set one.
std::optional<uint64_t> PlannedFreeSpace();

}  // namespace juv
