#pragma once
// Whether this program already runs for this user on this workstation: a lock
// on a file in the workstation home, held as long as the InstanceLock lives.
// The operating system drops the lock when the process ends, however it ends,
// so a crashed program never blocks the next start.
// Thread safety: an InstanceLock belongs to the start-up; Acquire from any thread.

#include <string_view>

#include "platform/base/result.h"
#include "platform/table/table_file.h"

namespace juv {

class InstanceLock {
 public:
  // Takes the lock of `program` (the PUBLIC PRN, trimmed) in the folder
  // `home`, made when missing. kLocked when another instance holds it; any
  // other failure when the lock file cannot be made.
  static plat::Result<InstanceLock> Acquire(std::string_view home, std::string_view program);

  InstanceLock(InstanceLock&&) = default;
  InstanceLock& operator=(InstanceLock&&) = default;

 private:
  explicit InstanceLock(plat::table::TableFile file) : file_(std::move(file)) {}
  plat::table::TableFile file_;  // open with the lock for the program's lifetime
};

}  // namespace juv
