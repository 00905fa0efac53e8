#include "platform/os/core_dump.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::os {
namespace {

// In a child, so that this test program keeps its own settings: after the
// call no core can be written, the limit cannot be raised again, and the
// process is undumpable.
TEST(CoreDumpTest, ForbiddenForGoodInTheCallingProcess) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    if (!ForbidCoreDumps().ok()) code |= 1;
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) {
      code |= 2;
    }
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) code |= 4;
    // Not even back to what it was: the hard limit went with the soft one.
    const rlimit raised{RLIM_INFINITY, RLIM_INFINITY};
    if (::geteuid() != 0 && ::setrlimit(RLIMIT_CORE, &raised) == 0) code |= 8;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace plat::os
