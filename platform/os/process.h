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

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os_status.h"

namespace plat::os {

struct RunOptions {
  std::string working_folder = {};  // system path; empty: the current one
  bool capture_output = false;      // collect standard output (standard error passes through)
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

// The desktop has no program for the file's type (as ShellExecute's 31).
inline constexpr int kNoAssociation = -31;

// Hands a file, folder or address to the desktop's program for it (xdg-open).
// A file whose type no program takes is refused with kNoAssociation.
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
