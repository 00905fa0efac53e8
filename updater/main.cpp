#include <cstdio>

#include "platform/os/core_dump.h"
#include "updater/upd_start.h"

int main(int argc, char** argv) {
  // Values of the secrets file may pass through memory: no core file.
  if (const plat::os::OsStatus s = plat::os::ForbidCoreDumps(); !s.ok()) {
    std::fprintf(stderr, "Speicherabbilder nicht abgeschaltet: %s\n", s.message().c_str());
  }
  return juv::RunJuvUpd(argc, argv);
}
