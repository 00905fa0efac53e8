#pragma once
// Test fixture of the standard jobs: drive C: (with C:\Temp\) and the data
// root F: in a temporary folder, a fixed clock, tables in ANSI, a secrets
// file of the test's own, and a responder that fails the test on any box
// it was not told to expect.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/util/conversions.h"
#include "platform/base/thread_settings.h"
#include "platform/os/clock.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_outcome.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {

class StandardJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_jobs_standard");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Temp");
    std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "DATEN");
    sandbox_->SetEnv("JUV_DRIVE_C", (root_ / "C").string());
    sandbox_->SetEnv("JUV_DRIVE_F", (root_ / "F").string());
    sandbox_->SetEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    sandbox_->SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    sandbox_->SetEnv("HOME", (root_ / "home").string());
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().lCharset_ANSI = true;
    charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
    settings_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
    plat::CurrentSettings().soft_seek = true;
    SetSpecialFunctionsCheck([](std::string_view answer) { return answer == "geheim"; });
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 14, .minute = 3, .second = 22});
    ClearJobOutcome();
  }

  void TearDown() override {
    plat::table::TableFile::FailNthWrite(0);
    SetSpecialFunctionsCheck({});
    (void)plat::table::CurrentTableContext().CloseAll();
    plat::os::ClearTestClock();
    plat::CurrentSettings() = settings_;
    SetCharsetSettings(charset_);
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    EXPECT_EQ(responder_.pending(), 0u) << "scripted answers left over";
    sandbox_.reset();
  }

  // The secrets file, owner-only, with `lines` ("NAME=value").
  void Secrets(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::filesystem::path file = sandbox_->Put("config/tonvera/secrets.ini", text);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // A table below F:\ALLGEM\DATEN\: from its description when there is one,
  // else one character field KEY; with `rows` records of KEY "1", "2", ...
  void MakeTable(const std::string& name, int rows = 0) {
    std::vector<plat::table::FieldDescriptor> fields;
    dbcopy::DdfDescription d;
    const std::string ddf = JUV_SOURCE_DIR "/resources/ddf/" + name + ".DDF";
    if (std::filesystem::exists(ddf) &&
        dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) {
      for (const dbcopy::DdfField& f : d.aFelder) {
        fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
      }
    } else {
      fields.push_back({"KEY", 'C', 10, 0, 0});
    }
    const std::filesystem::path file = root_ / "F" / "ALLGEM" / "DATEN" / (name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok());
    if (rows == 0) return;
    plat::table::OpenOptions options;
    options.path = file;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (int i = 1; i <= rows; ++i) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put(1, plat::Value(std::to_string(i))).ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
  }

  bool Use(const std::string& name, const std::string& mode = "EXCLUSIVE") {
    return JUV_USE(name, name, {}, mode, R"(F:\ALLGEM\DATEN\)");
  }

  plat::table::WorkArea& Area(const std::string& alias) {
    return *plat::table::CurrentTableContext().Find(alias);
  }

  // Appends one record of field values to the table open under `alias`.
  void Add(const std::string& alias,
           const std::vector<std::pair<std::string, std::string>>& values) {
    plat::table::WorkArea& area = Area(alias);
    ASSERT_TRUE(area.AppendBlank().ok());
    for (const auto& [field, value] : values) {
      ASSERT_TRUE(area.Put(field, plat::Value(value)).ok()) << field;
    }
    ASSERT_TRUE(area.Commit().ok());
  }

  // Every record of the table open under `alias` that is not deleted, as
  // the trimmed values of `fields` joined by "|".
  std::vector<std::string> Rows(const std::string& alias, const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    plat::table::WorkArea& area = Area(alias);
    const uint32_t count = area.RecordCount().value_or(0);
    for (uint32_t r = 1; r <= count; ++r) {
      if (!area.Goto(r).ok() || area.deleted()) continue;
      std::string row;
      for (const std::string& field : fields) {
        if (!row.empty()) row += "|";
        row += plat::xbase::Trim(area.Get(field).value_or(plat::Value("")).AsString());
      }
      rows.push_back(row);
    }
    return rows;
  }

  // A service answer: Alt+Y, then the special-functions password.
  void Service() {
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerText("geheim");
  }

  // The lines of the last MELDUNG.
  std::vector<std::string> LastMeldung() const {
    std::vector<TestResponder::Shown> shown = responder_.shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->kind == BoxKind::kMeldung) return it->lines;
    }
    return {};
  }

  // Runs `run`; the exit code of a program end, or -1 when it returned.
  template <typename F>
  int Run(F run) {
    try {
      run();
    } catch (const ProgramEnd& end) {
      return end.exit_code();
    }
    return -1;
  }

  std::filesystem::path root_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  std::optional<plat::os::testing::HostSandbox> sandbox_;

 private:
  plat::ThreadSettings settings_;
  CharsetSettings charset_;
};

}  // namespace juv
