#include "platform/base/runtime_error.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/base/redaction.h"

namespace plat {
namespace {

std::mutex g_mutex;
ErrorHandler g_handler;         // guarded by g_mutex
CallStackSource g_call_source;  // guarded by g_mutex
std::vector<Secret> g_secrets;  // guarded by g_mutex

std::atomic<int> g_next_thread_number{2};

thread_local int t_recovery_sections = 0;

bool Allowed(const RuntimeError& error, const ErrorAnswer& answer) {
  switch (answer.kind) {
    case ErrorAnswer::Kind::kRetry:
      return error.can_retry;
    case ErrorAnswer::Kind::kDefault:
      return error.can_default;
    case ErrorAnswer::Kind::kSubstitute:
      return error.can_substitute;
  }
  return false;
}

}  // namespace

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::swap(g_handler, handler);
  return handler;
}

CallStackSource SetCallStackSource(CallStackSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::swap(g_call_source, source);
  return source;
}

ErrorHandlerScope::ErrorHandlerScope(ErrorHandler handler)
    : previous_(SetErrorHandler(std::move(handler))) {}

ErrorHandlerScope::~ErrorHandlerScope() { SetErrorHandler(std::move(previous_)); }

ErrorAnswer RaiseError(RuntimeError& error) {
  ErrorHandler handler;
  CallStackSource source;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_handler;
    source = g_call_source;
  }
  if (error.thread == 0) error.thread = CurrentThreadNumber();
  if (!error.call_stack && source) error.call_stack = source();
  if (!handler) throw ErrorBreak(error);
  ErrorAnswer answer = handler(error);
  if (!Allowed(error, answer)) throw ErrorBreak(error);
  if (answer.kind == ErrorAnswer::Kind::kRetry) ++error.tries;
  return answer;
}

bool IsMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

int CurrentThreadNumber() {
  if (IsMainThread()) return 1;
  thread_local int number = g_next_thread_number.fetch_add(1);
  return number;
}

int ActiveRecoverySections() { return t_recovery_sections; }

namespace internal {
RecoverySectionGuard::RecoverySectionGuard() { ++t_recovery_sections; }
RecoverySectionGuard::~RecoverySectionGuard() { --t_recovery_sections; }
}  // namespace internal

double Divide(double dividend, double divisor) {
  if (divisor != 0) return dividend / divisor;
  RuntimeError error;
  error.gen_code = kGenCodeZeroDivision;
  error.sub_system = "BASE";
  error.sub_code = 1340;
  error.description = "Division durch Null";
  error.operation = "/";
  error.args = ValueArray{Value(dividend), Value(divisor)};
  error.can_substitute = true;
  const ErrorAnswer answer = RaiseError(error);
  return answer.substitute.AsNumber();
}

void AddSecretToRedact(const Secret& secret) {
  if (secret.empty()) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Secret& known : g_secrets) {
    if (known.Matches(secret.Reveal())) return;
  }
  g_secrets.push_back(secret);
}

void ClearSecretsToRedactForTest() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_secrets.clear();
}

std::string RedactSecrets(std::string text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Secret& secret : g_secrets) text = BlankSecret(std::move(text), secret.Reveal());
  return text;
}

}  // namespace plat
