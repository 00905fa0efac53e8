#include <cstdio>

#include "platform/os/core_dump.h"
#include "util/app/app_start.h"

int main(int argc, char** argv) {
  // Passwords and keys pass through this program's memory: no core file.
  if (const plat::os::OsStatus s = plat::os::ForbidCoreDumps(); !s.ok()) {
    std::fprintf(stderr, "Speicherabbilder nicht abgeschaltet: %s\n", s.message().c_str());
  }
  return juv::RunJuvUtil(argc, argv);
}
