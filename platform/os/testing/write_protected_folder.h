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

class WriteProtectedFolder {
 public:
  explicit WriteProtectedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    ok_ = Protect(true);
  }
  ~WriteProtectedFolder() {
    if (ok_) (void)Protect(false);
  }
  WriteProtectedFolder(const WriteProtectedFolder&) = delete;
  WriteProtectedFolder& operator=(const WriteProtectedFolder&) = delete;

  bool ok() const { return ok_; }

 private:
  bool Protect(bool on) const {
    if (::geteuid() != 0) return ::chmod(folder_.c_str(), on ? 0555 : 0755) == 0;
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::filesystem::path folder_;
  bool ok_ = false;
};

// The same for one file: nobody may change, rename or remove it while the
// object lives (read-only for others, immutable for root).
class WriteProtectedFile {
 public:
  explicit WriteProtectedFile(std::filesystem::path file) : file_(std::move(file)) {
    ok_ = Protect(true);
  }
  ~WriteProtectedFile() {
    if (ok_) (void)Protect(false);
  }
  WriteProtectedFile(const WriteProtectedFile&) = delete;
  WriteProtectedFile& operator=(const WriteProtectedFile&) = delete;

  bool ok() const { return ok_; }

 private:
  bool Protect(bool on) const {
    if (::geteuid() != 0) return ::chmod(file_.c_str(), on ? 0444 : 0644) == 0;
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::filesystem::path file_;
  bool ok_ = false;
};

}  // namespace plat::os::testing
