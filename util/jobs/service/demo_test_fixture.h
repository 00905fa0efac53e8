#pragma once
// Test fixture of the demo preparation: the job fixture over the tables,
// the demo tables registered in F:\ALLGEM\DATEN\, and the clock on
// 10.03.2027.

#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "util/batch/testing/job_table_test.h"

namespace juv {

class DemoTest : public JobTableTest {
 protected:
  DemoTest() : JobTableTest("util_jobs_service_demo") {}

  static const std::vector<std::string>& DemoTables() {
    static const std::vector<std::string> tables = {"RBET01", "RBET",   "RKUND",  "ASBET",
                                                    "SKUND",  "VARTAU", "VARTAS", "VSTATM"};
    return tables;
  }

  void SetUp() override {
    JobTableTest::SetUp();
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2027, 3, 10), .hour = 9, .minute = 0, .second = 0});
    std::vector<TableRegistryRow> rows;
    for (const std::string& name : DemoTables()) {
      rows.push_back({name, static_cast<int>(Keys(name).size()), R"(F:\ALLGEM\DATEN\)"});
    }
    registry_.emplace();
    SetTableRegistry(rows);
  }

  void TearDown() override {
    JobTableTest::TearDown();
    registry_.reset();
  }

  // Makes every demo table (VSTATM with `vstatm_widths`).
  void MakeTables(const std::vector<std::pair<std::string, int>>& vstatm_widths = {}) {
    for (const std::string& name : DemoTables()) {
      MakeTable(name, {},
                name == "VSTATM" ? vstatm_widths : std::vector<std::pair<std::string, int>>{});
    }
  }

  // The bytes of every demo table.
  std::string AllBytes() const {
    std::string bytes;
    for (const std::string& name : DemoTables()) {
      bytes += TableBytes(name) + "#";
      const std::string memo = "F/ALLGEM/DATEN/" + name + ".DBT";
      if (Exists(memo)) bytes += Get(memo) + "#";
    }
    return bytes;
  }

  void CloseTables() { (void)plat::table::CurrentTableContext().CloseAll(); }

  std::optional<TableRegistryScope> registry_;
};

}  // namespace juv
