#pragma once
// Whether the file system under the data root lets this program share the
// tables with other workstations. Locks here are flock() for the share mode
// of an open and byte-range locks for records (DESIGN.md, section 6). The
// Linux NFS client sends flock() to the server as a lock on the whole file
// unless the mount says local_lock=flock: a SHARED open then holds a read
// lock on every byte and conflicts with every record lock of another
// workstation. With local_lock=all (or posix) record locks stay on this
// workstation and others never see them. Only local_lock=flock keeps both.
// The mount is found in the mount table's text (/proc/self/mounts), so tests
// hand in a table of their own.
// Thread safety: any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::os {

// One line of the mount table.
struct MountEntry {
  std::string device;
  std::filesystem::path mount_point;
  std::string type;
  std::string options;  // comma-separated, as in the table
};

// The mount that holds `path` (absolute): the entry with the longest mount
// point above it, the last one of equal mount points. nullopt when none does.
std::optional<MountEntry> MountOf(std::string_view mount_table, const std::filesystem::path& path);

// One line for the system log when the mount that holds `data_root` breaks
// sharing with other workstations; nullopt when it does not (local file
// systems, NFS with local_lock=flock).
std::optional<std::string> SharingProblem(std::string_view mount_table,
                                          const std::filesystem::path& data_root);

// Start-up check: reads /proc/self/mounts and writes SharingProblem's line,
// if any, to the system log (syslog, warning). Nothing when the table
// cannot be read.
void LogSharingProblem(const std::filesystem::path& data_root);

}  // namespace plat::os
