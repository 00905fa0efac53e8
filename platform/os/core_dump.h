#pragma once
// Programs that hold secrets (typed passwords, the secrets file's values,
// the card key) leave no core file: a crash would write their memory to
// disk for whoever reads the dump. ForbidCoreDumps sets the core size
// limit to 0, soft and hard, so no child or later call can raise it, and
// makes the process undumpable, which also keeps other processes of the
// same user from attaching to it or reading its memory.
// Called first thing in main, before a secret is read.
//
// Thread safety: any thread; it acts on the whole process.

#include "platform/os/os_status.h"

namespace plat::os {

OsStatus ForbidCoreDumps();

}  // namespace plat::os
