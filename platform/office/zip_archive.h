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
  std::string name;             // the entry's name in the archive
  std::filesystem::path file;   // where its bytes come from
};

// Adds every source to `archive`. Two sources of one name are refused
// (InvalidArgument) and a source that cannot be read is refused (NotFound,
// AccessDenied) before the archive is touched.
Status ZipFiles(const std::filesystem::path& archive, const std::vector<ZipSource>& sources);

// Opens `archive` again and reads every source's entry through: the entry
// must exist, decompress, and have the source file's size and CRC-32.
Status VerifyZip(const std::filesystem::path& archive, const std::vector<ZipSource>& sources);

// Reads entries of an existing archive.
class ZipReader {
 public:
  static Result<ZipReader> Open(const std::filesystem::path& archive);
  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  bool Has(const std::string& name) const;
  // The entry's bytes; NotFound when there is none.
  Result<std::string> Read(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  struct Handle;
  explicit ZipReader(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// CRC-32 of a whole file, as zip entries carry it.
Result<uint32_t> FileCrc32(const std::filesystem::path& file, uint64_t* size);

}  // namespace plat::office
