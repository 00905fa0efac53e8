#pragma once
// The one way this program replaces a file: the new content goes to a
// temporary file in the target's folder, which is synced and then renamed over
// the target. A reader sees the old file or the new one, never half of one; a
// failure anywhere keeps the old file and removes the temporary one.
//
// The temporary file is created with O_EXCL|O_NOFOLLOW under a name with 64
// random bits (".<name>.<random>.tmp", hidden from listings), so a link or a
// file planted in a shared folder is never written through.
//
// Paths here are host paths (see path_map.h); WriteFileAtomic and FileCopy in
// file_ops.h use this class for system paths.
// Thread safety: one AtomicFile per thread; distinct objects are independent.
// RemoveUncommittedTempFiles may be called from any thread.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"

namespace plat::os {

// kHeld: the temporary file is under an exclusive flock() of this object from
// before anyone else can take it for a leftover until it is renamed or
// removed, so RemoveStaleTempFiles needs no age to tell it from one.
enum class TempLock { kNone, kHeld };

class AtomicFile {
 public:
  // Creates the temporary file beside `target`; the target's folder must
  // exist. `what` starts every message; by default "write <target>". A
  // name holding "*" (a mask) is refused as an invalid name.
  static OsResult<AtomicFile> Create(const std::filesystem::path& target,
                                     std::string_view what = {}, TempLock lock = TempLock::kNone);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // without Commit: the temporary file goes, the target stays

  // Writes all of `bytes`. The first failure is kept; later calls do nothing
  // and Commit reports it.
  OsStatus Append(std::string_view bytes);

  // For a library that writes through a descriptor or a name of its own. The
  // caller checks that library's result and hands a failure to Fail.
  int fd() const { return fd_; }
  const std::filesystem::path& temp_path() const { return temp_; }
  const std::filesystem::path& target() const { return target_; }

  // Records a failure of the caller's own writing (with errno, or a message);
  // Commit then refuses and the destructor removes the temporary file.
  void Fail(int err);
  void Fail(std::string reason);
  const OsStatus& status() const { return status_; }

  // Gives the file these permission bits; without a call it gets 0666 less
  // the umask, or the read and write bits of the target it replaces when that
  // is a plain file of this user's. Such a file also hands on its group where this
  // user may give it, so that the other workstations' users, who reach a
  // shared file through its group, keep their access. A link or another
  // user's file at the name hands on nothing.
  void SetMode(mode_t mode);

  // Syncs, closes and renames the temporary file over the target (kFail:
  // never over an existing one, kAlreadyExists). Every failure names the
  // target and leaves it as it was.
  OsStatus Commit(IfExists if_exists = IfExists::kReplace);

 private:
  AtomicFile(std::filesystem::path target, std::filesystem::path temp, int fd, std::string what);
  OsStatus Error(int err) const;
  void KeepGroup(gid_t group);

  std::filesystem::path target_;
  std::filesystem::path temp_;  // empty once committed or moved from
  int fd_ = -1;
  int hold_fd_ = -1;  // kHeld: keeps the lock from the close to the rename
  std::string what_;
  OsStatus status_;
  bool mode_set_ = false;
  mode_t mode_ = 0;  // as given to SetMode
};

// A name beside `target` for a temporary file of this run's own
// (".<name>.<64 random bits>.tmp", the form RemoveStaleTempFiles knows).
std::filesystem::path TempNameBeside(const std::filesystem::path& target);

// A new, empty host file `path`, opened for reading and writing with
// O_CREAT|O_EXCL|O_NOFOLLOW: an existing name, a link (dangling or not)
// included, is refused with EEXIST and never written through. `mode` less
// the umask. Returns the fd, or -1 with errno set (EINVAL for a name that
// holds "*").
int CreateNewHostFile(const std::filesystem::path& path, mode_t mode);

// `bytes` as the whole new content of the host file `target`.
OsStatus WriteHostFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// For an end that skips destructors (a watchdog's std::_Exit): removes the
// temporary file of every AtomicFile not yet committed or destroyed; their
// targets stay as they were.
void RemoveUncommittedTempFiles();

// Removes the temporary files an earlier, killed process of this user left
// beside `target` (".<name>.<random>.tmp"): plain files of this user, older
// than `min_age`, that no process holds a lock on (a writer that takes
// flock() on its temporary file keeps it). Where every writer of such files
// holds them (TempLock::kHeld), `min_age` may be 0. Returns how many went.
int RemoveStaleTempFiles(const std::filesystem::path& target, std::chrono::seconds min_age);

}  // namespace plat::os
