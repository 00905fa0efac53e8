#pragma once
// The program-wide error handler of JUV_UTIL. ERRORSYS installs STANDARDEH for
// every runtime error no recovery section settles (platform/base/runtime_error.h).
// STANDARDEH answers three kinds of error silently (a division by zero gives
// 0; an open refused by a sharing violation and a refused append lock take
// their default), shows every other error with its details and call chain,
// and lets the user retry, ignore, hand the error back to the failing code's
// recovery section, or end the program. The program ends after the crash log
// was written (crash_log.h), with exit status 1, without the program-end
// clean-up: nothing the failing code holds is trusted any more.
//
// Thread safety: the handler runs on the failing thread, which shows the box
// and waits for the answer; the other threads go on.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/runtime_error.h"

namespace juv {

// Key codes of the handler's box buttons.
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;
inline constexpr int kButtonAbort = 3;
inline constexpr int kButtonRetry = 4;
inline constexpr int kButtonIgnore = 5;
inline constexpr int kButtonYes = 6;
inline constexpr int kButtonNo = 7;

inline constexpr std::string_view kRuntimeErrorTitle = "Runtime Error";
inline constexpr int kErrorHandlerLevels = 2;  // STANDARDEH and ERRORLOG

// The last error a database session reports.
struct SessionLastError {
  int code = 0;
  std::string message{};
};
// The session current in the calling thread, else the default server
// session; nullopt when there is none. Installed by the start-up.
using SessionErrorSource = std::function<std::optional<SessionLastError>()>;
SessionErrorSource SetSessionErrorSource(SessionErrorSource source);

// The entries of the secrets file whose values an error text could carry
// (a connection string, a server's message).
inline constexpr const char* kSecretsToRedact[] = {"ADS_ADMIN_PASSWORD", "ADS_DICTIONARY_PASSWORD",
                                                   "FehlerMail_Passwort", "cXChangeQS_Account"};
// Makes the box and the crash log show "***" for the cipher key and the
// secrets above.
void RegisterSecretsToRedact();

// Start hook: installs STANDARDEH as the program-wide handler and the call
// chain (framework/base/call_chain.h) as the errors' call stack.
void ERRORSYS();

// The handler: an answer, a break (ErrorBreak), or the end of the program.
plat::ErrorAnswer STANDARDEH(plat::RuntimeError& error);

// The error's message, lines separated by ";".
std::string ERRORMESSAGE(const plat::RuntimeError& error);

// `text` word-wrapped into lines of at most `width` characters, joined by ";".
std::string LINESPLIT(std::string_view text, int width);

// The operating system's text for an error code of the error object.
std::string OsErrorText(int os_code);

// Writes the crash log and ends the program at once with exit status 1.
[[noreturn]] void EndAfterRuntimeError(const plat::RuntimeError& error, int skip_levels);

// Ends the program at once: no clean-up, no destructors.
[[noreturn]] void EndProgramNow(int exit_status);

// The top of main and of every thread: runs `body` and returns its result. A
// break that no recovery section caught, and any other exception but the
// program's end, writes the crash log and ends the program with status 1.
int RunWithErrorHandling(const std::function<int()>& body);

}  // namespace juv
