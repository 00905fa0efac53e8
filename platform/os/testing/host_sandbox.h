#pragma once
// Test support: a temporary host folder for one test, and host environment
// variables set for that test only. On destruction the variables get their
// old values back and the folder goes, with everything in it.
// Header-only; used by test programs, never by the programs.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace plat::os::testing {

class HostSandbox {
 public:
  explicit HostSandbox(const std::string& prefix = "juv_test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~HostSandbox() {
    for (const auto& [name, value] : saved_env_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ignored;
    // A test may have taken the owner's rights away to provoke a failure.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  HostSandbox(const HostSandbox&) = delete;
  HostSandbox& operator=(const HostSandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Sets (or, with nullopt, removes) a host variable until the sandbox ends.
  void SetEnv(const std::string& name, std::optional<std::string> value) {
    if (saved_env_.find(name) == saved_env_.end()) {
      const char* old = std::getenv(name.c_str());
      saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  // Makes folders below the root ("F/ALLGEM/DATEN").
  void MakeDirs(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
  }

  // Writes a host file below the root, making its folders.
  std::filesystem::path Put(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Get(const std::string& relative) const { return Read(root_ / relative); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_env_;
};

}  // namespace plat::os::testing
