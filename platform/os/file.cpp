#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/io_util.h"
#include "platform/os/path_map.h"

namespace plat::os {
namespace {

std::string What(std::string_view verb, std::string_view path) {
  std::string what(verb);
  what += ' ';
  what += path;
  return what;
}

}  // namespace

OsResult<File> File::Open(std::string_view path, Access access) {
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::kRead:
      flags |= O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
  }
  const std::filesystem::path host = HostPath(path);
  if (host.empty()) return OsStatus::Error(kInvalidName, What("open", path) + ": invalid name");
  const int fd = ::open(host.c_str(), flags);
  if (fd < 0) return OsStatus::FromErrno(errno, What("open", path), host.c_str());
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OsStatus::FromErrno(EISDIR, What("open", path));
  }
  return File(fd, std::string(path));
}

OsResult<File> File::Create(std::string_view path) {
  internal::EnsureDefaultDriveRoot(path);
  const std::filesystem::path host = HostPath(path);
  if (host.empty()) return OsStatus::Error(kInvalidName, What("create", path) + ": invalid name");
  // Never through a link: one planted at the name would have us empty its
  // target, or make the file it names. Emptied only once it is known to be
  // a plain file of one name (O_NONBLOCK: a FIFO there must not hang us).
  // Another user's file is replaced by one of ours, never written into: its
  // owner could read along or change what we wrote.
  constexpr int kTries = 4;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    const bool fresh = attempt > 0;
    fd = ::open(host.c_str(),
                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (fresh ? O_EXCL : 0), 0666);
    if (fd < 0 && errno == ELOOP) {
      return OsStatus::Error(kAccessDenied, What("create", path) + ": a link, not followed");
    }
    if (fd < 0 && fresh && errno == EEXIST && attempt + 1 < kTries) continue;
    if (fd < 0) return OsStatus::FromErrno(errno, What("create", path), host.c_str());
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid()) {
      ::close(fd);
      fd = -1;
      if (::unlink(host.c_str()) != 0 && errno != ENOENT) {
        return OsStatus::Error(kAccessDenied,
                               What("create", path) + ": another user's file, not replaced");
      }
      if (attempt + 1 >= kTries) {
        return OsStatus::Error(kAccessDenied,
                               What("create", path) + ": another user's file, not replaced");
      }
    }
  }
  File file(fd, std::string(path));
  struct stat st;
  if (::fstat(fd, &st) != 0) return OsStatus::FromErrno(errno, What("create", path));
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
    return OsStatus::Error(kAccessDenied, What("create", path) + ": not a plain file of one name");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    return OsStatus::FromErrno(errno, What("create", path));
  }
  return file;
}

OsResult<File> File::CreateOwnerOnly(std::string_view path) {
  internal::EnsureDefaultDriveRoot(path);
  const std::filesystem::path host = HostPath(path);
  if (host.empty()) return OsStatus::Error(kInvalidName, What("create", path) + ": invalid name");
  const int fd =
      ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return OsStatus::FromErrno(errno, What("create", path), host.c_str());
  return File(fd, std::string(path));
}

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

OsResult<std::string> File::Read(size_t max_bytes) {
  if (fd_ < 0) return OsStatus::FromErrno(EBADF, What("read", path_));
  std::string bytes(max_bytes, '\0');
  size_t got = 0;
  while (got < max_bytes) {
    const ssize_t n = ::read(fd_, bytes.data() + got, max_bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsStatus::FromErrno(errno, What("read", path_));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

OsStatus File::Write(std::string_view bytes) {
  if (fd_ < 0) return OsStatus::FromErrno(EBADF, What("write", path_));
  const int err = internal::WriteAll(fd_, bytes);
  if (err != 0) return OsStatus::FromErrno(err, What("write", path_));
  return OsStatus::Ok();
}

OsResult<int64_t> File::Seek(int64_t offset, From from) {
  if (fd_ < 0) return OsStatus::FromErrno(EBADF, What("seek", path_));
  const int whence = from == From::kStart ? SEEK_SET : from == From::kCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) return OsStatus::FromErrno(errno, What("seek", path_));
  return static_cast<int64_t>(pos);
}

OsResult<int64_t> File::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    return OsStatus::FromErrno(fd_ < 0 ? EBADF : errno, What("size of", path_));
  }
  return static_cast<int64_t>(st.st_size);
}

OsStatus File::Sync() {
  if (fd_ < 0 || ::fsync(fd_) != 0) {
    return OsStatus::FromErrno(fd_ < 0 ? EBADF : errno, What("sync", path_));
  }
  return OsStatus::Ok();
}

OsStatus File::Close() {
  if (fd_ < 0) return OsStatus::Ok();
  const int fd = fd_;
  fd_ = -1;
  // The descriptor is gone after close() whatever it reports; no retry.
  if (::close(fd) != 0) return OsStatus::FromErrno(errno, What("close", path_));
  return OsStatus::Ok();
}

}  // namespace plat::os
