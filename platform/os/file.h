#pragma once
// One open file, for readers and writers that keep a file open between calls:
// record-by-record readers of large imports, protocol files written line by
// line. Whole files are better read and written with file_ops.h.
//
// A File owns its descriptor and closes it when destroyed, so a break that
// unwinds past the owner leaks nothing; Close() is for callers that want to
// know whether the close worked. Move-only.
// A File belongs to one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/os_status.h"

namespace plat::os {

class File {
 public:
  enum class Access { kRead, kWrite, kReadWrite };
  enum class From { kStart, kCurrent, kEnd };

  // Opens an existing file at position 0.
  static OsResult<File> Open(std::string_view path, Access access);
  // Makes the file, or empties an existing one, open for reading and writing.
  // A new file keeps the case of its name. A link at the name (dangling or
  // not), or anything but a plain file of one name, is refused with
  // kAccessDenied and left as it is: nothing is written through it.
  static OsResult<File> Create(std::string_view path);
  // Makes a new file, readable and writable by its owner only from the call
  // that makes it, open for writing; refuses a name that exists, a link
  // included. The one descriptor serves all writes: a name opened again
  // could meanwhile stand for another file.
  static OsResult<File> CreateOwnerOnly(std::string_view path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // The system path the file was opened with, for messages.
  const std::string& path() const { return path_; }

  // Up to `max_bytes` from the current position; fewer at the end, "" past it.
  OsResult<std::string> Read(size_t max_bytes);
  OsStatus Write(std::string_view bytes);
  // Moves the position and returns the new one.
  OsResult<int64_t> Seek(int64_t offset, From from);
  OsResult<int64_t> Size() const;
  // Writes what the system holds for the file to the disk.
  OsStatus Sync();
  OsStatus Close();

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

}  // namespace plat::os
