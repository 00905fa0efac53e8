#pragma once
// A file of the SQL export (the script, the error log), written beside its
// final name ("<name>.tmp") and renamed over it by Commit, so that a run
// that ends on the way leaves the old file as it was. The file is readable
// by its owner only from its creation on: the script carries card-number
// fields as stored.
//
// Lines are collected in a buffer and written in large pieces; the first
// write failure is kept and reported by Commit.
//
// Failures show the export's messages ("Temporäre Datei konnte nicht
// gelöscht werden:" with a retry, "Fehler bei Dateianlage!") and end the
// program through APPQUIT; the destructor removes what was not committed.
//
// Thread safety: one thread.

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/file.h"

namespace juv::sqlexport {

class DumpFile {
 public:
  // Creates the temporary file of `system_path`; ends the program when it
  // cannot be made.
  static DumpFile Create(const std::string& system_path);

  DumpFile(DumpFile&&) noexcept;
  DumpFile& operator=(DumpFile&&) = delete;
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;
  ~DumpFile();

  // `line` and CR LF.
  void WriteLine(std::string_view line) {
    char* p = Room(line.size() + 2);
    std::memcpy(p, line.data(), line.size());
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
    Wrote(p + line.size() + 2);
  }
  // Bytes as given.
  void Append(std::string_view bytes) {
    char* p = Room(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    Wrote(p + bytes.size());
  }
  // Room for `n` bytes written in place at the end; Wrote takes them up to
  // `end`. Writers of many small pieces fill the buffer this way without a
  // copy of their own.
  char* Room(size_t n) {
    if (capacity_ - size_ < n || capacity_ == 0) Reserve(n);
    return buffer_.get() + size_;
  }
  void Wrote(char* end) {
    size_ = static_cast<size_t>(end - buffer_.get());
    if (size_ >= kFlushSize) Flush();
  }

  // While held, nothing is written out of the buffer, so that the bytes
  // since an offset (size()) can be read again (View) and taken back
  // (Truncate): a row already written can still be moved behind a
  // statement it turns out to need.
  void Hold() { held_ = true; }
  void Release() {
    held_ = false;
    if (size_ >= kFlushSize) Flush();
  }
  // Bytes in the buffer; offsets for View and Truncate while held.
  size_t size() const { return size_; }
  std::string_view View(size_t at) const { return {buffer_.get() + at, size_ - at}; }
  void Truncate(size_t at) { size_ = at; }

  // Writes the rest, closes and renames over the final name; ends the
  // program when any of it failed.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  static constexpr size_t kFlushSize = 1 << 20;
  DumpFile(std::string path, std::string temp, plat::os::File file);
  void Flush();
  void Reserve(size_t n);
  [[noreturn]] void Fail(int code);

  std::string path_;
  std::string temp_;
  std::optional<plat::os::File> file_;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  int error_ = 0;
  bool committed_ = false;
  bool held_ = false;
};

}  // namespace juv::sqlexport
