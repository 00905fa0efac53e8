#pragma once
// Paths the user types into the table tools or picks in their file dialog.
//
// They come in the system's form ("F:\ALLGEM\DATEN\RBET.DBF") or, from the
// file dialog and from users at a Linux desktop, in the host's form
// ("/srv/tonvera/ALLGEM/DATEN/rbet.dbf"). Both are taken as they stand: a host
// path that lies below a drive's folder becomes that drive's path, any other
// host path stays a host path, and nothing is changed in case (a host file
// system tells "rbet.dbf" from "RBET.DBF").
//
// Thread safety: any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace juv {

// `text` trimmed, and in the drive's form when it is a host path below the
// folder of a drive; otherwise unchanged.
std::string TakenPath(std::string_view text);

// The 0-based position of the last separator ("\" or "/") in `path`, npos
// when there is none.
size_t LastSeparator(std::string_view path);

// The folder of `path` up to and with its last separator; "" without one.
std::string FolderOf(std::string_view path);

// The position of `extension` (such as ".DBF") in `path`, in any case; npos
// when it does not occur.
size_t FindExtension(std::string_view path, std::string_view extension);

}  // namespace juv
