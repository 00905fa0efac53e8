#include "platform/os/os_status.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace plat::os {

int CodeFromErrno(int err) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;  // opening a folder as a file
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOMEM:
      return kNotEnoughMemory;
    case EXDEV:
      return kNotSameDevice;
    case EROFS:
      return kWriteProtected;
    case EBUSY:
    case ETXTBSY:
      return kSharingViolation;
    case EAGAIN:
      return kLockViolation;
    case EINVAL:
      return kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EILSEQ:
      return kInvalidName;
    case ENOTEMPTY:
      return kDirNotEmpty;
    case EEXIST:
      return kAlreadyExists;
    case ENAMETOOLONG:
      return kNameTooLong;
    default:
      return -(kUnnamedBase + err);
  }
}

OsStatus OsStatus::FromErrno(int err, std::string_view what, const char* host_path) {
  int code = CodeFromErrno(err);
  if (err == ENOENT && host_path != nullptr) {
    std::filesystem::path parent = std::filesystem::path(host_path).parent_path();
    struct stat st;
    if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      code = kPathNotFound;
    }
  }
  if (code == kOk) code = -(kUnnamedBase + err);
  std::string message(what);
  message += ": ";
  message += std::strerror(err);
  return OsStatus(code, std::move(message));
}

plat::Status OsStatus::ToStatus() const {
  switch (code_) {
    case kOk:
      return plat::Status::Ok();
    case kFileNotFound:
      return plat::Status::NotFound(message_);
    case kPathNotFound:
      return plat::Status::PathNotFound(message_);
    case kAccessDenied:
    case kWriteProtected:
      return plat::Status::AccessDenied(message_);
    case kSharingViolation:
    case kLockViolation:
      return plat::Status::Locked(message_);
    case kAlreadyExists:
      return plat::Status::Exists(message_);
    case kInvalidParameter:
    case kInvalidName:
    case kNameTooLong:
      return plat::Status::InvalidArgument(message_);
    case kNotSameDevice:
      return plat::Status::NotSupported(message_);
    default:
      return plat::Status::IoError(message_);
  }
}

}  // namespace plat::os
