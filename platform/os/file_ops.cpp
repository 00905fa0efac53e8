#include "platform/os/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "platform/os/atomic_file.h"
#include "platform/os/io_util.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

std::atomic<int> writes_until_failure{0};  // 0: no failure planned

bool IsDriveLetterOp(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" or "C:\" (or "C:/") alone.
bool IsBareDrive(std::string_view p) {
  if (p.size() < 2 || !IsDriveLetterOp(p[0]) || p[1] != ':') return false;
  return p.size() == 2 || (p.size() == 3 && (p[2] == '\\' || p[2] == '/'));
}

std::string FileOpWhat(std::string_view verb, std::string_view path) {
  std::string what(verb);
  what += ' ';
  what += path;
  return what;
}

OsStatus InvalidName(std::string_view what) {
  return OsStatus::Error(kInvalidName, std::string(what) + ": invalid name");
}

// Closes an fd on every path out of a function.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's errno (0 when fine).
  int Close() {
    int err = 0;
    if (fd_ >= 0 && ::close(fd_) != 0) err = errno;
    fd_ = -1;
    return err;
  }

 private:
  int fd_;
};

// Writes `bytes`, or what `source_fd` holds, into a temporary file beside
// `target`, with the mode and times of `like` when given, and renames it over
// `target`.
OsStatus ReplaceViaTemp(std::string_view what, const fs::path& target, int source_fd,
                        std::string_view bytes, const struct stat* like, IfExists if_exists) {
  OsResult<AtomicFile> out = AtomicFile::Create(target, what);
  if (!out.ok()) return out.status();
  if (source_fd >= 0) {
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(source_fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) out->Fail(errno);
      if (n <= 0) break;
      if (!out->Append(std::string_view(buf, static_cast<size_t>(n))).ok()) break;
    }
  } else {
    (void)out->Append(bytes);  // kept; Commit reports it
  }
  if (like != nullptr) out->SetMode(like->st_mode);
  if (out->status().ok() && like != nullptr && source_fd >= 0) {
    const timespec times[2] = {like->st_atim, like->st_mtim};
    if (::futimens(out->fd(), times) != 0) out->Fail(errno);
  }
  return out->Commit(if_exists);
}

}  // namespace

namespace internal {

int WriteAll(int fd, std::string_view bytes) {
  int planned = writes_until_failure.load();
  while (planned > 0) {
    if (writes_until_failure.compare_exchange_weak(planned, planned - 1)) {
      if (planned == 1) return ENOSPC;
      break;
    }
  }
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

void EnsureDefaultDriveRoot(std::string_view system_path) {
  if (system_path.size() < 2 || !IsDriveLetterOp(system_path[0]) || system_path[1] != ':') return;
  if (!IsDefaultDriveRoot(system_path[0])) return;
  const fs::path root = DriveRoot(system_path[0]);
  struct stat st;
  if (::stat(root.c_str(), &st) == 0) return;
  std::error_code ignored;  // a failure shows in the operation that follows
  fs::create_directories(root, ignored);
}

}  // namespace internal

void FailNthWriteForTest(int n) { writes_until_failure.store(n > 0 ? n : 0); }

bool FileExists(std::string_view path) {
  struct stat st;
  return ::stat(HostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirExists(std::string_view path) {
  if (IsBareDrive(path) && IsDefaultDriveRoot(path[0])) return true;
  struct stat st;
  return ::stat(HostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OsResult<int64_t> FileSize(std::string_view path) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    return OsStatus::FromErrno(errno, FileOpWhat("size of", path), host.c_str());
  }
  if (S_ISDIR(st.st_mode)) return OsStatus::FromErrno(EISDIR, FileOpWhat("size of", path));
  return static_cast<int64_t>(st.st_size);
}

OsStatus FileDelete(std::string_view path) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  if (::unlink(host.c_str()) != 0) {
    return OsStatus::FromErrno(errno, FileOpWhat("delete", path), host.c_str());
  }
  return OsStatus::Ok();
}

OsStatus FileRename(std::string_view from, std::string_view to, IfExists if_exists) {
  const std::string what = FileOpWhat("rename", from) + " to " + std::string(to);
  const fs::path source = HostPath(from);
  if (source.empty()) return InvalidName(from);
  struct stat source_st;
  if (::lstat(source.c_str(), &source_st) != 0) {
    return OsStatus::FromErrno(errno, what, source.c_str());
  }
  fs::path target = HostPath(to);
  if (target.empty()) return InvalidName(to);
  struct stat target_st;
  if (::lstat(target.c_str(), &target_st) == 0 && target_st.st_dev == source_st.st_dev &&
      target_st.st_ino == source_st.st_ino) {
    // The new name found the file itself: a change of case only. Take the name
    // as written; on a case-sensitive disk it does not exist yet.
    std::string_view last = to;
    while (!last.empty() && (last.back() == '\\' || last.back() == '/')) last.remove_suffix(1);
    const size_t cut = last.find_last_of("\\/:");
    if (cut != std::string_view::npos) last.remove_prefix(cut + 1);
    target = target.parent_path() / text::Cp1252ToUtf8(last);
    if (target == source) return OsStatus::Ok();
    if (::rename(source.c_str(), target.c_str()) != 0) {
      return OsStatus::FromErrno(errno, what, target.c_str());
    }
    return OsStatus::Ok();
  }
  internal::EnsureDefaultDriveRoot(to);
  int err = 0;
  if (if_exists == IfExists::kReplace) {
    if (::rename(source.c_str(), target.c_str()) != 0) err = errno;
  } else {
    err = internal::RenameNoReplace(source, target);
  }
  if (err != 0) return OsStatus::FromErrno(err, what, target.c_str());
  return OsStatus::Ok();
}

OsStatus MakeDir(std::string_view path) {
  internal::EnsureDefaultDriveRoot(path);
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  if (::mkdir(host.c_str(), 0777) != 0) {
    const int err = errno;
    if (err == ENOENT) {
      return OsStatus::Error(kPathNotFound, FileOpWhat("make folder", path) + ": parent missing");
    }
    return OsStatus::FromErrno(err, FileOpWhat("make folder", path));
  }
  return OsStatus::Ok();
}

OsStatus MakeDirs(std::string_view path) {
  internal::EnsureDefaultDriveRoot(path);
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  fs::path level;
  for (const fs::path& part : host) {
    level /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    struct stat st;
    if (::stat(level.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      return OsStatus::Error(kPathNotFound,
                             FileOpWhat("make folders", path) + ": a file is in the way");
    }
    if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      return OsStatus::FromErrno(errno, FileOpWhat("make folders", path));
    }
  }
  return OsStatus::Ok();
}

OsStatus RemoveDir(std::string_view path) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  if (::rmdir(host.c_str()) != 0) {
    const int err = errno == EEXIST ? ENOTEMPTY : errno;
    return OsStatus::FromErrno(err, FileOpWhat("remove folder", path), host.c_str());
  }
  return OsStatus::Ok();
}

namespace {

OsStatus CopyWithMode(std::string_view from, std::string_view to, IfExists if_exists,
                      mode_t clear_bits) {
  const std::string what = FileOpWhat("copy", from) + " to " + std::string(to);
  const fs::path source = HostPath(from);
  if (source.empty()) return InvalidName(from);
  FdGuard in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return OsStatus::FromErrno(errno, what, source.c_str());
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return OsStatus::FromErrno(errno, what);
  if (S_ISDIR(st.st_mode)) return OsStatus::FromErrno(EISDIR, what);

  internal::EnsureDefaultDriveRoot(to);
  const fs::path target = HostPath(to);
  if (target.empty()) return InvalidName(to);
  struct stat target_st;
  if (if_exists == IfExists::kFail && ::lstat(target.c_str(), &target_st) == 0) {
    return OsStatus::FromErrno(EEXIST, what);
  }
  st.st_mode &= ~clear_bits;
  return ReplaceViaTemp(what, target, in.get(), {}, &st, if_exists);
}

}  // namespace

OsStatus FileCopy(std::string_view from, std::string_view to, IfExists if_exists) {
  return CopyWithMode(from, to, if_exists, 0);
}

OsStatus FileCopyAsData(std::string_view from, std::string_view to) {
  return CopyWithMode(from, to, IfExists::kFail, S_IXUSR | S_IXGRP | S_IXOTH | S_ISUID | S_ISGID);
}

OsResult<uint64_t> FreeSpace(std::string_view drive_or_path) {
  fs::path host;
  bool default_root = false;
  if (drive_or_path.size() == 1 && IsDriveLetterOp(drive_or_path[0])) {
    host = DriveRoot(drive_or_path[0]);
    default_root = IsDefaultDriveRoot(drive_or_path[0]);
  } else {
    host = HostPath(drive_or_path);
    if (host.empty()) return InvalidName(drive_or_path);
    default_root = drive_or_path.size() >= 2 && IsDriveLetterOp(drive_or_path[0]) &&
                   drive_or_path[1] == ':' && IsDefaultDriveRoot(drive_or_path[0]);
  }
  struct statvfs vfs;
  // A default drive folder not made yet: its space is that of where it will be.
  while (::statvfs(host.c_str(), &vfs) != 0) {
    if (errno != ENOENT || !default_root || !host.has_relative_path()) {
      const int err = errno == ENOENT ? ENOTDIR : errno;  // a missing drive: a path
      return OsStatus::FromErrno(err, FileOpWhat("free space of", drive_or_path));
    }
    host = host.parent_path();
  }
  return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

OsResult<LocalTime> FileTime(std::string_view path) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    return OsStatus::FromErrno(errno, FileOpWhat("time of", path), host.c_str());
  }
  LocalTime t = FromUnixTime(st.st_mtim.tv_sec);
  t.hundredth = static_cast<int>(st.st_mtim.tv_nsec / 10000000);
  return t;
}

OsStatus MakeRunnable(std::string_view path) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    return OsStatus::FromErrno(errno, FileOpWhat("chmod", path), host.c_str());
  }
  const mode_t mode = (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2);
  if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0) {
    return OsStatus::FromErrno(errno, FileOpWhat("chmod", path), host.c_str());
  }
  return OsStatus::Ok();
}

OsStatus SetFileTime(std::string_view path, const LocalTime& modified) {
  const std::time_t seconds = ToUnixTime(modified);
  if (seconds == -1) return OsStatus::Error(kInvalidParameter, FileOpWhat("set time of", path));
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = seconds;
  times[1].tv_nsec = static_cast<long>(modified.hundredth) * 10000000L;
  if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) {
    return OsStatus::FromErrno(errno, FileOpWhat("set time of", path), host.c_str());
  }
  return OsStatus::Ok();
}

namespace {

// Appends what is left of `fd` to `content`, refusing more than `max_bytes`
// in all (a file may grow after its size was looked at).
OsStatus ReadToEnd(int fd, std::string_view path, std::string& content, size_t max_bytes) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsStatus::FromErrno(errno, FileOpWhat("read", path));
    if (n == 0) return OsStatus::Ok();
    content.append(buf, static_cast<size_t>(n));
    if (content.size() > max_bytes) {
      return OsStatus::Error(kAccessDenied, FileOpWhat("read", path) + ": larger than " +
                                                std::to_string(max_bytes) + " bytes");
    }
  }
}

}  // namespace

OsResult<std::string> ReadWholeFile(std::string_view path) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  FdGuard in(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return OsStatus::FromErrno(errno, FileOpWhat("read", path), host.c_str());
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return OsStatus::FromErrno(errno, FileOpWhat("read", path));
  if (S_ISDIR(st.st_mode)) return OsStatus::FromErrno(EISDIR, FileOpWhat("read", path));
  std::string content;
  content.reserve(static_cast<size_t>(st.st_size));
  OsStatus read = ReadToEnd(in.get(), path, content, SIZE_MAX);
  if (!read.ok()) return read;
  return content;
}

EntryKind EntryAt(std::string_view path) {
  const fs::path host = HostPath(path);
  struct stat st;
  if (host.empty() || ::lstat(host.c_str(), &st) != 0) return EntryKind::kNone;
  return S_ISREG(st.st_mode) && st.st_nlink == 1 ? EntryKind::kPlainFile : EntryKind::kOther;
}

OsResult<std::string> ReadPlainFile(std::string_view path, size_t max_bytes) {
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  FdGuard in(::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0 && errno == ELOOP) {
    return OsStatus::Error(kAccessDenied, FileOpWhat("read", path) + ": a link, not followed");
  }
  if (in.get() < 0) return OsStatus::FromErrno(errno, FileOpWhat("read", path), host.c_str());
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return OsStatus::FromErrno(errno, FileOpWhat("read", path));
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    return OsStatus::Error(kAccessDenied,
                           FileOpWhat("read", path) + ": not a plain file of one name");
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    return OsStatus::Error(kAccessDenied, FileOpWhat("read", path) + ": larger than " +
                                              std::to_string(max_bytes) + " bytes");
  }
  std::string content;
  OsStatus read = ReadToEnd(in.get(), path, content, max_bytes);
  if (!read.ok()) return read;
  return content;
}

OsStatus WriteFileAtomic(std::string_view path, std::string_view bytes) {
  internal::EnsureDefaultDriveRoot(path);
  const fs::path target = HostPath(path);
  if (target.empty()) return InvalidName(path);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return OsStatus::FromErrno(EISDIR, FileOpWhat("write", path));
  return ReplaceViaTemp(FileOpWhat("write", path), target, -1, bytes, exists ? &st : nullptr,
                        IfExists::kReplace);
}

OsStatus AppendToFile(std::string_view path, std::string_view bytes) {
  internal::EnsureDefaultDriveRoot(path);
  const fs::path host = HostPath(path);
  if (host.empty()) return InvalidName(path);
  // Never through a link planted at the name, nor into a FIFO, a device or
  // a second name of another file.
  FdGuard out(::open(host.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (out.get() < 0 && errno == ELOOP) {
    return OsStatus::Error(kAccessDenied, FileOpWhat("append to", path) + ": a link, not followed");
  }
  struct stat st;
  if ((out.get() < 0 && errno == ENXIO) ||  // a FIFO no one reads
      (out.get() >= 0 &&
       (::fstat(out.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1))) {
    return OsStatus::Error(kAccessDenied,
                           FileOpWhat("append to", path) + ": not a plain file of one name");
  }
  if (out.get() < 0) return OsStatus::FromErrno(errno, FileOpWhat("append to", path), host.c_str());
  int err = internal::WriteAll(out.get(), bytes);
  if (err == 0) err = out.Close();
  if (err != 0) return OsStatus::FromErrno(err, FileOpWhat("append to", path));
  return OsStatus::Ok();
}

}  // namespace plat::os
