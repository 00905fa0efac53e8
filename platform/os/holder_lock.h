#pragma once
// A lock between processes that names its holder: one holder at a time takes
// an open-file-description write lock on a small file and writes a line that
// names it there; whoever finds the lock taken reads that line, so a refusal
// can say who holds it. The lock conflicts between processes, workstations
// on one shared folder, and two holders in one process alike.
//
// The file is never removed: a file deleted while held would let the next
// taker lock a new file at the name beside the old holder. The operating
// system drops the lock when its process ends, however it ends, so a killed
// holder blocks nobody; what it wrote stays until the next holder replaces
// it. The name is opened without following a link, so a link planted there
// is refused, never written through.
//
// Thread safety: a HolderLock belongs to one thread at a time; TryTake from
// any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/os_status.h"

namespace plat::os {

struct HolderLockAttempt;

class HolderLock {
 public:
  // Takes the lock of the file at `path` (a system path; made when missing,
  // its folder must exist) without waiting, and writes `holder` (one line,
  // 1252) into it. A failure is a file that cannot be made, opened or locked
  // for another reason than a holder.
  static OsResult<HolderLockAttempt> TryTake(std::string_view path, std::string_view holder);

  HolderLock(HolderLock&& other) noexcept;
  HolderLock& operator=(HolderLock&& other) noexcept;
  HolderLock(const HolderLock&) = delete;
  HolderLock& operator=(const HolderLock&) = delete;
  ~HolderLock();  // empties the file and lets the lock go

 private:
  explicit HolderLock(int fd) : fd_(fd) {}
  void Release();
  int fd_ = -1;
};

// What an attempt found: the lock (taken), or the line its holder wrote
// (possibly empty, when the holder has not written it yet).
struct HolderLockAttempt {
  std::optional<HolderLock> lock;
  std::string holder;
};

// This process's id, for a holder's line.
int CurrentProcessId();

}  // namespace plat::os
