#include "util/app/auto_start.h"

#include <map>
#include <mutex>
#include <utility>

#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"
#include "util/app/crash_log.h"
#include "util/app/crash_mail.h"

namespace juv {
namespace {

constexpr std::string_view kArgumentSeparator = "_X_";

std::mutex g_mutex;
std::map<std::string, StartFunction>& Registry() {  // guarded by g_mutex; keys upper-cased
  static std::map<std::string, StartFunction> registry;
  return registry;
}

std::optional<StartFunction> Find(std::string_view name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Registry().find(plat::xbase::Upper(name));
  if (it == Registry().end()) return std::nullopt;
  return it->second;
}

}  // namespace

void RegisterStartFunction(std::string_view name, StartFunction function) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry()[plat::xbase::Upper(name)] = std::move(function);
}

void UnregisterStartFunction(std::string_view name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Registry().erase(plat::xbase::Upper(name));
}

bool IsStartFunction(std::string_view name) { return Find(name).has_value(); }

StartCall ParseStartParameter(std::string_view parameter) {
  if (const size_t colon = parameter.find(':'); colon != std::string_view::npos) {
    parameter.remove_prefix(colon + 1);
  }
  StartCall call;
  size_t sep = parameter.find(kArgumentSeparator);
  if (sep == std::string_view::npos) {
    call.name = std::string(parameter);
    return call;
  }
  call.name = std::string(parameter.substr(0, sep));
  std::string_view rest = parameter.substr(sep + kArgumentSeparator.size());
  // Nothing after a final separator is no argument; an empty piece between
  // two separators is an empty one.
  while (!rest.empty()) {
    sep = rest.find(kArgumentSeparator);
    if (sep == std::string_view::npos) {
      call.arguments.emplace_back(rest);
      break;
    }
    call.arguments.emplace_back(rest.substr(0, sep));
    rest.remove_prefix(sep + kArgumentSeparator.size());
  }
  return call;
}

std::vector<std::string> SplitAutoStart(std::string_view value) {
  std::vector<std::string> names;
  while (true) {
    const size_t comma = value.find(',');
    const std::string name = plat::xbase::AllTrim(value.substr(0, comma));
    if (comma == std::string_view::npos) {
      if (!name.empty()) names.push_back(name);
      break;
    }
    names.push_back(name);
    value.remove_prefix(comma + 1);
  }
  return names;
}

std::string StartParameterFilePath() {
  return oMainWindow().JUV_Local_Home + plat::xbase::AllTrim(PublicVars().PRN) +
         "_juv_start_parameter.txt";
}

void AutoStartHandedOver() {
  const std::string path = StartParameterFilePath();
  if (!plat::os::FileExists(path)) return;
  const std::vector<std::string> lines = JUV_READFILE(path);
  // Deleted first: a parameter that fails must not run again at the next focus.
  (void)JUV_FILEDELETE(path);
  if (lines.size() == 1) AutoStart(lines.front());
}

void AutoStart(std::optional<std::string_view> start_parameter) {
  CallGuard call("JUVDialog:AutoStart", __LINE__);
  if (plat::os::FileExists(kCrashLogPath)) Archiviere_QPPERROR_LOG(kCrashLogPath);

  call.Line(__LINE__);
  if (start_parameter) {
    const StartCall start = ParseStartParameter(*start_parameter);
    if (std::optional<StartFunction> function = Find(start.name)) {
      (*function)(start.arguments);
    } else {
      MELDUNG({.lines = {"Fehlerhafter Programmaufruf!", "Funktion/Prozedur existiert nicht:",
                         start.name, "Eintrag wird ignoriert - Bitte korrigieren lassen!"},
               .picture = kPictureError});
    }
    return;
  }

  call.Line(__LINE__);
  const std::string configured = oMainWindow().cAutoStart;
  std::vector<StartFunction> valid;
  for (const std::string& name : SplitAutoStart(configured)) {
    if (std::optional<StartFunction> function = Find(name)) {
      valid.push_back(std::move(*function));
      continue;
    }
    MELDUNG({.lines = {"Fehlerhafter Eintrag in lokaler .INI-Datei!",
                       R"(C:\Tonvera\LOCAX\)" + plat::xbase::AllTrim(PublicVars().PRN) +
                           ".ini, Eintrag cAutoStart(C):",
                       configured, "Funktion/Prozedur existiert nicht:", name,
                       "Eintrag wird ignoriert - Bitte korrigieren!"},
             .picture = kPictureError});
  }
  for (const StartFunction& function : valid) function({});
}

}  // namespace juv
