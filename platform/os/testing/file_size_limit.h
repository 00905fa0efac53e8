#pragma once
// Runs a piece of a test in a child process whose files may not grow past a
// given size, as on a full quota: with SIGXFSZ ignored, a write past the limit
// fails with EFBIG instead of ending the child. The child reports through its
// exit code, since its test assertions would not reach the parent.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat::os::testing {

// What `body` returned (0 to 255), or -1 when the child did not end normally.
template <typename Body>
int InChildWithFileSizeLimit(rlim_t limit, Body body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r {};
    r.rlim_cur = limit;
    r.rlim_max = limit;
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(254);
    const int result = body();
    std::fflush(nullptr);
    ::_exit(result);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat::os::testing
