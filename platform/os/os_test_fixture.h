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

#include "platform/os/testing/host_sandbox.h"

namespace plat::os {

class OsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("plat_os_test");
    root_ = sandbox_->root();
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
    sandbox_.reset();
  }

  // Sets (or, with nullopt, removes) a host variable for this test only.
  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  // Writes a host file (relative to the root), making its folders.
  std::filesystem::path MakeHostFile(const std::string& relative, const std::string& content) {
    return sandbox_->Put(relative, content);
  }

  static std::string ReadHostFile(const std::filesystem::path& p) {
    return testing::HostSandbox::Read(p);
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
  std::optional<testing::HostSandbox> sandbox_;
};

}  // namespace plat::os
