#pragma once
// One open file of a table (DBF, DBT, FPT, NTX, CDX): positioned reads and
// writes, share-mode locks (flock) and byte-range locks (open-file-description
// locks, F_OFD_*), which conflict between work areas of one process, threads
// and other processes alike, and which a work area keeps as its own: closing
// another descriptor of the same file drops none of them.
// Writes and byte-range lock calls go through seams that tests can make fail
// (FailNthWrite, FailLockCall).
// Files opened kShared or kReadOnly on a local file system are, once ShareMap()
// was called, read and written through a shared map where the bytes lie within
// the file as last seen, so that a record read or a look at an index header
// costs no system call: the map shows the same page cache as other processes'
// pread and pwrite. The map spans more than the file, so it stays valid while
// the file grows; bytes past the size last seen go through pread/pwrite, which
// also learn the new size. Should the file shrink under the map after all (a
// program that ignores the share locks), the access faults; the fault is caught
// and the file falls back to pread/pwrite for good. Network file systems are
// never mapped: their client caches would not be coherent.
// A page is used through the map only once it was asked for a few times: a
// first touch of a mapped page faults, which on some virtual machines costs
// as much as dozens of preads, so pages read once or twice (a record picked
// at random) are cheaper through the file, and pages asked for again and
// again (headers, change marks, the pages of a scan) cheaper through the map.
// A 2 MB region asked for a few times has its page tables filled in one call
// (MADV_POPULATE_READ), and a small file the whole of it when first shared:
// their pages then come from the map from the first touch on, without a
// fault of their own. A region cut off meanwhile fails that call and stays
// counted page by page.
// Reads of more than a page go through the file too. Writes within the file
// go through the map at once: a write fault costs about what one pwrite
// does, and every later write of that page costs nothing, while each pwrite
// into a page cache of large folios walks the whole folio.
// The map is no place for several threads: a file read by helper threads
// (memo files during index builds) stays without it.
// A TableFile belongs to one table context, so to one thread.

#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"

namespace plat::table {

// A waiting byte-range lock gives up after this long: the bytes are held
// for the moment of a write, so a holder past a minute has stopped.
inline constexpr int64_t kDefaultLockWaitMs = 60'000;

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
  // A refused share lock is Status::Locked. The file returned is locked and
  // still the one at the name: one a creator replaced while we opened it is
  // let go and the new one opened.
  static Result<TableFile> Open(const std::filesystem::path& path, ShareMode mode);
  // Creates a new, empty file, opened exclusively. The file is always a new
  // one (O_EXCL|O_NOFOLLOW), so nothing planted at the name is written
  // through: a plain file there that no one has open is removed first and,
  // when it has our owner, its group and its permission bits (at most
  // rw-rw-r--) go to the new one; one in use is Status::Locked; a link or
  // anything but a plain file is refused and left as it is. Of several
  // processes creating one name at once exactly one gets the file: the
  // returned file is locked and still the one at the name.
  static Result<TableFile> Create(const std::filesystem::path& path);
  // A new, empty file that is to take the place of `target` once it is whole
  // (PutInPlace): one of this run's own beside it (".<name>.<random>.tmp"),
  // opened exclusively and locked; path() names the target. Until then the
  // plain file at `target`, if any, is held under an exclusive flock and
  // keeps every byte: one another work area or program holds open is
  // Status::Locked, a link or anything but a plain file is refused, as
  // Create refuses them. Closed before PutInPlace, the new file is removed
  // and the target stays as it was. Leftovers of killed runs, which nobody
  // holds locked and which are older than a few minutes, are removed first.
  // `held`, when given, is the caller's own file at `target`, opened
  // kExclusive: its lock stands for the target's (a second open would meet
  // it), and the caller keeps it until PutInPlace.
  static Result<TableFile> CreateReplacement(const std::filesystem::path& target,
                                             const TableFile* held = nullptr);
  // Renames the file CreateReplacement made over its target (no sync),
  // whose lock goes only then; it is the file at the target's name from now
  // on, still opened exclusively. A failure leaves the target as it was.
  Status PutInPlace();

  bool is_open() const { return fd_ >= 0; }
  bool read_only() const { return read_only_; }
  const std::filesystem::path& path() const { return path_; }

  Result<uint64_t> Size() const;
  // Whether the file lies on a network file system, whose client may serve
  // reads made without a lock from a stale cache. True when unknown.
  bool OnNetworkFileSystem() const;
  // Serves reads and writes from a shared map from now on (see above); does
  // nothing for files opened kExclusive or on a network file system.
  void ShareMap();
  // Whether reads come from the shared map, so that reading much costs little.
  bool map_shared() const { return view_wanted_; }
  // Bytes known to lie within the file without asking it (the map's view
  // of the file's size); 0 when the file is not mapped.
  uint64_t known_size() const { return view_wanted_ ? view_valid_ : 0; }
  // Reads exactly `size` bytes at `offset`; fewer (end of file) is Corruption.
  Status ReadAt(uint64_t offset, void* buffer, size_t size) const;
  // Reads up to `size` bytes; returns how many.
  Result<size_t> ReadSomeAt(uint64_t offset, void* buffer, size_t size) const;
  // Reads up to the bytes of `parts` from `offset`, one part after another,
  // as one read: each page straight into where it is kept, without a copy
  // from one buffer. From the file, never from the shared map; returns how
  // many bytes were read (fewer at the end of the file). `parts` is used up.
  Result<size_t> ReadScattered(uint64_t offset, std::vector<iovec>& parts) const;
  Status WriteAt(uint64_t offset, const void* data, size_t size);
  Status WriteAt(uint64_t offset, std::string_view bytes) {
    return WriteAt(offset, bytes.data(), bytes.size());
  }
  // The bytes of `parts`, one after another from `offset`, as one write:
  // pages written from where they lie, without a copy into one buffer.
  // `parts` is used up.
  Status WriteGathered(uint64_t offset, std::vector<iovec>& parts);
  // Readies the map's pages of [offset, offset + size) for writing, so that
  // a WriteAt into them soon after takes no write fault: a writer that
  // means to change several places at once calls it for each first. A range
  // past the end of the file is filled with zeros first (the caller is
  // about to write it, and no reader follows a pointer to it yet). A hint:
  // does nothing for a file the map does not serve.
  // REQUIRES: the caller holds the lock under which it writes the range.
  void PrepareWrite(uint64_t offset, size_t size);
  Status Truncate(uint64_t size);
  // Maps the first `size` bytes for reading and answers their address, valid
  // until the next MapForRead, Unmap, Truncate or Close. Meant for files
  // opened kExclusive: writes through WriteAt show in the map (one page
  // cache), and no other writer can shrink the file under it.
  Result<const char*> MapForRead(uint64_t size);
  void Unmap();
  Status Sync();
  // Asks the system to begin writing [offset, offset + size) to disk without
  // waiting for it, so that a later Sync finds less to do; a hint only: it
  // orders nothing and promises nothing.
  void StartWriteBack(uint64_t offset, uint64_t size);
  void Close();

  // Byte-range locks. Try* do not wait and answer false when another holder
  // has the range; the others wait, at most the process's lock-wait bound,
  // and answer kLocked past it. A range is [offset, offset + length).
  Result<bool> TryLockWrite(uint64_t offset, uint64_t length);
  Status LockWrite(uint64_t offset, uint64_t length);
  Status LockRead(uint64_t offset, uint64_t length);
  Status Unlock(uint64_t offset, uint64_t length);
  // Whether another holder (another description, another program) has any
  // lock in the range; takes none. Works on files opened read-only too.
  Result<bool> LockedByOther(uint64_t offset, uint64_t length) const;

  // System calls made by the TableFiles of the process so far (reads,
  // writes, locks, sizes, maps, opens), for the benchmarks' figures.
  static uint64_t SystemCalls();
  // How long a waiting lock waits for another holder at most, for every
  // TableFile of the process (default kDefaultLockWaitMs).
  static void SetLockWaitBound(std::chrono::milliseconds bound);
  // Flushes to disk (Sync) made by the TableFiles of the process so far.
  static uint64_t Syncs();

  // Test seam: the nth write from now (1 = the next) and every later one
  // fails with an I/O error, in every TableFile of the process. 0 switches
  // the failure off.
  static void FailNthWrite(int n);
  // The same for the nth write alone: the writes after it succeed again.
  static void FailNthWriteOnce(int n);
  // Test seam: the next byte-range lock call of `call` at `offset` in a file
  // named `file_name` (in any folder) fails with an I/O error, once, in any
  // thread. An empty name switches it off.
  enum class LockCall { kLock, kTryLock, kUnlock };
  static void FailLockCall(LockCall call, const std::string& file_name, uint64_t offset);

 private:
  int fd_ = -1;
  bool read_only_ = false;
  void* map_ = nullptr;
  uint64_t map_size_ = 0;
  std::filesystem::path path_;
  // CreateReplacement until PutInPlace: the file's own name, and the
  // target's exclusive flock.
  std::filesystem::path temp_;
  int target_fd_ = -1;

  // The shared map (see above). Mutable: reads learn the file's size.
  bool MapCovers(uint64_t end) const;
  bool Hot(uint64_t offset, size_t size) const;
  Result<size_t> ReadFromFile(uint64_t offset, void* buffer, size_t size) const;
  void DropView() const;
  bool shared_ = false;               // opened kShared or kReadOnly
  mutable bool view_wanted_ = false;  // ShareMap() on a local file system
  mutable char* view_ = nullptr;
  mutable uint64_t view_span_ = 0;          // length of the map, beyond the file's end
  mutable uint64_t view_valid_ = 0;         // bytes known to lie within the file
  mutable std::vector<uint8_t> page_uses_;  // accesses by 4 kB page, up to the threshold
  static constexpr uint16_t kRegionPopulated = 0xFFFF;
  mutable std::vector<uint16_t> region_uses_;  // accesses by 2 MB region, or kRegionPopulated
};

}  // namespace plat::table
