#pragma once
// Test fixture for plat::os: a temporary folder that serves as drives F: and C:,
// with XDG_DATA_HOME, HOME and the drive variables pointed into it and restored
// afterwards, plus small helpers that touch the host side directly.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat::os {

class OsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plat_os_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "F");
    std::filesystem::create_directories(root_ / "C");
    std::filesystem::create_directories(root_ / "home");
    SetHostEnv("JUV_DRIVE_F", (root_ / "F").string());
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("HOME", (root_ / "home").string());
    SetHostEnv("JUV_CURRENT_DRIVE", std::nullopt);
    SetHostEnv("JUV_UNC_ROOT", std::nullopt);
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_env_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // Sets (or, with nullopt, removes) a host variable for this test only.
  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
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

  // Writes a host file (relative to the root), making its folders.
  std::filesystem::path MakeHostFile(const std::string& relative, const std::string& content) {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  static std::string ReadHostFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Every name in a host folder, hidden ones included, sorted.
  static std::vector<std::string> HostNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path root_;

 private:
  std::map<std::string, std::optional<std::string>> saved_env_;
};

}  // namespace plat::os
