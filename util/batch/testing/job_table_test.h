#pragma once
// Test fixture of jobs over the tables: drive C: (with C:\Temp\) and the data
// root F: in a temporary folder, a fixed clock in 2026, tables in ANSI, the
// service password "geheim", and the tables made from the project's own
// descriptions (resources/ddf) with their NTX files, in F:\ALLGEM\DATEN
// unless a job's own fixture puts a table elsewhere. A job's own fixture
// names its sandbox and adds what its jobs need.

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

class JobTableTest : public ::testing::Test {
 protected:
  explicit JobTableTest(std::string sandbox) : sandbox_name_(std::move(sandbox)) {}

  // The folder of table `name` below F: ("ALLGEM/DATEN").
  virtual std::string TableFolder(const std::string& name) const { return "ALLGEM/DATEN"; }

  // The same folder as the program names it ("F:\ALLGEM\DATEN\").
  std::string TablePath(const std::string& name) const {
    std::string path = "F:\\" + TableFolder(name) + "\\";
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }

  void SetUp() override {
    sandbox_.emplace(sandbox_name_);
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Temp");
    std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "DATEN");
    sandbox_->SetEnv("JUV_DRIVE_C", (root_ / "C").string());
    sandbox_->SetEnv("JUV_DRIVE_F", (root_ / "F").string());
    sandbox_->SetEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    sandbox_->SetEnv("HOME", (root_ / "home").string());
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().lCharset_ANSI = true;
    oMainWindow().lSuperUser = true;
    charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
    settings_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
    plat::CurrentSettings().soft_seek = true;
    SetSpecialFunctionsCheck([](std::string_view answer) { return answer == "geheim"; });
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 14, .minute = 3, .second = 22});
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

  // The table `name` from its description, empty, with its index files, in
  // its folder (`fields_left_out` are not made).
  void MakeTable(const std::string& name, const std::vector<std::string>& fields_left_out = {},
                 const std::vector<std::pair<std::string, int>>& widths = {}) {
    dbcopy::DdfDescription d;
    ASSERT_TRUE(dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d));
    std::vector<plat::table::FieldDescriptor> fields;
    for (const dbcopy::DdfField& f : d.aFelder) {
      bool out = false;
      for (const std::string& o : fields_left_out) out = out || o == f.name;
      int length = f.length;
      for (const auto& [field, width] : widths) length = field == f.name ? width : length;
      if (!out) fields.push_back({f.name, f.type[0], length, f.decimals, 0});
    }
    const std::filesystem::path folder = root_ / "F" / TableFolder(name);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = file;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const dbcopy::DdfKey& key : d.aKeys) {
      plat::table::IndexCreateOptions index;
      index.file = folder / (key.name + ".NTX");
      index.key_expression = key.expression;
      ASSERT_TRUE((*area)->CreateIndex(index).ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
  }

  // The answer of a service prompt (the password was given before).
  void Service() { responder_.AnswerKey(kKeySpecialFunctions); }

  // The lines of the last MELDUNG.
  std::vector<std::string> LastMeldung() const {
    std::vector<TestResponder::Shown> shown = responder_.shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->kind == BoxKind::kMeldung) return it->lines;
    }
    return {};
  }

  // Index names of `name` as its description lists them.
  static std::vector<std::string> Keys(const std::string& name) {
    dbcopy::DdfDescription d;
    if (!dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) return {};
    std::vector<std::string> keys;
    for (const dbcopy::DdfKey& key : d.aKeys) keys.push_back(key.name);
    return keys;
  }

  bool Use(const std::string& name, const std::string& mode = "EXCLUSIVE",
           std::optional<std::string> alias = std::nullopt) {
    return JUV_USE(name, alias.value_or(name), Keys(name), mode, TablePath(name));
  }

  // Appends one record of field values to the table open under `alias`.
  void Add(const std::string& alias,
           const std::vector<std::pair<std::string, std::string>>& values) {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->AppendBlank().ok());
    for (const auto& [field, value] : values) {
      ASSERT_TRUE(area->Put(field, plat::Value(value)).ok()) << field;
    }
    ASSERT_TRUE(area->Commit().ok());
  }

  // Every record of `alias` in `order`, the named fields joined by "|".
  std::vector<std::string> Rows(const std::string& alias, int order,
                                const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    if (area == nullptr || !area->SetOrder(order).ok()) return {"<not open>"};
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        plat::Result<plat::Value> v = area->Get(f);
        if (!row.empty()) row += "|";
        row += v.ok() ? v->AsString() : "<" + f + ">";
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::string Get(const std::string& relative) const { return sandbox_->Get(relative); }
  std::filesystem::path Put(const std::string& relative, const std::string& bytes) {
    return sandbox_->Put(relative, bytes);
  }
  void SetEnv(const std::string& name, const std::string& value) { sandbox_->SetEnv(name, value); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

  // The bytes of the files of `name` (DBF and NTX files) in one text.
  std::string TableBytes(const std::string& name) const {
    const std::string folder = "F/" + TableFolder(name) + "/";
    std::string bytes = Get(folder + name + ".DBF");
    for (const std::string& key : Keys(name)) bytes += "|" + Get(folder + key + ".NTX");
    return bytes;
  }

  // The first lines of every box shown, in order.
  std::vector<std::string> FirstLines() const {
    std::vector<std::string> firsts;
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kMeldung || shown.kind == BoxKind::kMsgBox) {
        firsts.push_back(shown.lines.empty() ? "" : shown.lines.front());
      }
    }
    return firsts;
  }

  // Runs `f`; the exit code of a program end, or -1 when it returned.
  template <typename F>
  int Ending(F&& f) {
    try {
      f();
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

 private:
  std::string sandbox_name_;
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings settings_;
  CharsetSettings charset_;
};

}  // namespace juv
