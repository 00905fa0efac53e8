#pragma once
// The runtime error protocol. A layer that meets a failure it cannot settle
// itself (the table, file and server layers, the arithmetic helpers) fills a
// RuntimeError and calls RaiseError, which hands it to the program-wide
// handler. The handler answers:
//  - retry:      try the failing operation again (only when can_retry);
//  - default:    let the operation take its default action (only when
//                can_default; an open or append then fails quietly);
//  - substitute: use the handler's value as the operation's result (only
//                when can_substitute);
//  - break:      the handler throws ErrorBreak, which unwinds to the nearest
//                recovery section (BeginSequence). What no section catches
//                is caught at the top of main and of every thread.
// The handler may also end the program without returning.
//
// RaiseError fills in what the raiser leaves out: the thread number and the
// call chain of the failing routine (from the call-stack source that the
// program installs), so the chain survives a break that unwinds it.
//
// Secrets: every text of an error passes RedactSecrets before it is shown or
// written; the program registers its secret values with AddSecretToRedact.
//
// Thread safety: RaiseError, BeginSequence and the handler run on the failing
// thread; the handler and the call-stack source are installed at start-up
// (or by a scope in tests) and may be read from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/secret.h"
#include "platform/base/value.h"

namespace plat {

// General error codes the handler settles on its own.
inline constexpr int kGenCodeZeroDivision = 11;
inline constexpr int kGenCodeOpen = 71;        // a file could not be opened
inline constexpr int kGenCodeAppendLock = 78;  // the new record could not be locked
// The host's sharing violation as the error object reports it: the file is in
// use by another process.
inline constexpr int kOsCodeSharingViolation = 32;

// The fields of the runtime's error object.
struct RuntimeError {
  struct Frame {
    std::string name{};
    int line = 0;
    bool operator==(const Frame&) const = default;
  };

  int gen_code = 0;
  std::optional<std::string> sub_system{};   // nullopt: not given ("????")
  std::optional<int> sub_code{};             // nullopt: not given ("/????")
  int os_code = 0;                           // 0: no operating-system error
  int severity = 2;                          // above 1 an error, else a warning
  std::optional<std::string> description{};
  std::string file_name{};
  std::string operation{};
  int thread = 0;  // 0: RaiseError fills in the raising thread's number
  int tries = 0;   // retries made so far
  std::optional<ValueArray> args{};  // nullopt: no argument list
  bool can_retry = false;
  bool can_default = false;
  bool can_substitute = false;
  Value cargo{};
  // The routines active where the error arose, innermost first; nullopt when
  // nobody recorded them.
  std::optional<std::vector<Frame>> call_stack{};
};

// A handler's answer other than break.
struct ErrorAnswer {
  enum class Kind { kRetry, kDefault, kSubstitute };
  Kind kind = Kind::kDefault;
  Value substitute{};  // kSubstitute only

  static ErrorAnswer Retry() { return {Kind::kRetry, {}}; }
  static ErrorAnswer Default() { return {Kind::kDefault, {}}; }
  static ErrorAnswer Substitute(Value v) { return {Kind::kSubstitute, std::move(v)}; }
};

// The break answer: unwinds to the nearest recovery section. Deliberately no
// std::exception, so that code catching those does not swallow a break.
class ErrorBreak {
 public:
  explicit ErrorBreak(RuntimeError error) : error_(std::move(error)) {}
  const RuntimeError& error() const { return error_; }

 private:
  RuntimeError error_;
};

// Answers an error, or throws ErrorBreak, or ends the program.
using ErrorHandler = std::function<ErrorAnswer(RuntimeError& error)>;
// The routines active on the calling thread, innermost first.
using CallStackSource = std::function<std::vector<RuntimeError::Frame>()>;

// Installs the program-wide handler and returns the one it replaces. Without
// a handler every error is a break.
ErrorHandler SetErrorHandler(ErrorHandler handler);
CallStackSource SetCallStackSource(CallStackSource source);

// Installs a handler for a scope and restores the one before.
class ErrorHandlerScope {
 public:
  explicit ErrorHandlerScope(ErrorHandler handler);
  ~ErrorHandlerScope();
  ErrorHandlerScope(const ErrorHandlerScope&) = delete;
  ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;

 private:
  ErrorHandler previous_;
};

// Hands `error` to the handler and returns its answer. An answer the raiser
// did not allow (a retry without can_retry, ...) counts as a break. After a
// retry answer `tries` is one higher, so a raiser that fails again raises the
// same object. Throws ErrorBreak for a break.
ErrorAnswer RaiseError(RuntimeError& error);

// The number of the calling thread: 1 for the program's main thread, 2, 3 ...
// for the others in the order in which they first ask.
int CurrentThreadNumber();
bool IsMainThread();

// Number of recovery sections active on the calling thread.
int ActiveRecoverySections();

// A recovery section: runs `body`; a break raised inside it ends the body and
// `on_break` runs with the error, outside the section. True when the body ran
// to its end.
template <typename Body, typename OnBreak>
bool BeginSequence(Body&& body, OnBreak&& on_break);

// Division through the system's helper: a zero divisor raises a division
// error that allows a substitute; the error handler of the program answers 0.
double Divide(double dividend, double divisor);

// Secrets never reach an error text: a registered value is replaced by "***"
// as BlankSecret (redaction.h) says.
void AddSecretToRedact(const Secret& secret);
void ClearSecretsToRedactForTest();
std::string RedactSecrets(std::string text);

namespace internal {
class RecoverySectionGuard {
 public:
  RecoverySectionGuard();
  ~RecoverySectionGuard();
  RecoverySectionGuard(const RecoverySectionGuard&) = delete;
  RecoverySectionGuard& operator=(const RecoverySectionGuard&) = delete;
};
}  // namespace internal

template <typename Body, typename OnBreak>
bool BeginSequence(Body&& body, OnBreak&& on_break) {
  std::optional<RuntimeError> broken;
  {
    internal::RecoverySectionGuard section;
    try {
      body();
    } catch (ErrorBreak& b) {
      broken = b.error();
    }
  }
  if (!broken) return true;
  on_break(*broken);
  return false;
}

}  // namespace plat
