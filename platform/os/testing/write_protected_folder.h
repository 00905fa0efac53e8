#pragma once
// Test support: a folder nobody can delete from or write into while the
// object lives, whoever runs the test. Root ignores the permission bits, so
// for root the folder gets the immutable attribute instead (this needs a
// file system that has it and the right to set it: ok() says whether it
// worked). The folder is given back on destruction, however the test ends,
// so that its sandbox can go.
// Header-only; used by test programs, never by the programs.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace plat::os::testing {

// Sets or clears the protection of `path`: the permission bits for a plain
// user, the immutable attribute for root (whom the bits do not stop).
inline bool SetWriteProtected(const std::filesystem::path& path, bool on, bool folder) {
  if (::geteuid() != 0) {
    const mode_t mode = folder ? (on ? 0555 : 0755) : (on ? 0444 : 0644);
    return ::chmod(path.c_str(), mode) == 0;
  }
  const int kind = folder ? O_DIRECTORY : O_NOFOLLOW;
  const int fd = ::open(path.c_str(), O_RDONLY | kind | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// Protects a folder (`kFolder`) or one file while the object lives.
template <bool kFolder>
class WriteProtected {
 public:
  explicit WriteProtected(std::filesystem::path path) : path_(std::move(path)) {
    ok_ = SetWriteProtected(path_, true, kFolder);
  }
  ~WriteProtected() {
    if (ok_) (void)SetWriteProtected(path_, false, kFolder);
  }
  WriteProtected(const WriteProtected&) = delete;
  WriteProtected& operator=(const WriteProtected&) = delete;

  bool ok() const { return ok_; }

 private:
  std::filesystem::path path_;
  bool ok_ = false;
};

using WriteProtectedFolder = WriteProtected<true>;
// The same for one file: nobody may change, rename or remove it while the
// object lives (read-only for others, immutable for root).
using WriteProtectedFile = WriteProtected<false>;

}  // namespace plat::os::testing
