#pragma once
// Starting programs. Arguments go to the program as a vector, never through a
// shell: blanks, quotes, ";", "&", "$" and the like reach it unchanged. A caller
// that wants a shell names it ("/bin/sh", "-c", script) and owns what it passes.
//
// argv[0] is the program: a bare name is looked up in PATH, anything with a "\",
// "/" or a drive is a system path (path_map.h). Arguments are 1252 and reach the
// program as UTF-8; captured output is read as UTF-8 and returned as 1252.
// Standard input is /dev/null: nothing started here can wait for a keyboard.
// Thread safety: any thread.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os_status.h"

namespace plat::os {

struct RunOptions {
  std::string working_folder = {};  // system path; empty: the current one
  bool capture_output = false;      // collect standard output (standard error passes through)
  bool discard_errors = false;      // standard error to /dev/null: a helper's own words stay out
};

struct RunResult {
  int exit_code = 0;   // 128 + signal number when the program was killed
  std::string output;  // standard output when captured, 1252
};

// Starts the program and waits for its end (and, when capturing, for its output
// to close, which a child it leaves running may hold open). A program that
// cannot be started gives kFileNotFound, kAccessDenied or the like, never an
// exit code.
OsResult<RunResult> RunAndWait(const std::vector<std::string>& argv,
                               const RunOptions& options = {});

// Starts the program in a session of its own and returns at once; nobody waits
// for it and it outlives this process. Fails only when it cannot be started.
OsStatus StartDetached(const std::vector<std::string>& argv, std::string_view working_folder = {});

// A program started as a child that the caller owns, with its standard
// output on a pipe: test servers and helpers that must not outlive their
// user. The child is ended by its process id (SIGTERM, then SIGKILL) in
// Stop and in the destructor, however the owner's scope ends; standard
// error passes through. Thread safety: one owner thread.
class ChildProcess {
 public:
  static OsResult<ChildProcess> Start(const std::vector<std::string>& argv,
                                      const RunOptions& options = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  int pid() const { return pid_; }
  // The next line of standard output without its line end (1252), waiting
  // at most `timeout`; nullopt at the end of the output or on time-out.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Whether it still runs (reaps it when it has ended).
  bool Running();
  // Ends it and waits for it; its exit code (128 + signal when killed), or
  // the one it ended with before. Calling it again returns the same.
  int Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

 private:
  ChildProcess(int pid, int output_fd) : pid_(pid), output_fd_(output_fd) {}
  void Release();

  int pid_ = -1;  // -1 once reaped
  int output_fd_ = -1;
  int exit_code_ = -1;
  std::string pending_;  // bytes read past the last line returned
};

// The desktop has no program for the file's type (as ShellExecute's 31).
inline constexpr int kNoAssociation = -31;

// Hands a file, folder or address to the desktop's program for it (xdg-open).
// A file whose type no program takes is refused with kNoAssociation, also
// when xdg-open itself finds no program (it ends with its failure within a
// moment; one still running then has started the program) or is not there.
// What xdg-open and xdg-mime say in their own words never reaches standard
// error: the caller names the failure in the user's.
// `target` is an address with a scheme ("http://...", "mailto:...", "tel:...",
// passed as is) or a system path (mapped to its host path).
OsStatus OpenWithDesktop(std::string_view target);

// The one way OpenWithDesktop reaches the desktop. It receives the host form of
// the target (a UTF-8 path or the address). Tests install one that records.
using DesktopOpener = std::function<OsStatus(const std::string& host_target)>;
// Installs `opener` (an empty function restores xdg-open) and returns the one
// it replaces.
DesktopOpener SetDesktopOpener(DesktopOpener opener);

}  // namespace plat::os
