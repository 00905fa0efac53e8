#pragma once
// Test fixture of the VEO jobs: drive C: (with C:\Temp\) and the data root
// F: in a temporary folder, a fixed clock, tables in ANSI, soft seek and
// hidden deleted records as at the program's start, the service key
// accepted, and tables made from the project's own descriptions
// (resources/ddf) with their NTX files and registered in the table registry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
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
#include "platform/text/cp1252.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {

class VeoJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_jobs_veo");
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
    plat::CurrentSettings().deleted_hidden = true;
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

  static dbcopy::DdfDescription Ddf(const std::string& name) {
    dbcopy::DdfDescription d;
    EXPECT_TRUE(dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false))
        << name;
    return d;
  }

  // The table `name` from its description, empty, with its index files, in
  // `folder` below F:, registered with its key count.
  void MakeTable(const std::string& name, const std::string& folder = "ALLGEM/DATEN") {
    const dbcopy::DdfDescription d = Ddf(name);
    std::vector<plat::table::FieldDescriptor> fields;
    for (const dbcopy::DdfField& f : d.aFelder) {
      fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
    }
    const std::filesystem::path dir = root_ / "F" / folder;
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = file;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const dbcopy::DdfKey& key : d.aKeys) {
      plat::table::IndexCreateOptions index;
      index.file = dir / (key.name + ".NTX");
      index.key_expression = key.expression;
      ASSERT_TRUE((*area)->CreateIndex(index).ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
    std::vector<TableRegistryRow> rows = aJUVTables();
    std::string system_folder = folder;
    for (char& c : system_folder) c = c == '/' ? '\\' : c;
    rows.push_back({name, static_cast<int>(d.aKeys.size()), "F:\\" + system_folder + "\\"});
    SetTableRegistry(rows);
    folders_.emplace_back(name, folder);
  }

  std::string FolderOf(const std::string& name) const {
    for (const auto& [table, folder] : folders_) {
      if (table == name) return folder;
    }
    return "ALLGEM/DATEN";
  }

  static std::vector<std::string> Keys(const std::string& name) {
    std::vector<std::string> keys;
    for (const dbcopy::DdfKey& key : Ddf(name).aKeys) keys.push_back(key.name);
    return keys;
  }

  bool Use(const std::string& name, const std::string& mode = "EXCLUSIVE") {
    std::string folder = "F:\\" + FolderOf(name) + "\\";
    for (char& c : folder) c = c == '/' ? '\\' : c;
    return JUV_USE(name, name, Keys(name), mode, folder);
  }

  // Appends records (field, value pairs) to `name` and closes it.
  void Fill(const std::string& name,
            const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
    ASSERT_TRUE(Use(name));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(name);
    for (const auto& record : records) {
      ASSERT_TRUE(area->AppendBlank().ok());
      for (const auto& [field, value] : record) {
        ASSERT_TRUE(area->Put(field, plat::Value(value)).ok()) << field;
      }
    }
    ASSERT_TRUE(area->Commit().ok());
    ASSERT_TRUE(plat::table::CurrentTableContext().Close(name).ok());
  }

  // Every record of `name` in `order`, the named fields joined by "|"; the
  // table is opened for this and closed again.
  std::vector<std::string> Rows(const std::string& name, int order,
                                const std::vector<std::string>& fields) {
    if (!Use(name, "READONLY")) return {"<not open>"};
    std::vector<std::string> rows;
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(name);
    if (area->SetOrder(order).ok()) {
      for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
        std::string row;
        for (const std::string& f : fields) {
          plat::Result<plat::Value> v = area->Get(f);
          if (!row.empty()) row += "|";
          row += v.ok() ? v->AsString() : "<" + f + ">";
        }
        rows.push_back(row);
      }
    }
    (void)plat::table::CurrentTableContext().Close(name);
    return rows;
  }

  std::string Get(const std::string& relative) const { return sandbox_->Get(relative); }
  void Put(const std::string& relative, const std::string& bytes) {
    (void)sandbox_->Put(relative, bytes);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

  // The bytes of the files of `name` (DBF and NTX files) in one text.
  std::string TableBytes(const std::string& name) const {
    std::string bytes = Get("F/" + FolderOf(name) + "/" + name + ".DBF");
    for (const std::string& key : Keys(name)) {
      bytes += "|" + Get("F/" + FolderOf(name) + "/" + key + ".NTX");
    }
    return bytes;
  }

  // A golden file of testdata/, its LF line ends made CR LF.
  static std::string Golden(const std::string& name) {
    std::ifstream in(JUV_SOURCE_DIR "/util/jobs/veo/testdata/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string out;
    for (char c : text.str()) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return FromUtf8(out);
  }

  static std::string FromUtf8(const std::string& utf8) { return plat::text::Utf8ToCp1252(utf8); }

  // The lines of the last MELDUNG.
  std::vector<std::string> LastMeldung() const {
    std::vector<TestResponder::Shown> shown = responder_.shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->kind == BoxKind::kMeldung) return it->lines;
    }
    return {};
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
  TableRegistryScope registry_;

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings settings_;
  CharsetSettings charset_;
  std::vector<std::pair<std::string, std::string>> folders_;
};

}  // namespace juv
