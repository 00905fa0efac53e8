#include "util/batch/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"

namespace juv {
namespace {

using plat::os::OsResult;
using plat::os::OsStatus;

std::string What(std::string_view verb, std::string_view path) {
  return std::string(verb) + " " + std::string(path);
}

// Makes the missing folders of `folder`, each for its owner alone.
int MakeFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return 0;
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (const int err = MakeFolders(folder.parent_path()); err != 0) return err;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace

OsResult<ReportFile> ReportFile::Create(std::string_view path) {
  const std::filesystem::path host = plat::os::HostPath(path);
  if (host.empty()) {
    return OsStatus::Error(plat::os::kInvalidName, What("create", path) + ": invalid name");
  }
  if (const int planned = PlannedFailure(FileOp::kCreate, path); planned != 0) {
    return OsStatus::Error(planned, What("create", path) + ": planned failure");
  }
  if (IsSymbolicLink(path)) {
    return OsStatus::Error(plat::os::kAccessDenied, What("create", path) + ": symbolic link");
  }
  if (const int err = MakeFolders(host.parent_path()); err != 0) {
    return OsStatus::FromErrno(err, What("create", path), host.c_str());
  }
  // O_EXCL with O_NOFOLLOW: a link or file slipped in since the check is
  // refused instead of written through.
  const int fd =
      ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP || err == EEXIST) {
      return OsStatus::Error(plat::os::kAccessDenied, What("create", path) + ": name taken");
    }
    return OsStatus::FromErrno(err, What("create", path), host.c_str());
  }
  // The umask may have taken rights away, never added them; fix the mode
  // anyway so that a umask of 0 cannot matter.
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);
  return ReportFile(fd, std::string(path));
}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      status_(std::move(other.status_)) {}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    status_ = std::move(other.status_);
  }
  return *this;
}

ReportFile::~ReportFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReportFile::Write(std::string_view bytes) {
  if (fd_ < 0) {
    if (status_.ok()) status_ = OsStatus::FromErrno(EBADF, What("write", path_));
    return;
  }
  if (!status_.ok()) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status_ = OsStatus::FromErrno(n < 0 ? errno : ENOSPC, What("write", path_));
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

const OsStatus& ReportFile::Close() {
  if (fd_ >= 0) {
    const int fd = std::exchange(fd_, -1);
    struct stat st {};
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    if (::close(fd) != 0 && status_.ok())
      status_ = OsStatus::FromErrno(errno, What("close", path_));
    if (!status_.ok() && empty) {
      // Nothing of it reached the disk: no file is better than an empty one.
      (void)::unlink(plat::os::HostPath(path_).c_str());
    }
  }
  return status_;
}

std::string WriteFailureReason(int code) { return FileErrorReason(code); }

void ReportFailedWrite(std::string_view path, const plat::os::OsStatus& status,
                       std::string_view last_line) {
  std::vector<std::string> lines = {"Fehler beim Schreiben der Datei:", std::string(path),
                                    "Fehler: " + std::to_string(ShownErrorCode(status.code())),
                                    WriteFailureReason(status.code())};
  // Close removes a report of which nothing reached the disk: there is no
  // incomplete report to look at.
  if (!plat::os::FileExists(path)) {
    lines.emplace_back(kReportRemovedLine);
  } else if (!last_line.empty()) {
    lines.emplace_back(last_line);
  }
  // The box is gone with the program; the log stays for the service.
  JUV_SYSLOG(lines, kErrorLogFile);
  MELDUNG({.lines = std::move(lines), .picture = kPictureError, .logged = true});
}

bool IsSymbolicLink(std::string_view path) {
  const std::filesystem::path host = plat::os::HostPath(path);
  struct stat st;
  return !host.empty() && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool MakeOwnerOnly(std::string_view path) {
  const std::filesystem::path host = plat::os::HostPath(path);
  if (host.empty()) return false;
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  ::close(fd);
  return ok;
}

int ShownErrorCode(int code) { return code < 0 ? -code : code; }

}  // namespace juv
