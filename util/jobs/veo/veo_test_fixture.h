#pragma once
// Test fixture of the VEO jobs: the job fixture over the tables, with hidden
// deleted records as at the program's start, and each table registered in
// the table registry in the folder the test gives it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/access/table_registry.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "util/batch/testing/job_table_test.h"

namespace juv {

class VeoJobTest : public JobTableTest {
 protected:
  VeoJobTest() : JobTableTest("util_jobs_veo") {}

  void SetUp() override {
    JobTableTest::SetUp();
    plat::CurrentSettings().deleted_hidden = true;
  }

  std::string TableFolder(const std::string& name) const override {
    for (const auto& [table, folder] : folders_) {
      if (table == name) return folder;
    }
    return JobTableTest::TableFolder(name);
  }

  // The table `name` from its description, empty, with its index files, in
  // `folder` below F:, registered with its key count.
  void MakeTable(const std::string& name, const std::string& folder = "ALLGEM/DATEN") {
    folders_.emplace_back(name, folder);
    JobTableTest::MakeTable(name);
    std::vector<TableRegistryRow> rows = aJUVTables();
    rows.push_back({name, static_cast<int>(Keys(name).size()), TablePath(name)});
    SetTableRegistry(rows);
  }

  // Appends records (field, value pairs) to `name` and closes it.
  void Fill(const std::string& name,
            const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
    ASSERT_TRUE(Use(name));
    for (const auto& record : records) Add(name, record);
    ASSERT_TRUE(plat::table::CurrentTableContext().Close(name).ok());
  }

  // Every record of `name` in `order`, the named fields joined by "|"; the
  // table is opened for this and closed again.
  std::vector<std::string> Rows(const std::string& name, int order,
                                const std::vector<std::string>& fields) {
    if (!Use(name, "READONLY")) return {"<not open>"};
    std::vector<std::string> rows = JobTableTest::Rows(name, order, fields);
    (void)plat::table::CurrentTableContext().Close(name);
    return rows;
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

  // The golden file `name` of testdata/; with JUV_UPDATE_GOLDEN set the file
  // is written from `actual` instead (UTF-8, LF).
  static std::string GoldenOf(const std::string& actual, const std::string& name) {
    if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
      std::string text;
      for (char c : plat::text::Cp1252ToUtf8(actual)) {
        if (c != '\r') text += c;
      }
      std::ofstream(JUV_SOURCE_DIR "/util/jobs/veo/testdata/" + name, std::ios::binary) << text;
    }
    return Golden(name);
  }

  static std::string FromUtf8(const std::string& utf8) { return plat::text::Utf8ToCp1252(utf8); }

  TableRegistryScope registry_;

 private:
  std::vector<std::pair<std::string, std::string>> folders_;
};

}  // namespace juv
