#pragma once
// Test fixture of the job core: drive C: (the workstation, with C:\Temp\) and
// the data root F: in a temporary folder, the sample table, a fixed clock,
// tables in ANSI and a test responder that fails the test on any box it was
// not told to expect.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/util/conversions.h"
#include "platform/base/thread_settings.h"
#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "util/batch/job_outcome.h"
#include "util/batch/testing/sample_job.h"

namespace juv {

class BatchJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_batch");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Temp");
    std::filesystem::create_directories(root_ / "F");
    sandbox_->SetEnv("JUV_DRIVE_C", (root_ / "C").string());
    sandbox_->SetEnv("JUV_DRIVE_F", (root_ / "F").string());
    sandbox_->SetEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    sandbox_->SetEnv("HOME", (root_ / "home").string());
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    oMainWindow().lCharset_ANSI = true;
    charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
    settings_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 14, .minute = 3, .second = 22});
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
    testing::MakeSampleTable(root_ / "F");
    ClearJobOutcome();
  }

  void TearDown() override {
    (void)plat::table::CurrentTableContext().CloseAll();
    plat::os::SetDesktopOpener(previous_opener_);
    plat::os::ClearTestClock();
    plat::CurrentSettings() = settings_;
    SetCharsetSettings(charset_);
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    EXPECT_EQ(responder_.pending(), 0u) << "scripted answers left over";
    sandbox_.reset();
  }

  std::string Get(const std::string& relative) const { return sandbox_->Get(relative); }
  void Put(const std::string& relative, const std::string& bytes) {
    (void)sandbox_->Put(relative, bytes);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(root_ / relative));
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  static constexpr const char* kReport = "C/Temp/Beispiel_Lauf.txt";
  static constexpr const char* kTable = "F/ALLGEM/DATEN/KUNDEN.DBF";

  // The sample job; the exit code of a program end, or -1 when it returned.
  int RunSample() {
    try {
      (void)testing::BEISPIEL_LAUF();
    } catch (const ProgramEnd& end) {
      return end.exit_code();
    }
    return -1;
  }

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

  std::filesystem::path root_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  std::vector<std::string> opened_;

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings settings_;
  CharsetSettings charset_;
  plat::os::DesktopOpener previous_opener_;
};

}  // namespace juv
