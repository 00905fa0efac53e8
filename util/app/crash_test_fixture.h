#pragma once
// Test fixture of the error handler, the crash log and its mail: a temporary
// folder that serves as drives C: and F: (the data root), a fixed clock, fresh
// configuration and PUBLICs, a test responder, and loopback servers that
// stand in for the mail server and the internet-check host.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/base/runtime_error.h"
#include "platform/net/testing/loopback_server.h"
#include "platform/os/clock.h"
#include "platform/os/testing/host_sandbox.h"

namespace juv {

// The mail server and the internet-check host of the tests.
using plat::net::testing::LoopbackServer;

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_app_crash");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Tonvera");
    std::filesystem::create_directories(root_ / "F");
    std::filesystem::create_directories(root_ / "work");
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("JUV_DRIVE_F", (root_ / "F").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    SetHostEnv("HOME", (root_ / "home").string());
    SetHostEnv("USERNAME", "Ruzi Rorev");
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    oMainWindow().PORT_ID = "WS07";
    oMainWindow().User_Name = "Zidodod";
    plat::os::SetTestClock(FixedNow());
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "work");
  }

  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    plat::os::ClearTestClock();
    sandbox_.reset();
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    EXPECT_EQ(responder_.pending(), 0u) << "scripted answers left over";
  }

  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  std::filesystem::path Put(const std::string& relative, const std::string& bytes) {
    return sandbox_->Put(relative, bytes);
  }

  std::optional<std::string> Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static plat::os::LocalTime FixedNow() {
    return {plat::Date::FromYmd(2024, 3, 15), 10, 15, 42, 0};
  }

  std::filesystem::path root_;
  std::filesystem::path old_cwd_;
  MainWindowConfigScope config_scope_;
  PublicVarsScope public_scope_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
  std::optional<plat::os::testing::HostSandbox> sandbox_;
};

}  // namespace juv
