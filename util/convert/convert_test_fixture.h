#pragma once
// Test fixture of the converters: the data root F: and drive C: in a
// temporary folder (TableAccessTest), dates "DD.MM.YYYY", ANSI tables, and
// helpers to read files and compare tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/util/conversions.h"
#include "framework/util/sound.h"
#include "platform/base/thread_settings.h"
#include "platform/os/path_map.h"
#include "platform/table/table_dump.h"

namespace juv::convert {

// Table, record and field of every value a text export's log names.
inline std::set<std::tuple<std::string, long, std::string>> NamedInTextLog(const std::string& log) {
  std::set<std::tuple<std::string, long, std::string>> named;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cells(line);
    std::string table, record, field;
    std::getline(cells, table, '\t');
    std::getline(cells, record, '\t');
    std::getline(cells, field, '\t');
    if (record.empty() || record.find_first_not_of("0123456789") != std::string::npos) continue;
    named.emplace(table, std::stol(record), field);
  }
  return named;
}

class ConvertTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
    oMainWindow().lCharset_ANSI = true;
    charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
    old_player_ = SetTonePlayer([this](const Tone& tone) { tones_.push_back(tone.frequency); });
  }
  void TearDown() override {
    SetTonePlayer(old_player_);
    SetCharsetSettings(charset_);
    plat::CurrentSettings() = saved_;
    TableAccessTest::TearDown();
  }

  std::string Host(const std::string& system_path) const {
    return plat::os::HostPath(system_path).string();
  }
  std::string Read(const std::string& system_path) const {
    std::ifstream in(plat::os::HostPath(system_path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void Write(const std::string& system_path, const std::string& bytes) {
    const std::filesystem::path host = plat::os::HostPath(system_path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& system_path) const {
    return std::filesystem::exists(plat::os::HostPath(system_path));
  }
  // The names in a folder of the data root (system path), sorted.
  std::vector<std::string> Names(const std::string& system_folder) const {
    std::vector<std::string> names;
    const std::filesystem::path host = plat::os::HostPath(system_folder);
    if (!std::filesystem::exists(host)) return names;
    for (const auto& e : std::filesystem::directory_iterator(host)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Dump(const std::string& dbf, const std::vector<std::string>& indexes = {}) {
    std::vector<std::filesystem::path> hosts;
    for (const std::string& index : indexes) hosts.push_back(plat::os::HostPath(index));
    plat::Result<std::string> dump = plat::table::DumpTable(plat::os::HostPath(dbf), hosts);
    EXPECT_TRUE(dump.ok()) << dbf << ": " << dump.status().message();
    return dump.ok() ? *dump : std::string();
  }
  // The golden file beside the test.
  static std::string Golden(const std::string& name) {
    std::ifstream in(std::string(JUV_SOURCE_DIR) + "/util/convert/testdata/" + name,
                     std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  plat::ThreadSettings saved_;
  CharsetSettings charset_;
  TonePlayer old_player_;
  std::vector<double> tones_;
};

}  // namespace juv::convert
