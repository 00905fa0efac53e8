#include "platform/os/mount_check.h"

#include <syslog.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace plat::os {
namespace {

// The table writes blanks, tabs, newlines and backslashes in names as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                        (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// Whether `mount_point` is `path` or a folder above it, by whole components.
bool Holds(const std::filesystem::path& mount_point, const std::filesystem::path& path) {
  auto m = mount_point.begin();
  auto p = path.begin();
  for (; m != mount_point.end(); ++m, ++p) {
    if (m->empty()) continue;  // a trailing separator
    if (p == path.end() || *m != *p) return false;
  }
  return true;
}

std::optional<std::string> Option(std::string_view options, std::string_view name) {
  std::istringstream in{std::string(options)};
  for (std::string option; std::getline(in, option, ',');) {
    if (option.rfind(std::string(name) + "=", 0) == 0) return option.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<MountEntry> MountOf(std::string_view mount_table, const std::filesystem::path& path) {
  const std::filesystem::path target = path.lexically_normal();
  std::optional<MountEntry> best;
  size_t best_depth = 0;
  std::istringstream lines{std::string(mount_table)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, mount_point, type, options;
    if (!(fields >> device >> mount_point >> type >> options)) continue;
    MountEntry entry{Unescape(device), std::filesystem::path(Unescape(mount_point)), type, options};
    if (!Holds(entry.mount_point, target)) continue;
    const size_t depth = static_cast<size_t>(
        std::distance(entry.mount_point.begin(), entry.mount_point.end()));
    if (!best || depth >= best_depth) {
      best = std::move(entry);
      best_depth = depth;
    }
  }
  return best;
}

std::optional<std::string> SharingProblem(std::string_view mount_table,
                                          const std::filesystem::path& data_root) {
  const std::optional<MountEntry> mount = MountOf(mount_table, data_root);
  if (!mount || (mount->type != "nfs" && mount->type != "nfs4")) return std::nullopt;
  const std::string where = "data root " + data_root.string() + " lies on " + mount->type +
                            " (" + mount->device + " at " + mount->mount_point.string() + ")";
  const std::optional<std::string> local_lock = Option(mount->options, "local_lock");
  if (local_lock == "flock") return std::nullopt;
  if (local_lock == "all" || local_lock == "posix") {
    return where + " with local_lock=" + *local_lock +
           ": record locks are not seen by other workstations; mount it with local_lock=flock";
  }
  return where + " without local_lock=flock: a shared open locks the whole file and conflicts "
                 "with the record locks of other workstations; mount it with local_lock=flock";
}

void LogSharingProblem(const std::filesystem::path& data_root) {
  std::ifstream in("/proc/self/mounts");
  if (!in) return;
  std::stringstream table;
  table << in.rdbuf();
  std::error_code ec;
  std::filesystem::path root = std::filesystem::weakly_canonical(data_root, ec);
  if (ec) root = data_root;
  if (const std::optional<std::string> line = SharingProblem(table.str(), root)) {
    syslog(LOG_USER | LOG_WARNING, "%s", line->c_str());
  }
}

}  // namespace plat::os
