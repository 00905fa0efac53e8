#pragma once
// Test fixture of the Quistar jobs: drive C: (with C:\Temp\) and the data
// root F: in a temporary folder, a fixed clock, tables in ANSI, the service
// password "geheim", and tables made from the project's own descriptions
// (resources/ddf) with their NTX files in their department folders.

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
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {

class QuistarJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_jobs_quistar");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Temp");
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
    SetSpecialFunctionsCheck({});
    (void)plat::table::CurrentTableContext().CloseAll();
    plat::os::ClearTestClock();
    plat::CurrentSettings() = settings_;
    SetCharsetSettings(charset_);
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    EXPECT_EQ(responder_.pending(), 0u) << "scripted answers left over";
    sandbox_.reset();
  }

  // The department folder of `name` from its description ("ABTRECHT/DATEN").
  static std::string Folder(const std::string& name) {
    dbcopy::DdfDescription d;
    if (!dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) return {};
    std::string path = d.cPfad;
    for (const std::string root : {std::string("%TONVERA%"), PublicVars().Tonvera}) {
      if (!root.empty() && path.rfind(root, 0) == 0) path = path.substr(root.size());
    }
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  }

  // The table `name` from its description, empty, with its index files.
  void MakeTable(const std::string& name) {
    dbcopy::DdfDescription d;
    ASSERT_TRUE(dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d));
    std::vector<plat::table::FieldDescriptor> fields;
    for (const dbcopy::DdfField& f : d.aFelder) {
      fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
    }
    const std::filesystem::path folder = root_ / "F" / Folder(name);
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
      ASSERT_TRUE((*area)
                      ->CreateIndex(
                          {.file = folder / (key.name + ".NTX"), .key_expression = key.expression})
                      .ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
  }

  static std::vector<std::string> Keys(const std::string& name) {
    dbcopy::DdfDescription d;
    if (!dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) return {};
    std::vector<std::string> keys;
    for (const dbcopy::DdfKey& key : d.aKeys) keys.push_back(key.name);
    return keys;
  }

  bool Use(const std::string& name, const std::string& mode = "EXCLUSIVE") {
    std::string folder = "\\" + Folder(name) + "\\";
    for (char& c : folder) c = c == '/' ? '\\' : c;
    return JUV_USE(name, name, Keys(name), mode, "F:" + folder);
  }

  void Close(const std::string& alias) { (void)plat::table::CurrentTableContext().Close(alias); }

  // Appends one record of field values (text; dates as "dd.mm.yyyy", numbers
  // as text are converted by field type) to the table open under `alias`.
  void Add(const std::string& alias,
           const std::vector<std::pair<std::string, plat::Value>>& values) {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->AppendBlank().ok());
    for (const auto& [field, value] : values) {
      ASSERT_TRUE(area->Put(field, value).ok()) << field;
    }
    ASSERT_TRUE(area->Commit().ok());
  }

  // Every record of `alias` in record order: the deleted mark ("*" or " ")
  // and the named fields, joined by "|".
  std::vector<std::string> Rows(const std::string& alias, const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    if (area == nullptr || !area->SetOrder(0).ok()) return {"<not open>"};
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row = area->deleted() ? "*" : " ";
      for (const std::string& f : fields) {
        plat::Result<plat::Value> v = area->Get(f);
        if (!v.ok()) {
          row += "|<" + f + ">";
        } else {
          // Dates as DTOS, numbers with two decimals.
          row +=
              "|" + (v->IsDate()      ? plat::xbase::Dtos(v->AsDate())
                     : v->IsNumeric() ? plat::xbase::AllTrim(plat::xbase::Str(v->AsNumber(), 20, 2))
                                      : v->AsString());
        }
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::string Get(const std::string& relative) const { return sandbox_->Get(relative); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

  // The bytes of the files of `name` (DBF and NTX files) in one text.
  std::string TableBytes(const std::string& name) const {
    const std::string folder = "F/" + Folder(name) + "/";
    std::string bytes = Get(folder + name + ".DBF");
    for (const std::string& key : Keys(name)) bytes += "|" + Get(folder + key + ".NTX");
    return bytes;
  }

  // The boxes shown, first line each, with their kind letter.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kMeldung || shown.kind == BoxKind::kMsgBox ||
          shown.kind == BoxKind::kCdInput) {
        boxes.push_back(shown.lines.empty() ? "" : shown.lines.front());
      }
    }
    return boxes;
  }

  // The lines of the last MELDUNG.
  std::vector<std::string> LastMeldung() const {
    std::vector<TestResponder::Shown> shown = responder_.shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->kind == BoxKind::kMeldung) return it->lines;
    }
    return {};
  }

  std::filesystem::path root_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
  PublicVarsScope publics_;
  MainWindowConfigScope config_;

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings settings_;
  CharsetSettings charset_;
};

}  // namespace juv
