#pragma once
// The outcome of an operating-system call in the numbering the system's file
// tools report: 0 for success, otherwise a negative code. Callers show these
// codes to the user ("Fehler Nr.: -5") and branch on the named ones, so a code
// keeps its number from the host error up to the message box.
// Host errors without a named code become -(kUnnamedBase + errno); they never
// collide with a named code.

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/result.h"
#include "platform/base/status.h"

namespace plat::os {

inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = -2;
inline constexpr int kPathNotFound = -3;
inline constexpr int kTooManyOpenFiles = -4;
inline constexpr int kAccessDenied = -5;
inline constexpr int kNotEnoughMemory = -8;
inline constexpr int kNotSameDevice = -17;  // rename across drives or mount points
inline constexpr int kWriteProtected = -19;
inline constexpr int kSharingViolation = -32;
inline constexpr int kLockViolation = -33;
inline constexpr int kInvalidParameter = -87;
inline constexpr int kDiskFull = -112;
inline constexpr int kInvalidName = -123;
inline constexpr int kDirNotEmpty = -145;
inline constexpr int kAlreadyExists = -183;
inline constexpr int kNameTooLong = -206;
inline constexpr int kCannotStart = -1;  // a program that could not be started
inline constexpr int kUnnamedBase = 10000;

// The code for a host errno. ENOENT alone cannot tell a missing file from a
// missing folder; OsStatus::FromErrno with a host path decides that.
int CodeFromErrno(int err);

class [[nodiscard]] OsStatus {
 public:
  OsStatus() = default;  // success
  static OsStatus Ok() { return OsStatus(); }
  static OsStatus Error(int code, std::string message) {
    assert(code != kOk);
    return OsStatus(code, std::move(message));
  }
  // `what` names the operation and the system path, e.g. "delete C:\TEMP\A.TXT".
  // For ENOENT, `host_path` tells a missing file (its folder exists) from a
  // missing folder.
  static OsStatus FromErrno(int err, std::string_view what, const char* host_path = nullptr);

  bool ok() const { return code_ == kOk; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

  // The same failure for callers that speak plat::Status.
  plat::Status ToStatus() const;

 private:
  OsStatus(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int code_ = kOk;
  std::string message_;
};

// A value or the OsStatus that explains why there is none.
template <typename T>
class [[nodiscard]] OsResult : public plat::Result<T, OsStatus> {
 public:
  using plat::Result<T, OsStatus>::Result;
  int code() const { return this->status().code(); }
};

}  // namespace plat::os
