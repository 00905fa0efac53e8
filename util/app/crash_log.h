#pragma once
// The crash log: QPPERROR.LOG, written when a runtime error ends the program,
// archived and offered for mailing at the next start (crash_mail.h).
//
// Place: "C:\Tonvera\QPPERROR.LOG" while that folder exists (it is never
// made here), else QPPERROR.LOG in the current folder. A name that another
// writer holds, or that cannot be opened, gives way to QPPERROR.001, .002 ...
// .999 beside it. A file that can be had is overwritten.
//
// Layout: lines separated by CR LF; the first and the last are empty, so the
// file opens with CR LF and ends with it:
//    (empty)
//    78 "-"
//    ERROR LOG of "<program file>" Date: <date> <hh:mm:ss>
//    (empty)
//    C++ runtime version : <version>.<build>
//    Operating system    : <name and version>
//    78 "-"
//    oError:args         :
//              -> VALTYPE: <type> VALUE: <value>     one line per argument, or
//               -> NIL                                one line without arguments
//    oError:canDefault   : ... oError:tries        :  fourteen fields
//    78 "-"
//    CALLSTACK:
//    78 "-"
//    (EVM Event Dispatcher)                           errors of the main thread only
//    Called from <routine>(<line>)                    one line per active routine
//    (empty)
// Texts pass the secret redaction (platform/base/runtime_error.h).
//
// Thread safety: any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/runtime_error.h"

namespace juv {

inline constexpr std::string_view kCrashLogPath = R"(C:\Tonvera\QPPERROR.LOG)";
inline constexpr std::string_view kCrashLogFolder = R"(C:\Tonvera)";
inline constexpr int kCrashLogAlternatives = 999;

// What the log says about the run besides the error.
struct CrashLogContext {
  std::string program_file{};      // full path
  std::string date{};              // the thread's date format
  std::string time{};              // hh:mm:ss
  std::string runtime_version{};   // version.build
  std::string operating_system{};  // name and version
};
CrashLogContext CurrentCrashLogContext();

// The log's lines for `error`; `chain` holds the active routines, innermost
// first, used when the error carries no call stack of its own.
std::vector<std::string> CrashLogLines(const plat::RuntimeError& error,
                                       const std::vector<plat::RuntimeError::Frame>& chain,
                                       const CrashLogContext& context);

// A value as the log shows it.
std::string CrashLogValue(const plat::Value& value);

// "Called from NAME(LINE)"
std::string CalledFrom(const plat::RuntimeError::Frame& frame);

// Writes `lines` (CR LF between them) under the first name that can be had.
// Returns the name written, nullopt when none of the names could be opened.
std::optional<std::string> WriteCrashLogFile(const std::vector<std::string>& lines);

// Writes the crash log of `error`, leaving out the innermost `skip_levels`
// active routines (those of the error handling), and shows where it went.
// When no name can be opened: "Unable to open error log file", and the
// program ends with exit status 1.
void ERRORLOG(const plat::RuntimeError& error, int skip_levels);

}  // namespace juv
