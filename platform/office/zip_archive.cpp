#include "platform/office/zip_archive.h"

#include <zip.h>
#include <zlib.h>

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
    Result<std::string> bytes = reader->Read(source.name);
    if (!bytes.ok()) return bytes.status();
    const uint32_t packed_crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes->data()),
              static_cast<uInt>(bytes->size())));
    if (bytes->size() != size || packed_crc != *crc) {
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

Result<std::string> ZipReader::Read(const std::string& name) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(handle_->za, name.c_str(), 0, &st) != 0) {
    return Status::NotFound("Eintrag fehlt: " + name);
  }
  zip_file_t* file = zip_fopen(handle_->za, name.c_str(), 0);
  if (file == nullptr) {
    return Status::Corruption(name + ": " + ZipErrorText(handle_->za));
  }
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.size));
  zip_int64_t got = 0;
  size_t done = 0;
  while (done < bytes.size() &&
         (got = zip_fread(file, bytes.data() + done, bytes.size() - done)) > 0) {
    done += static_cast<size_t>(got);
  }
  // A last read at the end lets libzip compare the entry's CRC.
  char probe;
  const zip_int64_t tail = got < 0 ? got : zip_fread(file, &probe, 1);
  zip_fclose(file);
  if (got < 0 || tail < 0 || done != bytes.size()) {
    return Status::Corruption("Eintrag " + name + " ist beschädigt");
  }
  return bytes;
}

}  // namespace plat::office
