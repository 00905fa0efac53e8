#include "platform/table/table_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace plat::table {
namespace {

std::atomic<int> g_fail_countdown{0};

bool ShouldFailWrite() {
  int n = g_fail_countdown.load();
  while (n > 0) {
    if (n == 1) return true;  // stays at 1: every later write fails as well
    if (g_fail_countdown.compare_exchange_weak(n, n - 1)) return false;
  }
  return false;
}

Status RangeLock(int fd, short type, uint64_t offset, uint64_t length, bool wait, bool* got) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for OFD locks
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) {
      if (got) *got = true;
      return Status::Ok();
    }
    if (errno == EINTR) continue;
    if (!wait && (errno == EAGAIN || errno == EACCES)) {
      if (got) *got = false;
      return Status::Ok();
    }
    return Status::FromErrno(errno, "lock");
  }
}

}  // namespace

TableFile::~TableFile() { Close(); }

TableFile::TableFile(TableFile&& other) noexcept
    : fd_(other.fd_),
      read_only_(other.read_only_),
      map_(other.map_),
      map_size_(other.map_size_),
      path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.map_ = nullptr;
  other.map_size_ = 0;
}

TableFile& TableFile::operator=(TableFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    read_only_ = other.read_only_;
    map_ = other.map_;
    map_size_ = other.map_size_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
    other.map_ = nullptr;
    other.map_size_ = 0;
  }
  return *this;
}

Result<TableFile> TableFile::Open(const std::filesystem::path& path, ShareMode mode) {
  const bool read_only = mode == ShareMode::kReadOnly;
  int fd = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, path.string());
  const int op = (mode == ShareMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (flock(fd, op) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Status::Locked(path.string() + ": in use");
    return Status::FromErrno(err, path.string());
  }
  TableFile f;
  f.fd_ = fd;
  f.read_only_ = read_only;
  f.path_ = path;
  return f;
}

Result<TableFile> TableFile::Create(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
  if (fd < 0) return Status::FromErrno(errno, path.string());
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Status::Locked(path.string() + ": in use");
    return Status::FromErrno(err, path.string());
  }
  if (ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    return Status::FromErrno(err, path.string());
  }
  TableFile f;
  f.fd_ = fd;
  f.path_ = path;
  return f;
}

bool TableFile::OnNetworkFileSystem() const {
  // Magic numbers of statfs(2): NFS, SMB, CIFS, SMB2, FUSE (sshfs and the
  // like), Ceph, 9P, AFS, Coda, NCP.
  static constexpr unsigned long kNetworkTypes[] = {
      0x6969,     0x517B,     0xFF534D42, 0xFE534D42, 0x65735546,
      0x00C36400, 0x01021997, 0x5346414F, 0x73757245, 0x564C};
  struct statfs info {};
  if (fstatfs(fd_, &info) != 0) return true;  // unknown: the careful answer
  for (unsigned long type : kNetworkTypes) {
    if (static_cast<unsigned long>(info.f_type) == type) return true;
  }
  return false;
}

Result<uint64_t> TableFile::Size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return Status::FromErrno(errno, path_.string());
  return static_cast<uint64_t>(st.st_size);
}

Result<size_t> TableFile::ReadSomeAt(uint64_t offset, void* buffer, size_t size) const {
  size_t done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_.string());
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Status TableFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  Result<size_t> n = ReadSomeAt(offset, buffer, size);
  if (!n.ok()) return n.status();
  if (*n != size) return Status::Corruption(path_.string() + ": file ends early");
  return Status::Ok();
}

Status TableFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (read_only_) return Status::AccessDenied(path_.string() + ": opened read-only");
  if (ShouldFailWrite()) return Status::IoError(path_.string() + ": write failed (test)");
  size_t done = 0;
  const char* p = static_cast<const char*>(data);
  while (done < size) {
    ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_.string());
    }
    done += static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status TableFile::Truncate(uint64_t size) {
  Unmap();  // a map past the new end would fault
  if (ShouldFailWrite()) return Status::IoError(path_.string() + ": truncate failed (test)");
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return Status::FromErrno(errno, path_.string());
  }
  return Status::Ok();
}

Status TableFile::Sync() {
  if (fdatasync(fd_) != 0) return Status::FromErrno(errno, path_.string());
  return Status::Ok();
}

Result<const char*> TableFile::MapForRead(uint64_t size) {
  Unmap();
  if (size == 0) return static_cast<const char*>(nullptr);
  void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return Status::FromErrno(errno, path_.string());
  map_ = p;
  map_size_ = size;
  return static_cast<const char*>(p);
}

void TableFile::Unmap() {
  if (map_ != nullptr) munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
}

void TableFile::Close() {
  Unmap();
  if (fd_ >= 0) {
    ::close(fd_);  // drops this description's flock and OFD locks
    fd_ = -1;
  }
}

Result<bool> TableFile::TryLockWrite(uint64_t offset, uint64_t length) {
  bool got = false;
  Status s = RangeLock(fd_, F_WRLCK, offset, length, false, &got);
  if (!s.ok()) return s;
  return got;
}

Status TableFile::LockWrite(uint64_t offset, uint64_t length) {
  return RangeLock(fd_, F_WRLCK, offset, length, true, nullptr);
}

Status TableFile::LockRead(uint64_t offset, uint64_t length) {
  return RangeLock(fd_, F_RDLCK, offset, length, true, nullptr);
}

Status TableFile::Unlock(uint64_t offset, uint64_t length) {
  return RangeLock(fd_, F_UNLCK, offset, length, false, nullptr);
}

Result<bool> TableFile::LockedByOther(uint64_t offset, uint64_t length) const {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return Status::FromErrno(errno, "lock");
  return fl.l_type != F_UNLCK;
}

void TableFile::FailNthWrite(int n) { g_fail_countdown.store(n < 0 ? 0 : n); }

}  // namespace plat::table
