#pragma once
// Test fixture of the VGM and Zinfonia jobs: the job fixture over the
// tables with the departments' folders (RBET and RBET01 in ABTRECHT, SMAT02
// in ABTLEIH), a table registry that lists each table with the index files
// of its description, golden files in testdata/, and runs through the
// job-test driver with a protocol.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "platform/os/clock.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/number_format.h"
#include "util/batch/job_test_driver.h"
#include "util/batch/testing/job_table_test.h"

namespace juv {

class VgmJobsTest : public JobTableTest {
 protected:
  VgmJobsTest() : JobTableTest("util_jobs_standard_vgm") {}

  std::string TableFolder(const std::string& name) const override {
    if (name == "RBET" || name == "RBET01") return "ABTRECHT/DATEN";
    if (name == "SMAT02") return "ABTLEIH/DATEN";
    return "ALLGEM/DATEN";
  }

  void SetUp() override {
    JobTableTest::SetUp();
    SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    oMainWindow().lSuperUser = false;
    ClearJobOutcome();
  }

  // Makes the tables and lists them in the registry with their own keys.
  void MakeTables(const std::vector<std::string>& names) {
    std::vector<TableRegistryRow> rows;
    for (const std::string& name : names) {
      MakeTable(name);
      rows.push_back({name, static_cast<int>(Keys(name).size()), TablePath(name)});
    }
    SetTableRegistry(rows);
  }

  // Appends records to `name`, opened exclusively for it and closed again;
  // a numeric field takes the number the text reads as.
  void Fill(const std::string& name,
            const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
    ASSERT_TRUE(Use(name));
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find(name);
    for (const auto& record : records) {
      ASSERT_TRUE(area.AppendBlank().ok());
      for (const auto& [field, text] : record) {
        plat::Result<plat::Value> blank = area.Get(field);
        ASSERT_TRUE(blank.ok()) << field;
        const plat::Value value =
            blank->IsNumeric() ? plat::Value(plat::xbase::Val(text)) : plat::Value(text);
        ASSERT_TRUE(area.Put(field, value).ok()) << field;
      }
      ASSERT_TRUE(area.Commit().ok());
    }
    (void)plat::table::CurrentTableContext().Close(name);
  }

  // Rows of `name` in `order` (opened read-only for it and closed again):
  // the fields joined by "|", texts as stored, numbers with two decimals
  // and dates as DTOS, both trimmed.
  std::vector<std::string> TableRows(const std::string& name, int order,
                                     const std::vector<std::string>& fields) {
    if (!Use(name, "READONLY")) return {"<not open>"};
    std::vector<std::string> rows;
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find(name);
    if (!area.SetOrder(order).ok()) return {"<no order>"};
    for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        plat::Result<plat::Value> v = area.Get(f);
        if (!row.empty()) row += "|";
        if (!v.ok()) {
          row += "<" + f + ">";
        } else if (v->IsNumeric()) {
          row += plat::xbase::AllTrim(plat::xbase::Str(v->AsNumber(), 12, 2));
        } else if (v->IsDate()) {
          row += plat::xbase::AllTrim(v->AsDate().Dtos());
        } else {
          row += v->AsString();
        }
      }
      rows.push_back(row);
    }
    (void)plat::table::CurrentTableContext().Close(name);
    return rows;
  }

  // The golden file `name` of testdata/ (UTF-8, LF) in 1252 with CR LF when
  // `crlf`; with JUV_UPDATE_GOLDEN set the file is written from `actual`.
  static std::string GoldenOf(const std::string& actual, const std::string& name, bool crlf) {
    const std::string path = JUV_SOURCE_DIR "/util/jobs/standard/testdata/" + name;
    if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
      std::string text;
      for (char c : crlf ? plat::text::Cp1252ToUtf8(actual) : actual) {
        if (c != '\r' || !crlf) text += c;
      }
      std::ofstream(path, std::ios::binary) << text;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    if (!crlf) return read.str();
    std::string out;
    for (char c : read.str()) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return plat::text::Utf8ToCp1252(out);
  }

  // Runs the job `name` through the job-test driver with `answers`; the
  // protocol (UTF-8) lands in protocol_. The fixture's clock is set again
  // afterwards (the driver clears it).
  int Drive(const std::string& name, const std::string& answers, const std::function<void()>& job) {
    Put("answers.txt", answers);
    const std::vector<std::string> args = {"--root",     (root_ / "F").string(),
                                           "--work",     root_.string(),
                                           "--answers",  (root_ / "answers.txt").string(),
                                           "--protocol", (root_ / "protocol.txt").string(),
                                           "--clock",    "2026-12-16 14:03:22",
                                           name};
    const int status = JobTestMain(args, [&](JobTestSession& session) {
      if (session.options().job != name) return JobStart::kUnknownJob;
      job();
      return JobStart::kRan;
    });
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 14, .minute = 3, .second = 22});
    protocol_ = Get("protocol.txt");
    return status;
  }

  TableRegistryScope registry_;
  std::string protocol_;
};

}  // namespace juv
