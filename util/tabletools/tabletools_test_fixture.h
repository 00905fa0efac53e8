#pragma once
// Test fixture of the table tools: the table functions' temporary drives F:
// (data root) and C:, plus helpers to write description files and to read
// tables back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "platform/base/thread_settings.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"

namespace juv {

class TableToolsTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    std::filesystem::create_directories(root_ / "C" / "CLDDF");
    saved_settings_ = plat::CurrentSettings();
  }

  void TearDown() override {
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  // Writes `text` (code page 1252 bytes) to the system path `file`.
  void WriteFile(const std::string& file, const std::string& text) {
    const std::filesystem::path host = plat::os::HostPath(file);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary);
    out << text;
  }

  bool Exists(const std::string& file) const {
    return std::filesystem::exists(plat::os::HostPath(file));
  }

  // Opens a table on its own (not in the thread's context).
  std::unique_ptr<plat::table::WorkArea> OpenTable(
      const std::string& path, const std::vector<std::string>& indexes = {},
      plat::table::TableEngine engine = plat::table::TableEngine::kDbfNtx) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(path);
    options.mode = plat::table::ShareMode::kShared;
    options.engine = engine;
    for (const std::string& index : indexes) options.indexes.push_back(plat::os::HostPath(index));
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << path << ": " << area.status().message();
    if (!area.ok()) return nullptr;
    return std::move(area).value();
  }

  plat::ThreadSettings saved_settings_;
};

// The example description of the material master, as the manual shows it.
inline constexpr const char* kSmat01Ddf =
    "#pfad#%tonvera%\\allgem\\daten#\r\n"
    "#FELD1#WERKNR#C#7#0##\r\n"
    "#FELD2#TITEL#C#60#0##\r\n"
    "#FELD3#DAUER#N#6#2##\r\n"
    "#FELD4#ERFASST#D#8#0##\r\n"
    "#FELD5#NOTIZ#M#10#0##\r\n"
    "#KEY1#SMAT01K1#WERKNR#\r\n"
    "#KEY2#SMAT01K2#UPPER(TITEL)+WERKNR#\r\n";

}  // namespace juv
