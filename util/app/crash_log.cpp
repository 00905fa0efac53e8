#include "util/app/crash_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/access/version_check.h"
#include "framework/base/call_chain.h"
#include "framework/base/meldung.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/date_format.h"
#include "util/app/error_handler.h"

namespace juv {
namespace {

const std::string kRule(78, '-');

std::string Number(double n) {
  char buf[64];
  if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", n);
  } else {
    std::snprintf(buf, sizeof buf, "%.10g", n);
  }
  return buf;
}

std::string Logical(bool b) { return b ? ".T." : ".F."; }

std::string TextOrNil(const std::optional<std::string>& text) { return text ? *text : "NIL"; }

// One attempt at a name: the file must not be held by another writer, which
// the platform's File cannot tell, hence the lock taken here. The log is the
// user's own: nobody else may read it.
bool WriteIfFree(const std::string& system_path, const std::string& bytes) {
  const std::string host = plat::os::HostPath(system_path).string();
  if (host.empty()) return false;
  // Never through a link: a symbolic one is refused by O_NOFOLLOW, a hard one
  // (another file under this name too) by its link count, so the log cannot
  // be made to empty someone else's file. Either way the next name is tried.
  // O_NONBLOCK: a FIFO at the name must not hang the end of the program; it
  // fails the plain-file check like another user's file, and the next name
  // is tried. The log is overwritten, not appended to, so it cannot go through
  // the platform's append.
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            st.st_uid == ::geteuid() && flags >= 0 &&
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace

std::string CalledFrom(const plat::RuntimeError::Frame& frame) {
  std::string name = frame.name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return "Called from " + name + "(" + std::to_string(frame.line) + ")";
}

std::string CrashLogValue(const plat::Value& value) {
  switch (value.type()) {
    case 'C':
    case 'M':
      return value.AsString();
    case 'N':
      return Number(value.AsNumber());
    case 'D':
      return plat::xbase::Dtoc(value.AsDate());
    case 'L':
      return Logical(value.AsLogical());
    case 'A': {
      std::string out = "{";
      const plat::ValueArray& items = value.AsArray();
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += CrashLogValue(items[i]);
      }
      return out + "}";
    }
    default:
      return "NIL";
  }
}

CrashLogContext CurrentCrashLogContext() {
  CrashLogContext context;
  context.program_file = RunningProgramFile();
  const plat::os::LocalTime now = plat::os::Now();
  context.date = plat::xbase::Dtoc(now.date);
  context.time = plat::os::FormatTime(now);
  context.runtime_version = std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
                            std::to_string(__GLIBCXX__);
  struct utsname host {};
  if (::uname(&host) == 0) {
    context.operating_system = std::string(host.sysname) + " " + host.release;
  }
  return context;
}

std::vector<std::string> CrashLogLines(const plat::RuntimeError& error,
                                       const std::vector<plat::RuntimeError::Frame>& chain,
                                       const CrashLogContext& context) {
  std::vector<std::string> lines = {
      "",
      kRule,
      "ERROR LOG of \"" + context.program_file + "\" Date: " + context.date + " " + context.time,
      "",
      "C++ runtime version : " + context.runtime_version,
      "Operating system    : " + context.operating_system,
      kRule,
      "oError:args         :",
  };
  if (error.args) {
    for (const plat::Value& arg : *error.args) {
      lines.push_back(std::string(10, ' ') + "-> VALTYPE: " + std::string(1, arg.type()) +
                      " VALUE: " + CrashLogValue(arg));
    }
  } else {
    lines.push_back(std::string(11, ' ') + "-> NIL");
  }
  lines.push_back("oError:canDefault   : " + Logical(error.can_default));
  lines.push_back("oError:canRetry     : " + Logical(error.can_retry));
  lines.push_back("oError:canSubstitute: " + Logical(error.can_substitute));
  lines.push_back("oError:cargo        : " + CrashLogValue(error.cargo));
  lines.push_back("oError:description  : " + TextOrNil(error.description));
  lines.push_back("oError:filename     : " + error.file_name);
  lines.push_back("oError:genCode      : " + std::to_string(error.gen_code));
  lines.push_back("oError:operation    : " + error.operation);
  lines.push_back("oError:osCode       : " + std::to_string(error.os_code));
  lines.push_back("oError:severity     : " + std::to_string(error.severity));
  lines.push_back("oError:subCode      : " +
                  (error.sub_code ? std::to_string(*error.sub_code) : std::string("NIL")));
  lines.push_back("oError:subSystem    : " + TextOrNil(error.sub_system));
  lines.push_back("oError:thread       : " + std::to_string(error.thread));
  lines.push_back("oError:tries        : " + std::to_string(error.tries));
  lines.push_back(kRule);
  lines.push_back("CALLSTACK:");
  lines.push_back(kRule);
  if (error.thread == 1) lines.push_back("(EVM Event Dispatcher)");
  for (const plat::RuntimeError::Frame& frame : error.call_stack ? *error.call_stack : chain) {
    if (frame.name.empty()) break;
    lines.push_back(CalledFrom(frame));
  }
  lines.push_back("");
  for (std::string& line : lines) line = plat::RedactSecrets(std::move(line));
  return lines;
}

std::optional<std::string> WriteCrashLogFile(const std::vector<std::string>& lines) {
  // The first line is empty and the last one too: the file opens with CR LF
  // and ends with it.
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    bytes += lines[i];
  }
  for (int counter = 0; counter <= kCrashLogAlternatives; ++counter) {
    char extension[8];
    std::snprintf(extension, sizeof extension, "%03d", counter);
    const std::string name =
        "QPPERROR." + (counter == 0 ? std::string("LOG") : std::string(extension));
    // Looked at for every name: the folder may vanish or appear meanwhile.
    const std::string path =
        plat::os::DirExists(kCrashLogFolder) ? std::string(kCrashLogFolder) + "\\" + name : name;
    if (WriteIfFree(path, bytes)) return path;
  }
  return std::nullopt;
}

void ERRORLOG(const plat::RuntimeError& error, int skip_levels) {
  CallGuard call("ERRORLOG", __LINE__);
  std::vector<plat::RuntimeError::Frame> chain;
  const std::vector<CallFrame> active = ActiveCallChain();
  for (size_t i = static_cast<size_t>(std::max(skip_levels, 0)); i < active.size(); ++i) {
    chain.push_back({active[i].name, active[i].line});
  }
  const std::optional<std::string> written =
      WriteCrashLogFile(CrashLogLines(error, chain, CurrentCrashLogContext()));
  if (!written) {
    MsgBox("Unable to open error log file");
    EndProgramNow(1);
  }
  MsgBox("Error log was written to the file " + *written);
}

}  // namespace juv
