#pragma once
// File and folder operations on system paths (see path_map.h), with the codes of
// os_status.h. They wrap single host calls; retry dialogs and messages are the
// callers' business.
//
// Files shared between workstations are never left half-written by this module:
// WriteFileAtomic and FileCopy write a temporary file beside the target (named
// ".<name>.<pid>.<n>.tmp", hidden from listings), sync it and rename it over the
// target, so a reader sees the old file or the new one and a failure keeps the
// old one. AppendToFile hands a whole entry to one write() on an O_APPEND file,
// so the lines of concurrent writers do not interleave.
// A file made here directly in the default folder of a drive (no JUV_DRIVE_X)
// makes that folder first; a configured drive folder is never made.
// Thread safety: any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/clock.h"
#include "platform/os/os_status.h"

namespace plat::os {

enum class IfExists { kFail, kReplace };

// A file (anything but a folder) exists at `path`.
bool FileExists(std::string_view path);
// A folder exists at `path`. A bare drive ("C:", "C:\") whose folder is the
// default counts as existing: it is made on first need.
bool DirExists(std::string_view path);

OsResult<int64_t> FileSize(std::string_view path);

// Removes a file. A missing file gives kFileNotFound (kPathNotFound when its
// folder is missing too), a folder kAccessDenied.
OsStatus FileDelete(std::string_view path);

// Renames or moves a file or folder. An existing target gives kAlreadyExists
// unless `if_exists` is kReplace; another file system gives kNotSameDevice.
// A name that differs only in case renames the file to the new case.
OsStatus FileRename(std::string_view from, std::string_view to,
                    IfExists if_exists = IfExists::kFail);

// Makes one folder; its parent must exist (kPathNotFound otherwise), an existing
// one gives kAlreadyExists.
OsStatus MakeDir(std::string_view path);
// Makes every missing level of `path`; an existing folder is success.
OsStatus MakeDirs(std::string_view path);
// Removes an empty folder (kDirNotEmpty otherwise).
OsStatus RemoveDir(std::string_view path);

// Copies a file through a temporary file in the target's folder, keeping the
// source's modification time and permissions. The target folder must exist.
// On failure the target, if there was one, is unchanged.
OsStatus FileCopy(std::string_view from, std::string_view to, IfExists if_exists);
// The same for a file kept as data (a stored document): never over an
// existing target (kAlreadyExists, also when another writer got there first)
// and without execute, set-user and set-group bits, whatever the source had.
OsStatus FileCopyAsData(std::string_view from, std::string_view to);

// Free bytes for this user on the file system of a drive ("C", "C:", "C:\") or
// of any system path.
OsResult<uint64_t> FreeSpace(std::string_view drive_or_path);

// Lets whoever may read the file run it too (a program copied from a server
// that dropped its execute bits).
OsStatus MakeRunnable(std::string_view path);

// Time of the last change of a file or folder, local time.
OsResult<LocalTime> FileTime(std::string_view path);
OsStatus SetFileTime(std::string_view path, const LocalTime& modified);

// The whole content, as it is on disk.
OsResult<std::string> ReadWholeFile(std::string_view path);
// Replaces the file's content atomically (temporary file, fsync, rename). An
// existing file keeps its permissions; its folder must exist.
OsStatus WriteFileAtomic(std::string_view path, std::string_view bytes);
// Appends `bytes` (an entry with its own line ends) with one write, making the
// file when it is missing. A link at the name, or anything but a plain file
// of one name, is refused with kAccessDenied and never written through.
OsStatus AppendToFile(std::string_view path, std::string_view bytes);

// What stands at `path`, without following a link: nothing, a plain file
// of one name, or anything else (a link, a folder, a device, a file with a
// second name). A run that moves or removes files another program may
// have put there acts only on plain files of one name.
enum class EntryKind { kNone, kPlainFile, kOther };
EntryKind EntryAt(std::string_view path);

// The content of a plain file of one name (never through a link) of at
// most `max_bytes`: a larger file is refused with kAccessDenied before
// anything is read, so a planted file of any size costs no memory.
OsResult<std::string> ReadPlainFile(std::string_view path, size_t max_bytes);

// Test seam: the n-th write (n >= 1) made by this module from now on fails as a
// full disk would; 0 switches it off. Counts writes of every thread.
void FailNthWriteForTest(int n);

}  // namespace plat::os
