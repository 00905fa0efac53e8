#pragma once
// Test fixture of the service jobs: the job fixture over the tables, each
// table in the department folder its description names, the workstation's
// temporary folder C:\Temp\, golden files in testdata/ and runs through the
// job-test driver.
//
// Golden files: JUV_WRITE_GOLDEN=1 writes them anew instead of comparing
// (look at the difference before committing).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_test_driver.h"
#include "util/batch/testing/job_table_test.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {

class ServiceJobTest : public JobTableTest {
 protected:
  ServiceJobTest() : JobTableTest("util_jobs_service") {}

  void SetUp() override {
    JobTableTest::SetUp();
    oMainWindow().JUV_Local_Temp = R"(C:\Temp\)";
  }

  // The department folder of `name` from its description ("ABTRECHT/DATEN").
  static std::string Folder(const std::string& name) {
    dbcopy::DdfDescription d;
    if (!dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) return {};
    std::string path = d.cPfad;
    for (const std::string& root : {std::string("%TONVERA%"), PublicVars().Tonvera}) {
      if (!root.empty() && path.rfind(root, 0) == 0) path = path.substr(root.size());
    }
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  }

  std::string TableFolder(const std::string& name) const override { return Folder(name); }

  void Close(const std::string& alias) { (void)plat::table::CurrentTableContext().Close(alias); }

  // Makes the table and fills it with `rows` of field values.
  void Fill(const std::string& name,
            const std::vector<std::vector<std::pair<std::string, plat::Value>>>& rows) {
    MakeTable(name);
    ASSERT_TRUE(Use(name));
    for (const auto& row : rows) AddValues(name, row);
    Close(name);
  }

  void AddValues(const std::string& alias,
                 const std::vector<std::pair<std::string, plat::Value>>& values) {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->AppendBlank().ok());
    for (const auto& [field, value] : values) {
      ASSERT_TRUE(area->Put(field, value).ok()) << field;
    }
    ASSERT_TRUE(area->Commit().ok());
  }

  // Every record of table `name` in record order, the named fields joined
  // by "|" (dates as DTOS, numbers trimmed).
  std::vector<std::string> Records(const std::string& name,
                                   const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    if (!Use(name, "READONLY")) return {"<not open>"};
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(name);
    (void)area->SetOrder(0);
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        plat::Result<plat::Value> v = area->Get(f);
        if (!row.empty()) row += "|";
        if (!v.ok()) {
          row += "<" + f + ">";
        } else {
          row += v->IsDate()      ? plat::xbase::Dtos(v->AsDate())
                 : v->IsNumeric() ? plat::xbase::AllTrim(plat::xbase::Str(v->AsNumber(), 20, 2))
                                  : v->AsString();
        }
      }
      rows.push_back(row);
    }
    Close(name);
    return rows;
  }

  // Compares `actual` with testdata/<name>, or writes it there.
  void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path file =
        std::filesystem::path(JUV_SOURCE_DIR) / "util/jobs/service/testdata" / name;
    if (std::getenv("JUV_WRITE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << actual;
      return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << file;
    const std::string expected((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(actual, expected) << "golden file " << name;
  }

  // Runs `job` (a menu function) through the job-test driver with the answer
  // script `answers` at `clock`; the protocol lands in protocol_.
  int Drive(const std::string& job, const std::string& answers, const std::function<void()>& start,
            const std::string& clock = "2026-12-16 14:03:22") {
    Put("answers.txt", plat::text::Cp1252ToUtf8(answers));  // scripts are UTF-8
    const std::vector<std::string> args = {"--root",     (root_ / "F").string(),
                                           "--work",     root_.string(),
                                           "--answers",  (root_ / "answers.txt").string(),
                                           "--protocol", (root_ / "protocol.txt").string(),
                                           "--clock",    clock,
                                           job};
    const int status = JobTestMain(args, [&](JobTestSession&) {
      PublicVars().Tonvera = "F:";
      PublicVars().PRN = "JUV_UTIL";
      oMainWindow().JUV_Local_Temp = R"(C:\Temp\)";
      start();
      return JobStart::kRan;
    });
    protocol_ = Get("protocol.txt");
    return status;
  }

  // The first line of every box and input shown, in order.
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

  // The hints of the busy light that begin with `prefix`.
  std::vector<std::string> Hints(const std::string& prefix) const {
    std::vector<std::string> hints;
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kBusyLight && !shown.lines.empty() &&
          shown.lines.front().rfind(prefix, 0) == 0) {
        hints.push_back(shown.lines.front());
      }
    }
    return hints;
  }

  // True when the busy light was last set green (or never set).
  bool LightGreen() const {
    bool green = true;
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kBusyLight) green = shown.key == 0;
    }
    return green;
  }

  std::string protocol_;
};

inline plat::Value D(const std::string& ddmmyyyy) {
  return plat::Value(plat::xbase::Ctod(ddmmyyyy));
}

}  // namespace juv
