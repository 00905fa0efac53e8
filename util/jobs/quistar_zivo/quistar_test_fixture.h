#pragma once
// Test fixture of the Vienna jobs: the job fixture over the tables, with
// C:\AKM\ and the workstation's temporary folder C:\Temp\.

#include <filesystem>

#include "framework/base/main_window_config.h"
#include "util/batch/testing/job_table_test.h"

namespace juv {

class QuistarTest : public JobTableTest {
 protected:
  QuistarTest() : JobTableTest("util_quistar_zivo") {}

  void SetUp() override {
    JobTableTest::SetUp();
    std::filesystem::create_directories(root_ / "C" / "AKM");
    oMainWindow().JUV_Local_Temp = R"(C:\Temp\)";
  }
};

}  // namespace juv
