#include "platform/office/xls_helper_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace plat::office {
namespace {

constexpr const char* kProgramName = "juv_xls_reader";

Status Damaged(const std::filesystem::path& file) {
  return Status::Corruption("Die Datei " + file.string() + " ist beschädigt oder zu groß");
}

// The helper's end of things: its pid and the pipe's reading end, both
// given up however the read ends.
class Child {
 public:
  ~Child() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  Status Start(const std::filesystem::path& program, const std::filesystem::path& file) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Status::FromErrno(errno, "pipe");
    fd_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing of this process's open files reaches the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string program_text = program.string();
    const std::string file_text = file.string();
    char* argv[] = {const_cast<char*>(program_text.c_str()), const_cast<char*>(file_text.c_str()),
                    nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program_text.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      return Status::NotFound("Lesehilfe für .xls-Dateien fehlt: " + program_text + " (" +
                              std::strerror(rc) + ")");
    }
    pid_ = pid;
    return Status::Ok();
  }
  void SetDeadline(int seconds) {
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  }
  // Exactly `size` bytes; false at the end of the stream, on a read error
  // or past the deadline.
  bool ReadExactly(void* out, size_t size) {
    char* to = static_cast<char*>(out);
    while (size > 0) {
      if (have_ == used_) {
        if (!Fill()) return false;
      }
      const size_t take = std::min(size, have_ - used_);
      std::memcpy(to, buffer_ + used_, take);
      used_ += take;
      to += take;
      size -= take;
    }
    return true;
  }
  // Waits for the helper's end: true when it ended by itself with 0.
  bool EndedWell() {
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  bool Fill() {
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      const ssize_t got = read(fd_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      have_ = static_cast<size_t>(got);
      used_ = 0;
      return true;
    }
  }

  pid_t pid_ = 0;
  int fd_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  char buffer_[64 << 10];
  size_t have_ = 0;
  size_t used_ = 0;
};

// Texts in the stream are never longer than a cell or name can be.
constexpr uint32_t kMaxRecordText = 1 << 20;

}  // namespace

std::filesystem::path XlsHelperProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = self.parent_path() / kProgramName;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
  }
#ifdef JUV_XLS_READER_PATH
  return JUV_XLS_READER_PATH;
#else
  return kProgramName;
#endif
}

Status ReadXlsThroughHelper(const std::filesystem::path& file,
                            const std::function<Status(const XlsRecord&)>& on_record, int seconds,
                            const std::filesystem::path& program) {
  auto child = std::make_unique<Child>();
  Status s = child->Start(program.empty() ? XlsHelperProgram() : program, file);
  if (!s.ok()) return s;
  child->SetDeadline(seconds);
  XlsRecord record;
  while (true) {
    char kind = 0;
    if (!child->ReadExactly(&kind, 1)) return Damaged(file);
    record = XlsRecord();
    record.kind = kind;
    bool ok = true;
    switch (kind) {
      case 'Z':
        if (!child->EndedWell()) return Damaged(file);
        return Status::Ok();
      case 'P':
        ok = child->ReadExactly(&record.index, 4);
        break;
      case 'S':
      case 'T':
      case 'D':
      case 'H':
      case 'N':
      case 'L':
      case 'E': {
        if (kind != 'S') {
          ok = child->ReadExactly(&record.row, 4) && child->ReadExactly(&record.col, 2);
        }
        if (ok && kind == 'N') {
          ok = child->ReadExactly(&record.number, 8);
        } else if (ok && (kind == 'L' || kind == 'E')) {
          uint8_t v = 0;
          ok = child->ReadExactly(&v, 1);
          record.number = v;
        } else if (ok) {
          uint32_t length = 0;
          ok = child->ReadExactly(&length, 4) && length <= kMaxRecordText;
          if (ok) {
            record.text.resize(length);
            ok = child->ReadExactly(record.text.data(), length);
          }
        }
        break;
      }
      default:
        ok = false;
    }
    if (!ok) return Damaged(file);
    s = on_record(record);
    if (!s.ok()) return s;  // the child is ended by its owner
  }
}

}  // namespace plat::office
