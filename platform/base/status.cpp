#include "platform/base/status.h"

#include <cerrno>
#include <cstring>

namespace plat {

Status Status::FromErrno(int err, std::string_view what) {
  std::string msg(what);
  msg += ": ";
  msg += std::strerror(err);
  switch (err) {
    case ENOENT:
      return NotFound(std::move(msg));
    case ENOTDIR:
      return PathNotFound(std::move(msg));
    case EACCES:
    case EPERM:
    case EROFS:
      return AccessDenied(std::move(msg));
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return Locked(std::move(msg));
    case EEXIST:
      return Exists(std::move(msg));
    default:
      return IoError(std::move(msg));
  }
}

const std::string& Status::Empty() {
  static const std::string empty;
  return empty;
}

std::string Status::ToString() const {
  const char* name = "OK";
  switch (kind_) {
    case Kind::kOk: name = "OK"; break;
    case Kind::kNotFound: name = "not found"; break;
    case Kind::kPathNotFound: name = "path not found"; break;
    case Kind::kAccessDenied: name = "access denied"; break;
    case Kind::kLocked: name = "locked"; break;
    case Kind::kExists: name = "exists"; break;
    case Kind::kInvalidArgument: name = "invalid argument"; break;
    case Kind::kCorruption: name = "corruption"; break;
    case Kind::kNotSupported: name = "not supported"; break;
    case Kind::kIoError: name = "I/O error"; break;
  }
  if (message().empty()) return name;
  return std::string(name) + ": " + message();
}

}  // namespace plat
