#include "platform/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

extern char** environ;

namespace plat::os {
namespace {

// How long xdg-open may take to say that it found no program.
constexpr auto kXdgOpenVerdict = std::chrono::seconds(2);

std::mutex opener_mutex;
DesktopOpener desktop_opener;  // guarded by opener_mutex; empty: xdg-open

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "http://x", "mailto:x", "tel:x": a scheme of two or more characters. A single
// letter before the colon is a drive.
bool HasScheme(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(target[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = target[i];
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

bool NamesAPath(std::string_view program) {
  return program.find_first_of("\\/") != std::string_view::npos ||
         (program.size() >= 2 && program[1] == ':');
}

struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Starts a program whose arguments are host text already. `output_fd` >= 0 becomes
// its standard output. Returns the pid or the errno, negated.
pid_t Spawn(const std::vector<std::string>& host_argv, bool by_path_lookup,
            const std::string& host_folder, int output_fd, bool own_session,
            bool discard_errors = false) {
  SpawnActions file_actions;
  posix_spawn_file_actions_addopen(&file_actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (discard_errors) {
    posix_spawn_file_actions_addopen(&file_actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY,
                                     0);
  }
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&file_actions.actions, output_fd, STDOUT_FILENO);
  }
  if (!host_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&file_actions.actions, host_folder.c_str());
  }
  SpawnAttributes attributes;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes.attributes, flags);
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);  // a parent that ignores it must not pass that on
  posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);

  std::vector<char*> args;
  for (const std::string& a : host_argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int err = by_path_lookup ? posix_spawnp(&pid, args[0], &file_actions.actions,
                                                &attributes.attributes, args.data(), environ)
                                 : posix_spawn(&pid, args[0], &file_actions.actions,
                                               &attributes.attributes, args.data(), environ);
  return err == 0 ? pid : -err;
}

// The host argv of a system argv; false when an argument cannot be passed.
bool ToHost(const std::vector<std::string>& argv, std::vector<std::string>& host, bool& lookup) {
  if (argv.empty() || argv[0].empty()) return false;
  for (const std::string& a : argv) {
    if (a.find('\0') != std::string::npos) return false;
  }
  lookup = !NamesAPath(argv[0]);
  host.clear();
  host.push_back(lookup ? text::Cp1252ToUtf8(argv[0]) : HostPath(argv[0]).string());
  for (size_t i = 1; i < argv.size(); ++i) host.push_back(text::Cp1252ToUtf8(argv[i]));
  return true;
}

std::string StartWhat(const std::vector<std::string>& argv) {
  return "start " + (argv.empty() ? std::string() : argv[0]);
}

int ExitCodeOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

OsStatus StartDetachedHost(const std::vector<std::string>& host_argv, bool lookup,
                           const std::string& host_folder, const std::string& what) {
  const pid_t pid = Spawn(host_argv, lookup, host_folder, -1, /*own_session=*/true);
  if (pid < 0) return OsStatus::FromErrno(-pid, what);
  // Someone must reap the child, or it stays a zombie until we end.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return OsStatus::Ok();
}

// The desktop's program for a file's type, as xdg-mime knows it; nullopt
// when xdg-mime cannot say (not installed, failed), "" when none is set.
std::optional<std::string> DesktopProgramFor(const std::string& host_file);

OsStatus XdgOpen(const std::string& host_target) {
  const std::string what = "open " + text::Utf8ToCp1252(host_target);
  // xdg-open runs detached and reports nothing back: a file no program takes
  // is found out before, or the user would wait for a window that never comes.
  if (!HasScheme(host_target)) {
    if (std::optional<std::string> program = DesktopProgramFor(host_target);
        program && program->empty()) {
      return OsStatus::Error(kNoAssociation, what);
    }
  }
  // xdg-open that finds no program says so in English and ends at once
  // (3: no method, 4: the action failed); one that found one is still busy
  // or ends well. It runs without its own words on our standard error.
  const pid_t pid =
      Spawn({"xdg-open", host_target}, true, std::string(), -1, /*own_session=*/true,
            /*discard_errors=*/true);
  if (pid == -ENOENT) return OsStatus::Error(kNoAssociation, what);
  if (pid < 0) return OsStatus::FromErrno(-pid, what);
  const auto until = std::chrono::steady_clock::now() + kXdgOpenVerdict;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      const int code = ExitCodeOf(status);
      if (code == 0) return OsStatus::Ok();
      if (code == 2) return OsStatus::Error(kFileNotFound, what);
      return OsStatus::Error(kNoAssociation, what);
    }
    if (ended < 0 && errno != EINTR) return OsStatus::Ok();
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still busy: the program runs. Someone must reap xdg-open later.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return OsStatus::Ok();
}

}  // namespace

OsResult<RunResult> RunAndWait(const std::vector<std::string>& argv, const RunOptions& options) {
  std::vector<std::string> host_argv;
  bool lookup = false;
  if (!ToHost(argv, host_argv, lookup) || options.working_folder.find('\0') != std::string::npos) {
    return OsStatus::Error(kInvalidParameter, StartWhat(argv));
  }
  const std::string folder =
      options.working_folder.empty() ? std::string() : HostPath(options.working_folder).string();

  int pipe_fds[2] = {-1, -1};
  if (options.capture_output && ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return OsStatus::FromErrno(errno, StartWhat(argv));
  }
  const pid_t pid = Spawn(host_argv, lookup, folder, pipe_fds[1], /*own_session=*/false,
                          options.discard_errors);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);

  RunResult result;
  if (pipe_fds[0] >= 0) {
    std::string raw;
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      raw.append(buf, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    result.output = text::Utf8ToCp1252(raw);
  }
  if (pid < 0) return OsStatus::FromErrno(-pid, StartWhat(argv));

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return OsStatus::FromErrno(errno, StartWhat(argv));
  }
  result.exit_code = ExitCodeOf(status);
  return result;
}

OsStatus StartDetached(const std::vector<std::string>& argv, std::string_view working_folder) {
  std::vector<std::string> host_argv;
  bool lookup = false;
  if (!ToHost(argv, host_argv, lookup) || working_folder.find('\0') != std::string_view::npos) {
    return OsStatus::Error(kInvalidParameter, StartWhat(argv));
  }
  const std::string folder =
      working_folder.empty() ? std::string() : HostPath(working_folder).string();
  return StartDetachedHost(host_argv, lookup, folder, StartWhat(argv));
}

OsStatus OpenWithDesktop(std::string_view target) {
  if (target.empty() || target.find('\0') != std::string_view::npos) {
    return OsStatus::Error(kInvalidParameter, "open " + std::string(target));
  }
  const std::string host_target =
      HasScheme(target) ? text::Cp1252ToUtf8(target) : HostPath(target).string();
  DesktopOpener opener;
  {
    std::lock_guard<std::mutex> lock(opener_mutex);
    opener = desktop_opener;
  }
  return opener ? opener(host_target) : XdgOpen(host_target);
}

namespace {

std::optional<std::string> DesktopProgramFor(const std::string& host_file) {
  const auto ask = [](const std::vector<std::string>& argv) -> std::optional<std::string> {
    OsResult<RunResult> run = RunAndWait(argv, {.capture_output = true, .discard_errors = true});
    if (!run.ok() || run->exit_code != 0) return std::nullopt;
    std::string line = run->output;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
      line.pop_back();
    }
    return line;
  };
  // RunAndWait takes system paths; the host path goes through unchanged.
  const std::optional<std::string> type =
      ask({"xdg-mime", "query", "filetype", text::Utf8ToCp1252(host_file)});
  if (!type || type->empty()) return std::nullopt;
  return ask({"xdg-mime", "query", "default", *type});
}

}  // namespace

OsResult<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                           const RunOptions& options) {
  std::vector<std::string> host_argv;
  bool lookup = false;
  if (!ToHost(argv, host_argv, lookup) || options.working_folder.find('\0') != std::string::npos) {
    return OsStatus::Error(kInvalidParameter, StartWhat(argv));
  }
  const std::string folder =
      options.working_folder.empty() ? std::string() : HostPath(options.working_folder).string();
  int pipe_fds[2] = {-1, -1};
  if (options.capture_output && ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return OsStatus::FromErrno(errno, StartWhat(argv));
  }
  const pid_t pid = Spawn(host_argv, lookup, folder, pipe_fds[1], /*own_session=*/false);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  if (pid < 0) {
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    return OsStatus::FromErrno(-pid, StartWhat(argv));
  }
  return ChildProcess(pid, pipe_fds[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      output_fd_(other.output_fd_),
      exit_code_(other.exit_code_),
      pending_(std::move(other.pending_)) {
  other.pid_ = -1;
  other.output_fd_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = other.pid_;
    output_fd_ = other.output_fd_;
    exit_code_ = other.exit_code_;
    pending_ = std::move(other.pending_);
    other.pid_ = -1;
    other.output_fd_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
  (void)Stop();
  if (output_fd_ >= 0) ::close(output_fd_);
  output_fd_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return text::Utf8ToCp1252(line);
    }
    if (output_fd_ < 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{output_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buf[1024];
    const ssize_t n = ::read(output_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(output_fd_);
      output_fd_ = -1;
      continue;
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
}

bool ChildProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_code_ = ExitCodeOf(status);
    pid_ = -1;
    return false;
  }
  return true;
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (!Running()) return exit_code_;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!Running()) return exit_code_;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  exit_code_ = ExitCodeOf(status);
  pid_ = -1;
  return exit_code_;
}

DesktopOpener SetDesktopOpener(DesktopOpener opener) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  DesktopOpener previous = std::move(desktop_opener);
  desktop_opener = std::move(opener);
  return previous;
}

}  // namespace plat::os
