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
    buffer_.append(line);
    buffer_.append("\r\n");
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // Bytes as given.
  void Append(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize) Flush();
  }

  // Writes the rest, closes and renames over the final name; ends the
  // program when any of it failed.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  static constexpr size_t kFlushSize = 1 << 20;
  DumpFile(std::string path, std::string temp, plat::os::File file);
  void Flush();
  [[noreturn]] void Fail(int code);

  std::string path_;
  std::string temp_;
  std::optional<plat::os::File> file_;
  std::string buffer_;
  int error_ = 0;
  bool committed_ = false;
};

}  // namespace juv::sqlexport
