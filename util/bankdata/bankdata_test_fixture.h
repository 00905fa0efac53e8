#pragma once
// Test fixture of the bank-data tools: the job fixture over the tables, with
// C:\A-NEU\ and the card key set.

#include <filesystem>

#include "framework/base/main_window_config.h"
#include "platform/base/secret.h"
#include "util/batch/testing/job_table_test.h"

namespace juv {

class BankdataTest : public JobTableTest {
 protected:
  BankdataTest() : JobTableTest("util_bankdata") {}

  void SetUp() override {
    JobTableTest::SetUp();
    std::filesystem::create_directories(root_ / "C" / "A-NEU");
    oMainWindow().cCryptKey = plat::Secret("Schlüssel der Installation");
  }
};

}  // namespace juv
