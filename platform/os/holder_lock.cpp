#include "platform/os/holder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/os/path_map.h"

namespace plat::os {
namespace {

// The whole file, however long its holder's line.
struct flock HolderLockWholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  return range;
}

std::string HolderLockLine(int fd) {
  std::string text(512, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

OsResult<HolderLockAttempt> HolderLock::TryTake(std::string_view path,
                                                  std::string_view holder) {
  const std::string what = "lock " + std::string(path);
  const std::filesystem::path host = HostPath(path);
  const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return OsStatus::FromErrno(errno, what, host.c_str());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return OsStatus::Error(kAccessDenied, what + ": no plain file");
  }
  struct flock range = HolderLockWholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const int err = errno;
    if (err == EAGAIN || err == EACCES) {
      HolderLockAttempt busy{.lock = std::nullopt, .holder = HolderLockLine(fd)};
      ::close(fd);
      return busy;
    }
    ::close(fd);
    return OsStatus::FromErrno(err, what, host.c_str());
  }
  HolderLock lock(fd);
  std::string line(holder);
  line += "\n";
  if (::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
    return OsStatus::FromErrno(errno, what, host.c_str());
  }
  return HolderLockAttempt{.lock = std::move(lock), .holder = std::string(holder)};
}

HolderLock::HolderLock(HolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HolderLock& HolderLock::operator=(HolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HolderLock::~HolderLock() { Release(); }

void HolderLock::Release() {
  if (fd_ < 0) return;
  // Emptied while still held: the next reader never meets a line of a
  // holder that is gone.
  (void)::ftruncate(fd_, 0);
  ::close(fd_);  // the last descriptor of the description: the lock goes
  fd_ = -1;
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

}  // namespace plat::os
