#include "platform/os/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/os/clock.h"
#include "platform/os/path_map.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

// Iterative wildcard match with one backtrack point for the last "*".
bool Match(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      star_n = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++star_n;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool HasLetter(std::string_view letters, char wanted) {
  return std::any_of(letters.begin(), letters.end(),
                     [wanted](char c) { return text::UpperByte1252(c) == wanted; });
}

}  // namespace

bool MatchesMask(std::string_view pattern, std::string_view name) {
  const std::string p = text::Upper1252(pattern);
  if (p == "*.*") return true;
  return Match(p, text::Upper1252(name));
}

OsResult<std::vector<DirEntry>> ListDirectory(std::string_view mask, std::string_view attributes) {
  size_t cut = mask.find_last_of("\\/");
  std::string_view folder, pattern;
  if (cut != std::string_view::npos) {
    folder = mask.substr(0, cut + 1);
    pattern = mask.substr(cut + 1);
  } else if (mask.size() >= 2 && mask[1] == ':') {
    folder = mask.substr(0, 2);
    pattern = mask.substr(2);
  } else {
    pattern = mask;
  }
  if (pattern.empty()) pattern = "*.*";

  const fs::path host_folder = folder.empty() ? fs::path(".") : HostPath(folder);
  if (host_folder.empty() || pattern.find('\0') != std::string_view::npos) {
    return OsStatus::Error(kInvalidName, "list " + std::string(mask) + ": invalid name");
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host_folder.c_str()), ::closedir);
  if (!dir) {
    int err = errno;
    if (err == ENOENT) err = ENOTDIR;  // the folder of a listing: a path, not a file
    return OsStatus::FromErrno(err, "list " + std::string(mask));
  }

  const bool want_folders = HasLetter(attributes, 'D');
  const bool want_hidden = HasLetter(attributes, 'H');
  std::vector<DirEntry> rows;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view host_name = entry->d_name;
    if (host_name == "." || host_name == "..") continue;
    std::string name = text::Utf8ToCp1252(host_name);
    if (!MatchesMask(pattern, name)) continue;
    const bool hidden = name[0] == '.';
    if (hidden && !want_hidden) continue;
    struct stat st;
    if (::stat((host_folder / host_name).c_str(), &st) != 0) continue;  // gone or dangling
    const bool is_folder = S_ISDIR(st.st_mode);
    if (is_folder && !want_folders) continue;

    DirEntry row;
    row.name = std::move(name);
    row.size = is_folder ? 0 : static_cast<int64_t>(st.st_size);
    const LocalTime changed = FromUnixTime(st.st_mtim.tv_sec);
    row.date = changed.date;
    row.time = FormatTime(changed);
    if (is_folder) row.attributes += 'D';
    if (hidden) row.attributes += 'H';
    if ((st.st_mode & S_IWUSR) == 0) row.attributes += 'R';
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), [](const DirEntry& a, const DirEntry& b) {
    const std::string ua = text::Upper1252(a.name), ub = text::Upper1252(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return rows;
}

}  // namespace plat::os
