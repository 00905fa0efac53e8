#pragma once
// One open file of a table (DBF, DBT, FPT, NTX, CDX): positioned reads and
// writes, share-mode locks (flock) and byte-range locks (open-file-description
// locks, F_OFD_*), which conflict between work areas of one process, threads
// and other processes alike, and which a work area keeps as its own: closing
// another descriptor of the same file drops none of them.
// Writes go through one seam that tests can make fail (FailNthWrite).
// A TableFile belongs to one table context, so to one thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/status.h"

namespace plat::table {

enum class ShareMode { kReadOnly, kShared, kExclusive };

class TableFile {
 public:
  TableFile() = default;
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  TableFile(TableFile&& other) noexcept;
  TableFile& operator=(TableFile&& other) noexcept;

  // Opens an existing file and takes its share lock without waiting:
  // kShared and kReadOnly take a shared flock, kExclusive an exclusive one.
  // A refused share lock is Status::Locked.
  static Result<TableFile> Open(const std::filesystem::path& path, ShareMode mode);
  // Creates (or truncates) a file, opened exclusively.
  static Result<TableFile> Create(const std::filesystem::path& path);

  bool is_open() const { return fd_ >= 0; }
  bool read_only() const { return read_only_; }
  const std::filesystem::path& path() const { return path_; }

  Result<uint64_t> Size() const;
  // Whether the file lies on a network file system, whose client may serve
  // reads made without a lock from a stale cache. True when unknown.
  bool OnNetworkFileSystem() const;
  // Reads exactly `size` bytes at `offset`; fewer (end of file) is Corruption.
  Status ReadAt(uint64_t offset, void* buffer, size_t size) const;
  // Reads up to `size` bytes; returns how many.
  Result<size_t> ReadSomeAt(uint64_t offset, void* buffer, size_t size) const;
  Status WriteAt(uint64_t offset, const void* data, size_t size);
  Status WriteAt(uint64_t offset, std::string_view bytes) {
    return WriteAt(offset, bytes.data(), bytes.size());
  }
  Status Truncate(uint64_t size);
  // Maps the first `size` bytes for reading and answers their address, valid
  // until the next MapForRead, Unmap, Truncate or Close. Meant for files
  // opened kExclusive: writes through WriteAt show in the map (one page
  // cache), and no other writer can shrink the file under it.
  Result<const char*> MapForRead(uint64_t size);
  void Unmap();
  Status Sync();
  void Close();

  // Byte-range locks. Try* do not wait and answer false when another holder
  // has the range; the others wait. A range is [offset, offset + length).
  Result<bool> TryLockWrite(uint64_t offset, uint64_t length);
  Status LockWrite(uint64_t offset, uint64_t length);
  Status LockRead(uint64_t offset, uint64_t length);
  Status Unlock(uint64_t offset, uint64_t length);
  // Whether another holder (another description, another program) has any
  // lock in the range; takes none. Works on files opened read-only too.
  Result<bool> LockedByOther(uint64_t offset, uint64_t length) const;

  // Test seam: the nth write from now (1 = the next) and every later one
  // fails with an I/O error, in every TableFile of the process. 0 switches
  // the failure off.
  static void FailNthWrite(int n);

 private:
  int fd_ = -1;
  bool read_only_ = false;
  void* map_ = nullptr;
  uint64_t map_size_ = 0;
  std::filesystem::path path_;
};

}  // namespace plat::table
