#pragma once
// Zip archives through libzip: packing files into an archive (created, or
// extended with same-named entries replaced), checking a written archive
// against its source files, and reading entries (the parts of an .xlsx).
// libzip writes a changed archive to a temporary file beside it and renames
// that over the old one at the end, so a failed run leaves the old archive as
// it was.
//
// Paths are host paths. Entry names are stored in UTF-8.
// Thread safety: no shared state; a ZipReader belongs to one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"

namespace plat::office {

struct ZipSource {
  std::string name;            // the entry's name in the archive
  std::filesystem::path file;  // where its bytes come from
};

// Adds every source to `archive`. Two sources of one name are refused
// (InvalidArgument) and a source that cannot be read is refused (NotFound,
// AccessDenied) before the archive is touched.
Status ZipFiles(const std::filesystem::path& archive, const std::vector<ZipSource>& sources);

// Opens `archive` again and reads every source's entry through: the entry
// must exist, decompress, and have the source file's size and CRC-32.
Status VerifyZip(const std::filesystem::path& archive, const std::vector<ZipSource>& sources);

// An entry opened for reading: its bytes as they come out of the
// decompressor, whatever size the archive declares, and never more than the
// cap the entry was opened with.
class ZipEntryReader {
 public:
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;
  ~ZipEntryReader();

  // Up to `size` next bytes into `buffer`; 0 at the end, once the entry's
  // CRC was checked. Corruption for a damaged entry or one that gives more
  // than its cap; after a failure every call fails again.
  Result<size_t> Read(char* buffer, size_t size);
  const std::string& name() const { return name_; }

 private:
  friend class ZipReader;
  ZipEntryReader(void* file, std::string name, uint64_t max_bytes);
  void* file_;  // zip_file_t
  std::string name_;
  uint64_t max_bytes_;
  uint64_t done_ = 0;
  Status failed_;
};

// The cap on an entry read whole: the parts of a workbook that are read in
// one piece stay far below it.
inline constexpr uint64_t kMaxEntryBytes = 64ull << 20;

// Reads entries of an existing archive.
class ZipReader {
 public:
  static Result<ZipReader> Open(const std::filesystem::path& archive);
  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  bool Has(const std::string& name) const;
  // The entry's bytes; NotFound when there is none, Corruption when it is
  // damaged or gives more than `max_bytes`.
  Result<std::string> Read(const std::string& name, uint64_t max_bytes = kMaxEntryBytes) const;
  // The entry for reading in pieces; the reader must not outlive this one.
  Result<std::unique_ptr<ZipEntryReader>> OpenEntry(const std::string& name,
                                                    uint64_t max_bytes) const;
  std::vector<std::string> Names() const;

 private:
  struct Handle;
  explicit ZipReader(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// CRC-32 of a whole file, as zip entries carry it.
Result<uint32_t> FileCrc32(const std::filesystem::path& file, uint64_t* size);

}  // namespace plat::office
