#include "platform/os/core_dump.h"

#include <errno.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace plat::os {

OsStatus ForbidCoreDumps() {
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_CORE, &none) != 0) return OsStatus::FromErrno(errno, "setrlimit");
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return OsStatus::FromErrno(errno, "prctl");
  return OsStatus::Ok();
}

}  // namespace plat::os
