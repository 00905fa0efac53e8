#pragma once
// Directory listings by mask, as the system's directory function returns them.
//
// A mask is a system path whose last component may hold the wildcards "*" (any
// run of characters, also none) and "?" (exactly one character): "C:\TEMP\*.DBF",
// "K??.NTX", "*.*". Names are compared regardless of case (1252 folding); "*.*"
// matches every name, with or without a dot. The folder part is found like any
// system path (path_map.h).
// Rows come sorted by name ignoring case, so a listing does not depend on the
// order the disk keeps. The entries "." and ".." are never listed.
// Thread safety: any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.h"
#include "platform/os/os_status.h"

namespace plat::os {

struct DirEntry {
  std::string name;        // without folder, code page 1252
  int64_t size = 0;        // bytes; 0 for a folder
  plat::Date date;         // last change, local time
  std::string time;        // last change, "hh:mm:ss"
  std::string attributes;  // "D" folder, "H" hidden (name begins with "."), "R" read-only
};

// Lists the entries that match `mask`. Without attribute letters only plain
// visible files are listed; "D" adds folders, "H" adds hidden entries (letters in
// any case, others ignored). A folder part that does not exist gives
// kPathNotFound; a mask that matches nothing gives an empty list.
OsResult<std::vector<DirEntry>> ListDirectory(std::string_view mask,
                                              std::string_view attributes = {});

// True when `name` matches the wildcard pattern `pattern` (both 1252),
// regardless of case.
bool MatchesMask(std::string_view pattern, std::string_view name);

}  // namespace plat::os
