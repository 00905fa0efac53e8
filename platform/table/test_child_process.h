#pragma once
// For tests: another workstation as a forked process.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace plat::table {

// Runs `child` in a forked process and answers its exit code: 0 when all its
// checks held, 99 when it threw, 100 when it did not exit by itself.
inline int RunChild(const std::function<int()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = child();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace plat::table
