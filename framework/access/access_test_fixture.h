#pragma once
// Test fixture for the parameter and configuration files: a temporary folder
// that serves as drive F: (data root "F:") and drive C: (workstation home
// "C:\Tonvera\"), fresh PUBLIC variables and configuration, and a test
// responder that takes each box's default answer and records it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/os/testing/host_sandbox.h"

namespace juv {

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("fw_access_test");
    root_ = sandbox_->root();
    for (const char* folder : {"F/ALLGEM/INITS", "C/Tonvera/LOCAX", "home", "xdg"}) {
      std::filesystem::create_directories(root_ / folder);
    }
    SetHostEnv("JUV_DRIVE_F", (root_ / "F").string());
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("HOME", (root_ / "home").string());
    SetHostEnv("TONVERA", std::nullopt);
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
  }

  void TearDown() override {
    sandbox_.reset();
  }

  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  // Host files relative to the root: "F/ALLGEM/INITS/X.QPI".
  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }

  void WriteHost(const std::string& relative, const std::string& bytes) {
    sandbox_->Put(relative, bytes);
  }

  std::string ReadHost(const std::string& relative) const { return sandbox_->Get(relative); }

  bool HostExists(const std::string& relative) const {
    return std::filesystem::exists(Host(relative));
  }

  // The lines of every MELDUNG shown, each box's lines joined by "|".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind != BoxKind::kMeldung && s.kind != BoxKind::kMsgBox) continue;
      std::string joined;
      for (const std::string& line : s.lines) joined += (joined.empty() ? "" : "|") + line;
      boxes.push_back(joined);
    }
    return boxes;
  }

  bool ProgramEnded() const {
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kAppQuit) return true;
    }
    return false;
  }

  std::filesystem::path root_;
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  TestResponder responder_{TestResponder::Policy::kTakeDefault};
  ResponderScope responder_scope_{responder_};
};

}  // namespace juv
