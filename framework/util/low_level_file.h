#pragma once
// Low-level file handles, the way the system's file routines use them: a file
// is opened or created and gets a number, read, written and positioned by that
// number, and closed; FError() tells how the last operation of this thread
// went, as the operating system numbers its errors (0: success, 2: file not
// found, 5: access denied ...; the positive form of platform/os's codes).
//
// A handle is an open file of platform/os (File): reads, writes and seeks
// work at one position, as the runtime's functions do; a file opened for
// writing starts at position 0, so appending callers seek to the end first.
// Handles are process-wide numbers from 1 on; -1 means the open failed.
//
// Thread safety: any thread. A handle must not be used by two threads at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace juv {

inline constexpr int kOpenRead = 0;
inline constexpr int kOpenWrite = 1;
inline constexpr int kOpenReadWrite = 2;

inline constexpr int kSeekStart = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

// Opens an existing file; -1 on failure (FError says why).
int FOpen(std::string_view path, int mode = kOpenRead);
// Creates a file, or empties an existing one; -1 on failure.
int FCreate(std::string_view path);
// Up to `count` bytes from the current position; fewer at the end of the file.
std::string FRead(int handle, size_t count);
// Writes `bytes`; returns the number written (0 on failure).
size_t FWrite(int handle, std::string_view bytes);
// Moves the position and returns the new one; -1 on failure.
int64_t FSeek(int handle, int64_t offset, int origin = kSeekStart);
// Closes the handle; false when it was no open handle or the close failed.
bool FClose(int handle);
// The error number of this thread's last operation, 0 after success.
int FError();

}  // namespace juv
