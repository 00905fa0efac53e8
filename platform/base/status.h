#pragma once
// The outcome of a platform operation that can fail: a kind and a message.
// An expected outcome (a key not found, a lock held elsewhere) is a result of
// the operation, not a Status; a Status says the operation itself failed.
// Messages are code page 1252 text meant for logs and the error handler.

#include <memory>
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
  Status(const Status& other) : kind_(other.kind_), message_(Copy(other.message_)) {}
  Status& operator=(const Status& other) {
    if (this != &other) {
      kind_ = other.kind_;
      message_ = Copy(other.message_);
    }
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;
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
  const std::string& message() const { return message_ ? *message_ : Empty(); }
  std::string ToString() const;

 private:
  Status(Kind kind, std::string msg)
      : kind_(kind), message_(std::make_unique<std::string>(std::move(msg))) {}
  static std::unique_ptr<std::string> Copy(const std::unique_ptr<std::string>& m) {
    return m ? std::make_unique<std::string>(*m) : nullptr;
  }
  static const std::string& Empty();
  Kind kind_ = Kind::kOk;
  // Held apart: every call passes an OK status, which then costs two words
  // to make and nothing to take down; only a failure pays for its text.
  std::unique_ptr<std::string> message_;
};

}  // namespace plat
