#pragma once
// Test fixture of the Excel class and readers: the file fixture's drives
// (C:\TEMP\ the workstation's temp folder), a recorder in place of the
// desktop, and python3 with openpyxl to read workbooks back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/file_test_fixture.h"
#include "platform/office/office_test_util.h"
#include "platform/os/os_status.h"
#include "platform/os/process.h"

namespace juv {

class ExcelTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    oMainWindow().lCharset_ANSI = true;
    previous_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(previous_);
    FileTest::TearDown();
  }

  // Runs a python script in the root folder; what it printed.
  std::string Python(const std::string& script) {
    return plat::office::RunPython(root_, script);
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  std::vector<std::string> opened_;  // host paths handed to the desktop

 private:
  plat::os::DesktopOpener previous_;
};

}  // namespace juv
