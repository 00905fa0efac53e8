#pragma once
// Shared by the fuzz targets: a temporary folder per process into which each
// input is written as the files a target opens, and the input split into
// the parts that become those files.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace plat::fuzz {

// The process's folder, removed at exit.
inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "juvfuzz.XXXXXX").string();
    std::filesystem::path made = mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return made;
  }();
  return folder;
}

// Writes `bytes` as `name` in the folder, replacing what was there.
inline std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = Folder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Reads the input front to back.
class Input {
 public:
  Input(const uint8_t* data, size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t b = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }
  // A part whose length (two bytes, little endian) comes first.
  std::string_view Part() {
    const size_t n = Byte() | static_cast<size_t>(Byte()) << 8;
    const std::string_view part = rest_.substr(0, n);
    rest_.remove_prefix(part.size());
    return part;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace plat::fuzz
