#pragma once
// Helpers the file modules of plat::os share. Not for use outside platform/os.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace plat::os::internal {

// Writes all of `bytes`, the first write() taking the whole buffer. Returns 0 or
// an errno. Honours FailNthWriteForTest.
int WriteAll(int fd, std::string_view bytes);

// Makes the default folder of the drive of `system_path` when the path names a
// drive whose folder is the default and it is missing. Cheap when it exists.
void EnsureDefaultDriveRoot(std::string_view system_path);

// A fresh file beside `target` under an unpredictable name, opened
// O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW with mode 0666 (less the umask). Returns
// the fd or -1 with errno set; `temp` gets its path. See AtomicFile.
int CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& temp);

// rename() that refuses an existing target. Returns 0 or an errno.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace plat::os::internal
