#pragma once
// The outcome of a platform operation that can fail: a kind and a message.
// An expected outcome (a key not found, a lock held elsewhere) is a result of
// the operation, not a Status; a Status says the operation itself failed.
// Messages are code page 1252 text meant for logs and the error handler.

#include <string>
#include <string_view>
#include <utility>

namespace plat {

class [[nodiscard]] Status {
 public:
  enum class Kind {
    kOk,
    kNotFound,        // file, folder, table, field, tag
    kPathNotFound,
    kAccessDenied,
    kLocked,          // held by another work area, thread or process
    kExists,
    kInvalidArgument,
    kCorruption,      // a file that does not follow its format
    kNotSupported,
    kIoError,
  };

  Status() = default;
  Status(const Status&) = default;
  Status& operator=(const Status&) = default;
  // Every call returns one: a good one, whose message is always empty,
  // moves without its string (which would copy its inline buffer).
  Status(Status&& o) noexcept : kind_(o.kind_) {
    if (kind_ != Kind::kOk) message_ = std::move(o.message_);
  }
  Status& operator=(Status&& o) noexcept {
    kind_ = o.kind_;
    if (kind_ != Kind::kOk || !message_.empty()) message_ = std::move(o.message_);
    return *this;
  }
  static Status Ok() { return Status(); }
  static Status NotFound(std::string msg) { return Status(Kind::kNotFound, std::move(msg)); }
  static Status PathNotFound(std::string msg) {
    return Status(Kind::kPathNotFound, std::move(msg));
  }
  static Status AccessDenied(std::string msg) {
    return Status(Kind::kAccessDenied, std::move(msg));
  }
  static Status Locked(std::string msg) { return Status(Kind::kLocked, std::move(msg)); }
  static Status Exists(std::string msg) { return Status(Kind::kExists, std::move(msg)); }
  static Status InvalidArgument(std::string msg) {
    return Status(Kind::kInvalidArgument, std::move(msg));
  }
  static Status Corruption(std::string msg) { return Status(Kind::kCorruption, std::move(msg)); }
  static Status NotSupported(std::string msg) {
    return Status(Kind::kNotSupported, std::move(msg));
  }
  static Status IoError(std::string msg) { return Status(Kind::kIoError, std::move(msg)); }
  // An I/O failure with the text of errno appended.
  static Status FromErrno(int err, std::string_view what);

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  std::string ToString() const;

 private:
  Status(Kind kind, std::string msg) : kind_(kind), message_(std::move(msg)) {}
  Kind kind_ = Kind::kOk;
  std::string message_;
};

}  // namespace plat
