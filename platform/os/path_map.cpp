#include "platform/os/path_map.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

std::string HostEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

fs::path UserHome() {
  std::string home = HostEnv("HOME");
  if (!home.empty()) return home;
  const passwd* pw = ::getpwuid(::geteuid());
  return pw != nullptr && pw->pw_dir != nullptr ? fs::path(pw->pw_dir) : fs::path("/");
}

fs::path TonveraDataFolder() {
  std::string xdg = HostEnv("XDG_DATA_HOME");
  fs::path base = xdg.empty() ? UserHome() / ".local" / "share" : fs::path(xdg);
  return base / "tonvera";
}

fs::path UncRoot() {
  std::string configured = HostEnv("JUV_UNC_ROOT");
  if (!configured.empty()) return configured;
  return TonveraDataFolder() / "UNC";
}

char CurrentDrive() {
  std::string configured = HostEnv("JUV_CURRENT_DRIVE");
  if (!configured.empty() && IsDriveLetter(configured[0])) return UpperAscii(configured[0]);
  return 'C';
}

std::string DriveVariable(char drive) { return std::string("JUV_DRIVE_") + UpperAscii(drive); }

bool Exists(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The name in `folder` that equals `component` regardless of case, or "" when none.
std::string FindCaseless(const fs::path& folder, std::string_view component) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::string();
  const std::string wanted = text::Upper1252(component);
  std::string best;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (text::Upper1252(text::Utf8ToCp1252(name)) != wanted) continue;
    if (best.empty() || name < best) best = std::string(name);
  }
  return best;
}

}  // namespace

std::optional<std::string> FindInFolder(const fs::path& folder, std::string_view name) {
  const fs::path here = folder.empty() ? fs::path(".") : folder;
  const std::string utf8(name);
  if (Exists(here / utf8)) return utf8;
  std::string found = FindCaseless(here, text::Utf8ToCp1252(name));
  if (found.empty()) return std::nullopt;
  return found;
}

fs::path DriveRoot(char drive) {
  std::string configured = HostEnv(DriveVariable(drive).c_str());
  if (!configured.empty()) return configured;
  return TonveraDataFolder() / std::string(1, UpperAscii(drive));
}

bool IsDefaultDriveRoot(char drive) { return HostEnv(DriveVariable(drive).c_str()).empty(); }

bool IsFullPath(std::string_view p) {
  if (p.size() >= 3 && IsDriveLetter(p[0]) && p[1] == ':' && IsSeparator(p[2])) return true;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') return true;
  return !p.empty() && p[0] == '/';
}

fs::path HostPath(std::string_view p) {
  // A zero byte would end the host path early and so change which file is
  // meant ("A.TXT\0" + anything): no host path at all.
  if (p.find('\0') != std::string_view::npos) return fs::path();
  fs::path root;
  size_t pos = 0;
  if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':') {
    root = DriveRoot(p[0]);
    pos = 2;
  } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    root = UncRoot();
    pos = 2;
  } else if (!p.empty() && p[0] == '/') {
    root = "/";
    pos = 1;
  } else if (!p.empty() && p[0] == '\\') {
    root = DriveRoot(CurrentDrive());
    pos = 1;
  }

  std::vector<std::string_view> components;
  while (pos < p.size()) {
    size_t end = pos;
    while (end < p.size() && !IsSeparator(p[end])) ++end;
    if (end > pos) components.push_back(p.substr(pos, end - pos));
    pos = end + 1;
  }

  fs::path exact = root;
  for (std::string_view c : components) exact /= text::Cp1252ToUtf8(c);
  if (exact.empty()) return root.empty() ? fs::path(".") : root;
  if (Exists(exact)) return exact;

  // Walk the components, matching each existing one regardless of case.
  fs::path result = root;
  const fs::path folder_of_relative = ".";
  bool parent_exists = true;
  for (std::string_view c : components) {
    const std::string utf8 = text::Cp1252ToUtf8(c);
    if (parent_exists && c != "." && c != "..") {
      const fs::path here = result.empty() ? folder_of_relative : result;
      if (std::optional<std::string> found = FindInFolder(here, utf8)) {
        result /= *found;
        continue;
      }
      parent_exists = false;
    }
    result /= utf8;
  }
  return result;
}

std::string SystemPath(const fs::path& host_path) {
  const fs::path target = host_path.lexically_normal();
  char best_drive = 0;
  size_t best_length = 0;
  fs::path best_rest;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const fs::path root = DriveRoot(drive).lexically_normal();
    const fs::path rest = target.lexically_relative(root);
    if (rest.empty() || *rest.begin() == "..") continue;
    const size_t length = root.native().size();
    if (length > best_length) {
      best_drive = drive;
      best_length = length;
      best_rest = rest;
    }
  }
  if (best_drive == 0) return text::Utf8ToCp1252(host_path.native());

  std::string result{best_drive, ':', '\\'};
  bool first = true;
  for (const fs::path& part : best_rest) {
    if (part == "." || part.empty()) continue;
    if (!first) result += '\\';
    result += text::Utf8ToCp1252(part.native());
    first = false;
  }
  return result;
}

std::string ShownPath(std::string_view system_path) {
  const fs::path host = HostPath(system_path);
  if (host.empty()) return std::string(system_path);
  std::string shown = text::Utf8ToCp1252(host.native());
  const bool folder =
      !system_path.empty() && (system_path.back() == '\\' || system_path.back() == '/');
  if (folder && shown.back() != '/') shown += '/';
  return shown;
}

std::string OneKindOfSeparator(std::string_view text) {
  constexpr const char* kBlanks = " \t\r\n";
  std::string out(text);
  size_t i = 0;
  while (i < out.size()) {
    if (std::strchr(kBlanks, out[i]) != nullptr) {
      ++i;
      continue;
    }
    size_t end = out.find_first_of(kBlanks, i);
    if (end == std::string::npos) end = out.size();
    size_t start = i;
    while (start < end && (out[start] == '"' || out[start] == '\'' || out[start] == '(' ||
                           out[start] == '[')) {
      ++start;
    }
    // Also after a colon or an equals sign: "Datei:/srv/x" names a path too.
    size_t slash = start;
    while (slash < end && out[slash] != '/') ++slash;
    const bool host_path =
        slash < end && (slash == start || out[slash - 1] == ':' || out[slash - 1] == '=');
    if (host_path) {
      for (size_t k = slash; k < end; ++k) {
        if (out[k] == '\\') out[k] = '/';
      }
    }
    i = end;
  }
  return out;
}

}  // namespace plat::os
