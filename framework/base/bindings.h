#pragma once
// The registry of named, typed bindings: each PUBLIC variable and main-window
// member that parameter lines may set has one row here, with its name, its
// type letter and how to read and write it. Every reader and writer of
// parameter files goes through a registry, so a name means the same thing in
// each file.
//
// Rules:
//  - names match without regard to case (they are ASCII);
//  - a value must have the binding's type (C, N, D or L; memo text counts as
//    C); otherwise the line is skipped with a warning the caller logs;
//  - the security members (super-user flag, rights check, cipher key,
//    passwords, the log-in identity, sessions) are never bound: Add refuses
//    them and SetByName answers kRefused;
//  - a binding without a setter is read-only (the data root, the program name).
//
// Thread safety: a registry is built and used by one thread at a time; the
// bindings write the variables they are bound to without a lock (the start-up
// sets the configuration before other threads run).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/base/date.h"
#include "platform/base/status.h"
#include "platform/base/value.h"

namespace juv {

// Type letter of a binding that takes a value of any type: a member that
// exists only once a line names it, and whose type the line decides.
inline constexpr char kAnyType = 'U';

struct Binding {
  std::string name{};  // as the system spells it
  char type = 'C';     // 'C', 'N', 'D', 'L' or kAnyType
  std::function<plat::Value()> get{};
  std::function<void(const plat::Value&)> set{};  // empty: read-only
};

// The outcome of SetByName. Every kind but kSet means the line was skipped;
// `warning` says why, in the system's words, and never holds the value.
struct [[nodiscard]] SetResult {
  enum class Kind { kSet, kUnknownName, kTypeMismatch, kRefused, kReadOnly };
  Kind kind = Kind::kSet;
  std::string warning{};
  bool ok() const { return kind == Kind::kSet; }
};

// Whether `name` is a security member that no file may set.
bool IsSecurityName(std::string_view name);

class BindingRegistry {
 public:
  // Fails (kInvalidArgument) for a security name, a name bound already, an
  // unknown type letter or a missing getter.
  [[nodiscard]] plat::Status Add(Binding binding);
  // Bindings to variables. REQUIRES: `*target` outlives the registry.
  [[nodiscard]] plat::Status Bind(std::string_view name, std::string* target);
  [[nodiscard]] plat::Status Bind(std::string_view name, double* target);
  [[nodiscard]] plat::Status Bind(std::string_view name, bool* target);
  [[nodiscard]] plat::Status Bind(std::string_view name, plat::Date* target);
  [[nodiscard]] plat::Status Bind(std::string_view name, std::optional<std::string>* target);
  [[nodiscard]] plat::Status BindReadOnly(std::string_view name, const std::string* target);

  // The binding of `name`, or nullptr.
  const Binding* Find(std::string_view name) const;
  SetResult SetByName(std::string_view name, const plat::Value& value) const;
  // The bound value; nil for an unknown name or an optional member not set.
  plat::Value GetByName(std::string_view name) const;
  // Names in the order they were added, spelled as added.
  std::vector<std::string> Names() const;

 private:
  std::vector<Binding> bindings_;
};

// The bindings of the main-window members and PUBLIC variables that
// parameter lines may set, over the given objects.
// REQUIRES: both outlive the registry.
BindingRegistry MakeStandardBindings(MainWindowConfig& config, PublicVariables& publics);

}  // namespace juv
