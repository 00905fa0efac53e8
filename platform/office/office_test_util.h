#pragma once
// Test helpers: a temporary folder and Debian's python3 with openpyxl and
// xlwt as an independent writer and reader of workbooks.

#include <stdio.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace plat::office {

class OfficeTempDir {
 public:
  OfficeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "officetest.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~OfficeTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  OfficeTempDir(const OfficeTempDir&) = delete;
  OfficeTempDir& operator=(const OfficeTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  std::filesystem::path Put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

// Runs a script with /usr/bin/python3 and returns what it printed; both in
// code page 1252 like the test's own literals. "<failed>" when it did not
// end with 0.
inline std::string RunPython(const std::filesystem::path& folder, const std::string& script) {
  const std::filesystem::path file = folder / "check.py";
  {
    std::ofstream out(file);
    out << "# -*- coding: cp1252 -*-\n" << script;
  }
  const std::string command =
      "PYTHONIOENCODING=cp1252 /usr/bin/python3 '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<failed>";
  std::string output;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  const int rc = pclose(pipe);
  return rc == 0 ? output : "<failed>" + output;
}

}  // namespace plat::office
