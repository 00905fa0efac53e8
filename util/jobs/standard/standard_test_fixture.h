#pragma once
// Test fixture of the standard jobs: the job fixture over the tables, with a
// secrets file of the test's own, tables without index files, and no
// superuser.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_outcome.h"
#include "util/batch/testing/job_table_test.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {

class StandardJobsTest : public JobTableTest {
 protected:
  StandardJobsTest() : JobTableTest("util_jobs_standard") {}

  void SetUp() override {
    JobTableTest::SetUp();
    SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    oMainWindow().lSuperUser = false;
    ClearJobOutcome();
  }

  // The secrets file, owner-only, with `lines` ("NAME=value").
  void Secrets(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::filesystem::path file = Put("config/tonvera/secrets.ini", text);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // A table below F:\ALLGEM\DATEN\ without index files: from its description
  // when there is one, else one character field KEY; with `rows` records of
  // KEY "1", "2", ...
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
    JobTableTest::Service();
    responder_.AnswerText("geheim");
  }
};

}  // namespace juv
