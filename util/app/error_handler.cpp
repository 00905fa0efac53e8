#include "util/app/error_handler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/base/secrets_file.h"
#include "util/app/crash_log.h"

namespace juv {
namespace {

std::mutex g_session_mutex;
SessionErrorSource g_session_source;  // guarded by g_session_mutex

std::string Decimal(long long n) { return std::to_string(n); }

std::string TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t pos = text.find(separator); pos != std::string_view::npos;
       pos = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::vector<plat::RuntimeError::Frame> ActiveFrames(int skip_levels) {
  std::vector<plat::RuntimeError::Frame> frames;
  const std::vector<CallFrame> chain = ActiveCallChain();
  for (size_t i = static_cast<size_t>(std::max(skip_levels, 0)); i < chain.size(); ++i) {
    if (chain[i].name.empty()) break;
    frames.push_back({chain[i].name, chain[i].line});
  }
  return frames;
}

int PictureFor(int severity) {
  if (severity == 3 || severity == 2) return kPictureError;
  if (severity == 1) return kPictureWarning;
  return kPictureInfo;
}

// The box's lines; the handler's text keeps ";" as its line separator.
int ShowBox(const std::string& text, std::vector<MessageButton> buttons, int picture) {
  return MELDUNG({.lines = SplitAt(plat::RedactSecrets(text), ';'),
                  .buttons = std::move(buttons),
                  .title = std::string(kRuntimeErrorTitle),
                  .picture = picture});
}

}  // namespace

void RegisterSecretsToRedact() {
  plat::AddSecretToRedact(oMainWindow().cCryptKey);
  plat::Result<SecretsFile> file = SecretsFile::LoadDefault();
  if (!file.ok()) return;
  for (const char* name : kSecretsToRedact) {
    plat::Result<plat::Secret> secret = file->Get(name);
    if (secret.ok()) plat::AddSecretToRedact(*secret);
  }
}

SessionErrorSource SetSessionErrorSource(SessionErrorSource source) {
  std::lock_guard<std::mutex> lock(g_session_mutex);
  std::swap(g_session_source, source);
  return source;
}

void ERRORSYS() {
  plat::SetErrorHandler([](plat::RuntimeError& error) { return STANDARDEH(error); });
  plat::SetCallStackSource([] { return ActiveFrames(0); });
}

std::string LINESPLIT(std::string_view text, int width) {
  if (width < 1) width = 1;
  const size_t w = static_cast<size_t>(width);
  std::string out;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view line;
    if (rest.size() <= w) {
      line = rest;
      rest = {};
    } else {
      // A blank right after `w` characters still lets those characters fit.
      const size_t blank = rest.substr(0, w + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) {
        line = rest.substr(0, blank);
        rest.remove_prefix(blank + 1);
      } else {
        line = rest.substr(0, w);
        rest.remove_prefix(w);
      }
    }
    out += TrimRight(line);
    out += ';';
  }
  if (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

std::string ERRORMESSAGE(const plat::RuntimeError& error) {
  std::string text = error.severity > 1 ? "Error " : "Warning ";
  text += error.sub_system ? *error.sub_system : "????";
  text += error.sub_code ? "/" + Decimal(*error.sub_code) : "/????";
  if (error.description) text += ";Description : " + *error.description;
  if (!error.file_name.empty()) text += ";File : " + error.file_name;
  if (!error.operation.empty()) text += ";Operation : " + error.operation;
  text += ";Thread ID : " + Decimal(error.thread);
  if (error.cargo.IsArray() && error.cargo.AsArray().size() == 3) {
    const plat::ValueArray& cargo = error.cargo.AsArray();
    if (cargo[0].IsChar()) text += ";" + LINESPLIT(cargo[0].AsString(), 50);
    text += ";" + LINESPLIT(CrashLogValue(cargo[2]), 50);
  }
  return text;
}

std::string OsErrorText(int os_code) {
  constexpr int kUnnamedBase = 10000;  // host errno values beyond the named codes
  switch (os_code) {
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 4: return "The system cannot open the file.";
    case 5: return "Access is denied.";
    case 32:
      return "The process cannot access the file because it is being used by another process.";
    case 33:
      return "The process cannot access the file because another process has locked a "
             "portion of the file.";
    case 112: return "There is not enough space on the disk.";
    default: break;
  }
  if (os_code > kUnnamedBase) return std::strerror(os_code - kUnnamedBase);
  return "Unknown error " + Decimal(os_code) + ".";
}

plat::ErrorAnswer STANDARDEH(plat::RuntimeError& error) {
  CallGuard call("STANDARDEH", __LINE__);
  if (error.gen_code == plat::kGenCodeZeroDivision) return plat::ErrorAnswer::Substitute(0);
  if (error.gen_code == plat::kGenCodeOpen && error.os_code == plat::kOsCodeSharingViolation &&
      error.can_default) {
    return plat::ErrorAnswer::Default();
  }
  if (error.gen_code == plat::kGenCodeAppendLock && error.can_default) {
    return plat::ErrorAnswer::Default();
  }

  RegisterSecretsToRedact();
  SessionErrorSource source;
  {
    std::lock_guard<std::mutex> lock(g_session_mutex);
    source = g_session_source;
  }
  if (source) {
    const std::optional<SessionLastError> session = source();
    if (session && session->code != 0) {
      error.cargo = plat::ValueArray{error.cargo, session->code, session->message};
    }
  }

  std::string text = ERRORMESSAGE(error);
  if (error.os_code != 0) {
    text += ";Operating system error : " + Decimal(error.os_code) + ";" +
            OsErrorText(error.os_code);
  }

  std::vector<MessageButton> buttons;
  if (error.can_retry && error.can_default) {
    buttons = {{kButtonAbort, "Abort"}, {kButtonRetry, "Retry"}, {kButtonIgnore, "Ignore"}};
  } else if (error.can_retry) {
    buttons = {{kButtonRetry, "Retry"}, {kButtonCancel, "Cancel"}};
  } else if (error.can_default) {
    buttons = {{kButtonOk, "OK"}, {kButtonCancel, "Cancel"}};
  } else {
    buttons = {{kButtonOk, "OK"}};
  }
  bool has_cancel = false;
  for (const MessageButton& b : buttons) has_cancel = has_cancel || b.key == kButtonCancel;

  if (error.call_stack) {
    for (const plat::RuntimeError::Frame& frame : *error.call_stack) {
      if (frame.name.empty()) break;
      text += ";" + CalledFrom(frame);
    }
  } else {
    for (const plat::RuntimeError::Frame& frame : ActiveFrames(1)) text += ";" + CalledFrom(frame);
  }

  int answer = ShowBox(text, buttons, PictureFor(error.severity));
  // A box closed without a choice: Cancel where there is one, else the end.
  if (answer != kButtonRetry && answer != kButtonIgnore && answer != kButtonAbort &&
      answer != kButtonOk && answer != kButtonCancel) {
    answer = has_cancel ? kButtonCancel : kButtonAbort;
  }
  if (answer == kButtonRetry) return plat::ErrorAnswer::Retry();
  if (answer == kButtonIgnore) return plat::ErrorAnswer::Default();
  if (answer == kButtonCancel) {
    const int exit_answer =
        ShowBox("Exit with LOG file", {{kButtonYes, "Yes"}, {kButtonNo, "No"}}, kPictureWarning);
    if (exit_answer == kButtonNo && plat::ActiveRecoverySections() > 0) {
      throw plat::ErrorBreak(error);
    }
  }
  EndAfterRuntimeError(error, kErrorHandlerLevels);
}

void EndAfterRuntimeError(const plat::RuntimeError& error, int skip_levels) {
  RegisterSecretsToRedact();
  ERRORLOG(error, skip_levels);
  EndProgramNow(1);
}

void EndProgramNow(int exit_status) {
  std::fflush(nullptr);
  std::_Exit(exit_status);
}

int RunWithErrorHandling(const std::function<int()>& body) {
  try {
    return body();
  } catch (const ProgramEnd&) {
    throw;
  } catch (const plat::ErrorBreak& broken) {
    EndAfterRuntimeError(broken.error(), 0);
  } catch (const std::exception& e) {
    plat::RuntimeError error;
    error.sub_system = "C++";
    error.description = e.what();
    error.thread = plat::CurrentThreadNumber();
    EndAfterRuntimeError(error, 0);
  } catch (...) {
    plat::RuntimeError error;
    error.sub_system = "C++";
    error.description = "unknown exception";
    error.thread = plat::CurrentThreadNumber();
    EndAfterRuntimeError(error, 0);
  }
}

}  // namespace juv
