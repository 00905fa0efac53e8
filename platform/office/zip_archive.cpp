#include "platform/office/zip_archive.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>

namespace plat::office {
namespace {

std::string ZipErrorText(zip_t* archive) { return zip_strerror(archive); }

std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Refuses what would fail halfway through the archive: a double name or a
// file that cannot be read.
Status CheckSources(const std::vector<ZipSource>& sources) {
  std::set<std::string> names;
  for (const ZipSource& source : sources) {
    if (!names.insert(source.name).second) {
      return Status::InvalidArgument("zwei Dateien mit dem Namen " + source.name);
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source.file, ec)) {
      return Status::NotFound("Datei nicht gefunden: " + source.file.string());
    }
    std::ifstream in(source.file, std::ios::binary);
    if (!in) return Status::AccessDenied("Datei nicht lesbar: " + source.file.string());
  }
  return Status::Ok();
}

}  // namespace

Result<uint32_t> FileCrc32(const std::filesystem::path& file, uint64_t* size) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::AccessDenied("Datei nicht lesbar: " + file.string());
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t total = 0;
  std::string buffer(1 << 16, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    total += static_cast<uint64_t>(got);
  }
  if (in.bad()) return Status::IoError("Lesefehler: " + file.string());
  if (size != nullptr) *size = total;
  return static_cast<uint32_t>(crc);
}

Status ZipFiles(const std::filesystem::path& archive, const std::vector<ZipSource>& sources) {
  Status checked = CheckSources(sources);
  if (!checked.ok()) return checked;
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE, &code);
  if (za == nullptr) {
    return Status::IoError("Archiv " + archive.string() + ": " + OpenErrorText(code));
  }
  for (const ZipSource& source : sources) {
    zip_source_t* data = zip_source_file(za, source.file.c_str(), 0, -1);
    if (data == nullptr) {
      Status s = Status::IoError(source.file.string() + ": " + ZipErrorText(za));
      zip_discard(za);
      return s;
    }
    const zip_int64_t existing = zip_name_locate(za, source.name.c_str(), 0);
    bool added = false;
    if (existing >= 0) {
      added = zip_file_replace(za, static_cast<zip_uint64_t>(existing), data, 0) == 0;
    } else {
      added = zip_file_add(za, source.name.c_str(), data, ZIP_FL_ENC_UTF_8) >= 0;
    }
    if (!added) {
      zip_source_free(data);
      Status s = Status::IoError(source.name + ": " + ZipErrorText(za));
      zip_discard(za);
      return s;
    }
  }
  if (zip_close(za) != 0) {
    Status s = Status::IoError("Archiv " + archive.string() + ": " + ZipErrorText(za));
    zip_discard(za);
    return s;
  }
  return Status::Ok();
}

Status VerifyZip(const std::filesystem::path& archive, const std::vector<ZipSource>& sources) {
  Result<ZipReader> reader = ZipReader::Open(archive);
  if (!reader.ok()) return reader.status();
  for (const ZipSource& source : sources) {
    uint64_t size = 0;
    Result<uint32_t> crc = FileCrc32(source.file, &size);
    if (!crc.ok()) return crc.status();
    // Read in pieces, never more than the file has: a backup of a large
    // table is checked without holding it in memory.
    Result<std::unique_ptr<ZipEntryReader>> entry = reader->OpenEntry(source.name, size);
    if (!entry.ok()) return entry.status();
    uLong packed_crc = crc32(0L, Z_NULL, 0);
    uint64_t packed_size = 0;
    std::string buffer(1 << 16, '\0');
    while (true) {
      Result<size_t> got = (*entry)->Read(buffer.data(), buffer.size());
      if (!got.ok()) {
        return Status::Corruption("Eintrag " + source.name + " stimmt nicht mit der Datei überein");
      }
      if (*got == 0) break;
      packed_crc =
          crc32(packed_crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(*got));
      packed_size += *got;
    }
    if (packed_size != size || static_cast<uint32_t>(packed_crc) != *crc) {
      return Status::Corruption("Eintrag " + source.name + " stimmt nicht mit der Datei überein");
    }
  }
  return Status::Ok();
}

struct ZipReader::Handle {
  zip_t* za = nullptr;
  ~Handle() {
    if (za != nullptr) zip_discard(za);
  }
};

ZipReader::ZipReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::Open(const std::filesystem::path& archive) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (za == nullptr) {
    if (code == ZIP_ER_NOENT) return Status::NotFound("Archiv fehlt: " + archive.string());
    return Status::Corruption("Archiv " + archive.string() + ": " + OpenErrorText(code));
  }
  auto handle = std::make_unique<Handle>();
  handle->za = za;
  return ZipReader(std::move(handle));
}

bool ZipReader::Has(const std::string& name) const {
  return zip_name_locate(handle_->za, name.c_str(), 0) >= 0;
}

std::vector<std::string> ZipReader::Names() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(handle_->za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(handle_->za, static_cast<zip_uint64_t>(i), 0);
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

ZipEntryReader::ZipEntryReader(void* file, std::string name, uint64_t max_bytes)
    : file_(file), name_(std::move(name)), max_bytes_(max_bytes) {}

ZipEntryReader::~ZipEntryReader() { zip_fclose(static_cast<zip_file_t*>(file_)); }

Result<size_t> ZipEntryReader::Read(char* buffer, size_t size) {
  if (!failed_.ok()) return failed_;
  // One byte more than the cap may be asked for, so that an entry of
  // exactly the cap ends and a larger one is told apart.
  const uint64_t room = max_bytes_ - done_ + 1;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(size, room));
  const zip_int64_t got = zip_fread(static_cast<zip_file_t*>(file_), buffer, want);
  if (got < 0) {
    failed_ = Status::Corruption("Eintrag " + name_ + " ist beschädigt");
    return failed_;
  }
  done_ += static_cast<uint64_t>(got);
  if (done_ > max_bytes_) {
    failed_ = Status::Corruption("Eintrag " + name_ + " ist größer als " +
                                 std::to_string(max_bytes_ >> 20) + " MB");
    return failed_;
  }
  return static_cast<size_t>(got);
}

Result<std::unique_ptr<ZipEntryReader>> ZipReader::OpenEntry(const std::string& name,
                                                             uint64_t max_bytes) const {
  if (zip_name_locate(handle_->za, name.c_str(), 0) < 0) {
    return Status::NotFound("Eintrag fehlt: " + name);
  }
  zip_file_t* file = zip_fopen(handle_->za, name.c_str(), 0);
  if (file == nullptr) return Status::Corruption(name + ": " + ZipErrorText(handle_->za));
  return std::unique_ptr<ZipEntryReader>(new ZipEntryReader(file, name, max_bytes));
}

Result<std::string> ZipReader::Read(const std::string& name, uint64_t max_bytes) const {
  Result<std::unique_ptr<ZipEntryReader>> entry = OpenEntry(name, max_bytes);
  if (!entry.ok()) return entry.status();
  // Grown by what really comes out, never by the size the archive declares.
  std::string bytes;
  constexpr size_t kPiece = 64 << 10;
  while (true) {
    const size_t at = bytes.size();
    bytes.resize(at + kPiece);
    Result<size_t> got = (*entry)->Read(bytes.data() + at, kPiece);
    if (!got.ok()) return got.status();
    bytes.resize(at + *got);
    if (*got == 0) break;
  }
  return bytes;
}

}  // namespace plat::office
