#include "platform/os/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

extern char** environ;

namespace plat::os {
namespace {

namespace fs = std::filesystem;

char UpperAsciiEnv(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiEnv(a[i]) != UpperAsciiEnv(b[i])) return false;
  }
  return true;
}

// The name under which the host keeps `utf8_name`: itself when set, else a
// variable whose name differs only in case, else `utf8_name`.
std::string HostName(const std::string& utf8_name) {
  if (std::getenv(utf8_name.c_str()) != nullptr) return utf8_name;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view line = *entry;
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && EqualsIgnoringAsciiCase(line.substr(0, eq), utf8_name)) {
      return std::string(line.substr(0, eq));
    }
  }
  return utf8_name;
}

// The host value (UTF-8), or "" when unset.
std::string HostLookup(const std::string& utf8_name) {
  const char* value = std::getenv(HostName(utf8_name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) {
    return pw->pw_name;
  }
  std::string name = HostLookup("LOGNAME");
  return name.empty() ? HostLookup("USER") : name;
}

fs::path HomeFolder() {
  std::string home = HostLookup("HOME");
  if (!home.empty()) return home;
  const passwd* pw = ::getpwuid(::geteuid());
  return pw != nullptr && pw->pw_dir != nullptr ? fs::path(pw->pw_dir) : fs::path("/");
}

// HOMEDRIVE and HOMEPATH of the home folder.
std::pair<std::string, std::string> HomeParts() {
  std::string system = SystemPath(HomeFolder());
  if (system.size() >= 2 && system[1] == ':') {
    std::string rest = system.substr(2);
    return {system.substr(0, 2), rest.empty() ? std::string("\\") : rest};
  }
  return {std::string(), system};
}

// Host-side fall-back for a variable, in 1252; "" when there is none.
std::string FallBack(std::string_view upper_name) {
  if (upper_name == "COMPUTERNAME") {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return std::string();
    return text::Utf8ToCp1252(host);
  }
  if (upper_name == "USERNAME") return text::Utf8ToCp1252(LoginName());
  if (upper_name == "HOMEDRIVE") return HomeParts().first;
  if (upper_name == "HOMEPATH") return HomeParts().second;
  if (upper_name == "APPDATA") {
    std::string config = HostLookup("XDG_CONFIG_HOME");
    return SystemPath(config.empty() ? HomeFolder() / ".config" : fs::path(config));
  }
  if (upper_name == "TEMP" || upper_name == "TMP") {
    std::string tmp = HostLookup("TMPDIR");
    return SystemPath(tmp.empty() ? fs::path("/tmp") : fs::path(tmp));
  }
  if (upper_name == "COMSPEC") return "/bin/sh";
  return std::string();
}

bool ValidName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string GetEnv(std::string_view name) {
  if (!ValidName(name)) return std::string();
  std::string value = HostLookup(text::Cp1252ToUtf8(name));
  if (!value.empty()) return text::Utf8ToCp1252(value);
  std::string upper(name);
  for (char& c : upper) c = UpperAsciiEnv(c);
  return FallBack(upper);
}

OsStatus SetEnv(std::string_view name, std::string_view value) {
  if (!ValidName(name) || value.find('\0') != std::string_view::npos) {
    return OsStatus::Error(kInvalidParameter, "set environment variable " + std::string(name));
  }
  // An existing variable keeps the spelling of its name.
  const std::string host_name = HostName(text::Cp1252ToUtf8(name));
  if (::setenv(host_name.c_str(), text::Cp1252ToUtf8(value).c_str(), 1) != 0) {
    return OsStatus::FromErrno(errno, "set environment variable " + std::string(name));
  }
  return OsStatus::Ok();
}

OsStatus UnsetEnv(std::string_view name) {
  if (!ValidName(name)) {
    return OsStatus::Error(kInvalidParameter, "unset environment variable " + std::string(name));
  }
  if (::unsetenv(HostName(text::Cp1252ToUtf8(name)).c_str()) != 0) {
    return OsStatus::FromErrno(errno, "unset environment variable " + std::string(name));
  }
  return OsStatus::Ok();
}

}  // namespace plat::os
