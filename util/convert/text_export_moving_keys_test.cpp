// The text export while another program moves the keys of the table's
// records: each record goes out once.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "util/convert/convert_test_fixture.h"
#include "util/convert/testing/key_mover.h"
#include "util/convert/text_export.h"

namespace juv::convert {
namespace {

constexpr uint32_t kTextMovingRecords = 3000;

class TextExportMovingKeysTest : public ConvertTest {};

TEST_F(TextExportMovingKeysTest, EachRecordGoesOutOnceWhileAnotherProgramMovesTheKeys) {
  const std::string dbf = R"(F:\ALLGEM\DATEN\KMOVED.DBF)";
  const std::string ntx = R"(F:\ALLGEM\DATEN\KMOVEDK1.NTX)";
  std::vector<std::vector<plat::Value>> rows;
  for (uint32_t r = 1; r <= kTextMovingRecords; ++r) {
    char id[8], key[11];
    std::snprintf(id, sizeof id, "I%06u", r);
    std::snprintf(key, sizeof key, "K%07u", r);
    rows.push_back({plat::Value(std::string(id)), plat::Value(std::string(key))});
  }
  MakeTable(dbf, {{"ID", 'C', 7, 0}, {"SCHLUESSEL", 'C', 10, 0}}, rows);
  MakeNtx(dbf, ntx, "SCHLUESSEL");
  SetTableRegistry({{"KMOVED", 1, R"(F:\ALLGEM\DATEN\)"}});

  testing::KeyMover mover(Host(dbf), {Host(ntx)}, "SCHLUESSEL");
  std::string moved;
  ConvertDisplay display;
  // Every 700 records the other program moves keys before and after every
  // key the walk has passed.
  int shown = 0;
  display.set = [&](int value, const std::string&) {
    if (value == 6 && ++shown % 7 == 0) moved += mover.Move() + "; ";
  };
  ConvertState state;
  ASSERT_TRUE(ExportTable("KMOVED", 1, {}, state, display));
  EXPECT_GE(mover.rounds(), 3) << moved;
  EXPECT_EQ(moved.find("not"), std::string::npos) << moved;

  const std::string text = Read(R"(C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\KMOVED.TXT)");
  std::map<std::string, int> seen;
  for (size_t at = text.find("I0"); at != std::string::npos; at = text.find("I0", at + 1)) {
    ++seen[text.substr(at, 7)];
  }
  EXPECT_EQ(seen.size(), kTextMovingRecords);
  for (const auto& [id, times] : seen) EXPECT_EQ(times, 1) << id;
}

}  // namespace
}  // namespace juv::convert
