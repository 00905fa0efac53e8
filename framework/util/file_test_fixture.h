#pragma once
// Test fixture of the file, log and starter routines: a temporary folder that
// serves as drives C: and F: (the data root), a fixed clock, fresh
// configuration and PUBLICs, and a test responder that fails the test on any
// box it was not told to expect.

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
#include "platform/os/clock.h"
#include "platform/os/testing/host_sandbox.h"

namespace juv {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("fw_util_files");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "TEMP");
    std::filesystem::create_directories(root_ / "F");
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("JUV_DRIVE_F", (root_ / "F").string());
    SetHostEnv("JUV_UNC_ROOT", (root_ / "UNC").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("HOME", (root_ / "home").string());
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    oMainWindow().PORT_ID = "WS07";
    plat::os::SetTestClock(FixedNow());
  }

  void TearDown() override {
    plat::os::ClearTestClock();
    sandbox_.reset();
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    EXPECT_EQ(responder_.pending(), 0u) << "scripted answers left over";
  }

  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  // A host file below the root ("C/TEMP/A.TXT"), folders made as needed.
  std::filesystem::path Put(const std::string& relative, const std::string& bytes) {
    return sandbox_->Put(relative, bytes);
  }

  std::string Get(const std::string& relative) const { return sandbox_->Get(relative); }

  bool Exists(const std::string& relative) const { return sandbox_->Exists(relative); }

  // The first lines of every MELDUNG and message box shown, in order.
  std::vector<std::string> FirstLines() const {
    std::vector<std::string> firsts;
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kMeldung || shown.kind == BoxKind::kMsgBox) {
        firsts.push_back(shown.lines.empty() ? "" : shown.lines.front());
      }
    }
    return firsts;
  }

  // 16.12.2026 04:30:12.
  static plat::os::LocalTime FixedNow() {
    return {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 4, .minute = 30, .second = 12};
  }

  std::filesystem::path root_;
  MainWindowConfigScope config_scope_;
  PublicVarsScope publics_scope_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
};

}  // namespace juv
