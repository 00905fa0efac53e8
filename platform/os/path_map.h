#pragma once
// System paths and host paths.
//
// System code keeps Windows paths as code page 1252 text: "F:\ALLGEM\DATEN\rbet.dbf",
// "C:\Tonvera\", "\ALLGEM\DATEN\", "LOCAX\x.ini", "\\SERVER\SHARE\A.TXT". This
// module is the one place that turns them into host paths:
//  - "\" and "/" both separate components; empty components are dropped.
//  - "X:" (any letter, either case) stands for the folder named by the environment
//    variable JUV_DRIVE_X, default ${XDG_DATA_HOME:-$HOME/.local/share}/tonvera/X.
//    "X:name" (no separator after the colon) counts from that folder as well.
//  - A path that starts with one "\" is on the current drive: JUV_CURRENT_DRIVE
//    (its first letter), default "C". There is no per-drive current folder.
//  - "\\SERVER\SHARE\rest" lies below JUV_UNC_ROOT, default
//    ${XDG_DATA_HOME:-$HOME/.local/share}/tonvera/UNC, as SERVER/SHARE/rest.
//  - A path that starts with "/" is already a host path (a data root such as
//    "/srv/tonvera" from the environment, with "\ALLGEM\..." appended to it).
//  - Anything else is relative to the process's working folder.
//  - Each component that exists is found regardless of case (1252 case folding,
//    compared with the names on disk read as UTF-8); an exact match wins, and of
//    several case variants the one with the smallest byte name. A component that
//    does not exist keeps the case it was given, and so does all that follows it.
//  - Names are converted from 1252 to UTF-8.
// "%TONVERA%" and other placeholders are not expanded here.
//
// Nothing is cached: every call looks at the disk, so a file made by another
// program is found at once. An exact match of the whole path costs one stat().
// Thread safety: any thread; the environment is read at each call.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::os {

// The host path of a system path. A path with a zero byte has none: the result
// is empty, and every operation of plat::os refuses it with kInvalidName.
std::filesystem::path HostPath(std::string_view system_path);

// The name in host folder `folder` of the entry `name` (UTF-8), by the rule
// HostPath follows for each component: `name` itself when it exists, else
// the case variant with the smallest byte name; nullopt when there is none.
// Files that belong together (a table and its memo file) are found this way.
std::optional<std::string> FindInFolder(const std::filesystem::path& folder, std::string_view name);

// The host folder of drive letter `drive` ('A'..'Z', either case).
std::filesystem::path DriveRoot(char drive);

// True when the drive's folder comes from the default (no JUV_DRIVE_X set).
// Such folders are made on first need; a configured one never is, so that a
// missing mount shows as a missing path instead of filling the local disk.
bool IsDefaultDriveRoot(char drive);

// The system form of a host path, for showing and for handing back to system
// code: "X:\..." below the folder of a drive (the longest match wins), the host
// path itself (in 1252) otherwise. HostPath(SystemPath(p)) finds p again.
std::string SystemPath(const std::filesystem::path& host_path);

// The host path of a system path as people see it in messages, windows and
// logs: 1252 text, "/" between components, a closing "/" when the system
// path ends with a separator (a folder). A path without a host path (a zero
// byte) is shown as given.
std::string ShownPath(std::string_view system_path);

// `text` with each host path in it written with "/" only: a data root given
// as a host path ("/srv/tonvera") followed by a system part ("\TEMP\x.txt")
// reads "/srv/tonvera/TEMP/x.txt". A host path is a word (between blanks,
// tabs or line ends) that starts with "/", after opening quotes or
// brackets, or whose "/" follows a colon or an equals sign ("Datei:/srv");
// nothing else changes.
std::string OneKindOfSeparator(std::string_view text);

// True for "X:\...", "\\SERVER\..." and host paths "/...": paths that do not
// depend on a current drive or folder.
bool IsFullPath(std::string_view system_path);

}  // namespace plat::os
