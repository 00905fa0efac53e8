#pragma once
// Result<T>: a value or the Status that explains why there is none.
// GCC 12 in C++20 has no std::expected; this is the small part of it we use.
// A layer with a status type of its own (one with ok()) passes it as S.

#include <cassert>
#include <optional>
#include <utility>

#include "platform/base/status.h"

namespace plat {

template <typename T, typename S = Status>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}                    // NOLINT: implicit on purpose
  Result(S status) : status_(std::move(status)) { assert(!status_.ok()); }  // NOLINT

  bool ok() const { return value_.has_value(); }
  const S& status() const { return status_; }

  T& value() & { assert(ok()); return *value_; }
  const T& value() const& { assert(ok()); return *value_; }
  T&& value() && { assert(ok()); return std::move(*value_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

 private:
  S status_;
  std::optional<T> value_;
};

}  // namespace plat
