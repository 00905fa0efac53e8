#include "platform/os/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>

#include "platform/os/io_util.h"

namespace plat::os {

namespace fs = std::filesystem;

namespace {

// What a new file gets (less the umask), and the most it takes over from the
// file it replaces: never an execute or set-id bit from what stood there.
constexpr mode_t kNewFileMode = 0666;

std::string RandomHex() {
  unsigned char bytes[8] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// The temporary files of live AtomicFiles, for an end that skips their
// destructors.
std::mutex g_pending_mutex;
std::set<std::string> g_pending;  // guarded by g_pending_mutex

void Track(const fs::path& temp) {
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  g_pending.insert(temp.string());
}

void Untrack(const fs::path& temp) {
  if (temp.empty()) return;
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  g_pending.erase(temp.string());
}

void SyncFolder(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);  // best effort: the data itself is already synced
    ::close(fd);
  }
}

}  // namespace

fs::path TempNameBeside(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + "." + RandomHex() + ".tmp");
}

namespace internal {

int CreateTempBeside(const fs::path& target, fs::path& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempNameBeside(target);
    // O_EXCL refuses any existing name, a link included; O_NOFOLLOW says so
    // once more for the reader of this line.
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: link() refuses an existing target too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace internal

OsResult<AtomicFile> AtomicFile::Create(const fs::path& target, std::string_view what,
                                        TempLock lock) {
  std::string full(what);
  if (full.empty()) full = "write " + target.string();
  // "*" is a mask's, never a name's (the system's own file systems refuse
  // it): a file so named would match every mask it is listed by.
  if (target.empty() || !target.has_filename() ||
      target.filename().string().find('*') != std::string::npos) {
    return OsStatus::Error(kInvalidName, full + ": invalid name");
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temp;
    const int fd = internal::CreateTempBeside(target, temp);
    if (fd < 0) return OsStatus::FromErrno(errno, full, target.c_str());
    if (lock == TempLock::kNone) return AtomicFile(target, std::move(temp), fd, std::move(full));
    // Between the create and the lock a remover may have taken the new file
    // for a leftover: then the lock is refused or the name is gone, and
    // another name is tried; the remover removes this one.
    struct stat by_fd;
    struct stat by_name;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &by_fd) == 0 &&
        ::lstat(temp.c_str(), &by_name) == 0 && by_fd.st_dev == by_name.st_dev &&
        by_fd.st_ino == by_name.st_ino) {
      const int hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (hold < 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        ::close(fd);
        return OsStatus::FromErrno(err, full, target.c_str());
      }
      AtomicFile file(target, std::move(temp), fd, std::move(full));
      file.hold_fd_ = hold;
      return file;
    }
    ::close(fd);
  }
  return OsStatus::FromErrno(EEXIST, full, target.c_str());
}

AtomicFile::AtomicFile(fs::path target, fs::path temp, int fd, std::string what)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), what_(std::move(what)) {
  Track(temp_);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      hold_fd_(std::exchange(other.hold_fd_, -1)),
      what_(std::move(other.what_)),
      status_(std::move(other.status_)),
      mode_set_(other.mode_set_),
      mode_(other.mode_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (hold_fd_ >= 0) ::close(hold_fd_);
    Untrack(temp_);
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
    fd_ = std::exchange(other.fd_, -1);
    hold_fd_ = std::exchange(other.hold_fd_, -1);
    what_ = std::move(other.what_);
    status_ = std::move(other.status_);
    mode_set_ = other.mode_set_;
    mode_ = other.mode_;
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  // Removed before its lock goes: nobody else may remove it under this name.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (hold_fd_ >= 0) ::close(hold_fd_);
  Untrack(temp_);
}

OsStatus AtomicFile::Error(int err) const { return OsStatus::FromErrno(err, what_); }

OsStatus AtomicFile::Append(std::string_view bytes) {
  if (!status_.ok()) return status_;
  if (fd_ < 0) return status_ = Error(EBADF);
  const int err = internal::WriteAll(fd_, bytes);
  if (err != 0) status_ = Error(err);
  return status_;
}

void AtomicFile::Fail(int err) {
  if (status_.ok()) status_ = Error(err != 0 ? err : EIO);
}

void AtomicFile::Fail(std::string reason) {
  if (status_.ok()) status_ = OsStatus::Error(CodeFromErrno(EIO), what_ + ": " + reason);
}

void AtomicFile::SetMode(mode_t mode) {
  mode_ = mode & 07777;
  if (fd_ >= 0 && ::fchmod(fd_, mode_) != 0) Fail(errno);
  mode_set_ = true;
}

void AtomicFile::KeepGroup(gid_t group) {
  struct stat own;
  if (fd_ < 0 || ::fstat(fd_, &own) != 0 || own.st_gid == group) return;
  // Not a member of that group: the file gets this user's, as any new file.
  if (::fchown(fd_, static_cast<uid_t>(-1), group) != 0) return;
  // A change of group drops the set-user and set-group bits.
  if (mode_set_ && (mode_ & (S_ISUID | S_ISGID)) != 0 && ::fchmod(fd_, mode_) != 0) Fail(errno);
}

OsStatus AtomicFile::Commit(IfExists if_exists) {
  if (status_.ok() && fd_ < 0) status_ = Error(EBADF);
  // Mode and group come only from a plain file of our own at the name, never
  // through a link: a file another user planted in a shared folder must not
  // hand ours its group or a mode wider than a new file gets.
  struct stat st;
  if (status_.ok() && ::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_uid == ::geteuid()) {
    if (!mode_set_) SetMode(st.st_mode & kNewFileMode);
    KeepGroup(st.st_gid);
  }
  if (status_.ok() && ::fsync(fd_) != 0) Fail(errno);
  if (fd_ >= 0) {
    // close() can be the first to report a failed write (NFS, quotas).
    if (::close(fd_) != 0) Fail(errno);
    fd_ = -1;
  }
  if (status_.ok()) {
    int err = 0;
    if (if_exists == IfExists::kReplace) {
      if (::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    } else {
      err = internal::RenameNoReplace(temp_, target_);
    }
    if (err != 0) {
      status_ = OsStatus::FromErrno(err, what_, target_.c_str());
    } else {
      Untrack(temp_);
      temp_.clear();
      SyncFolder(target_);
    }
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    Untrack(temp_);
    temp_.clear();
  }
  // The lock goes once the temporary name is gone, renamed or removed.
  if (hold_fd_ >= 0) {
    ::close(hold_fd_);
    hold_fd_ = -1;
  }
  return status_;
}

void RemoveUncommittedTempFiles() {
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  for (const std::string& temp : g_pending) ::unlink(temp.c_str());
  g_pending.clear();
}

int RemoveStaleTempFiles(const fs::path& target, std::chrono::seconds min_age) {
  const std::string prefix = "." + target.filename().string() + ".";
  constexpr size_t kRandomDigits = 16;
  const std::string_view suffix = ".tmp";
  std::error_code ec;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  int removed = 0;
  const time_t now = ::time(nullptr);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kRandomDigits + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        name.find_first_not_of("0123456789abcdef", prefix.size()) !=
            name.size() - suffix.size()) {
      continue;
    }
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                       (min_age.count() == 0 || st.st_mtime + min_age.count() < now) &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the file that was locked: a writer renames its file away while
    // it holds the lock.
    struct stat named;
    if (stale && ::lstat(it->path().c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino && ::unlink(it->path().c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

int CreateNewHostFile(const fs::path& path, mode_t mode) {
  if (path.filename().string().find('*') != std::string::npos) {
    errno = EINVAL;  // a mask, never a name
    return -1;
  }
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

OsStatus WriteHostFileAtomic(const fs::path& target, std::string_view bytes) {
  OsResult<AtomicFile> out = AtomicFile::Create(target);
  if (!out.ok()) return out.status();
  (void)out->Append(bytes);  // kept; Commit reports it
  return out->Commit();
}

}  // namespace plat::os
