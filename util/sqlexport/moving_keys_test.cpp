// The SQL export while another program moves the keys of the table's
// records: each record goes out once, as it was when read.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "framework/access/table_open.h"
#include "platform/os/path_map.h"
#include "util/convert/testing/key_mover.h"
#include "util/sqlexport/sql_export.h"
#include "util/sqlexport/testing/sql_export_fixture.h"

namespace juv::sqlexport {
namespace {

constexpr uint32_t kMovingRecords = 5000;

class SqlExportMovingKeysTest : public testing::SqlExportTest {};

TEST_F(SqlExportMovingKeysTest, EachRecordGoesOutOnceWhileAnotherProgramMovesTheKeys) {
  const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
  const std::filesystem::path dbf = folder / "KMOVED.DBF";
  const std::filesystem::path ntx = folder / "KMOVEDK1.NTX";
  ASSERT_TRUE(plat::table::WorkArea::Create(dbf, {{"ID", 'C', 7, 0}, {"SCHLUESSEL", 'C', 10, 0}},
                                            plat::table::TableEngine::kDbfNtx)
                  .ok());
  {
    plat::table::OpenOptions options;
    options.path = dbf;
    options.alias = "FIX_KMOVED";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (uint32_t r = 1; r <= kMovingRecords; ++r) {
      char id[8], key[11];
      std::snprintf(id, sizeof id, "I%06u", r);
      std::snprintf(key, sizeof key, "K%07u", r);
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put(1, plat::Value(std::string(id))).ok());
      ASSERT_TRUE((*area)->Put(2, plat::Value(std::string(key))).ok());
    }
    plat::table::IndexCreateOptions index;
    index.file = ntx;
    index.key_expression = "SCHLUESSEL";
    index.unique = true;
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  SetTableRegistry({{"KMOVED", 1, R"(F:\ALLGEM\DATEN\)"}});
  std::filesystem::create_directories(root_ / "C" / "Tonvera" / "_SQL_Export_");
  std::filesystem::create_directories(root_ / "C" / "A-NEU");
  ASSERT_TRUE(JUV_DBF_USE("KMOVED", "KMOVED", "SHARED", false));

  convert::testing::KeyMover mover(dbf, {ntx}, "SCHLUESSEL");
  SqlExport run;
  run.cDatenbank = "juvtest";
  std::string moved;
  // Every thousand rows the other program moves keys before and after
  // every key the walk has passed.
  run.hooks.set_static = [&](int n, const std::string&) {
    if (n == 6) moved += mover.Move() + "; ";
  };
  run.Protokoll("CREATE");
  run.WriteErrorLog("CREATE");
  EXPECT_TRUE(run.Convert_File("KMOVED", 1));
  run.Protokoll("CLOSE");
  run.WriteErrorLog("CLOSE");
  EXPECT_GE(mover.rounds(), 4) << moved;
  EXPECT_EQ(moved.find("not"), std::string::npos) << moved;

  const std::string dump = Get(kDump);
  std::map<std::string, int> seen;
  for (size_t at = dump.find("'I"); at != std::string::npos; at = dump.find("'I", at + 1)) {
    ++seen[dump.substr(at + 1, 7)];
  }
  EXPECT_EQ(seen.size(), kMovingRecords);
  for (const auto& [id, times] : seen) EXPECT_EQ(times, 1) << id;
  EXPECT_EQ(run.nErrors, 0) << Get(kLog);
}

}  // namespace
}  // namespace juv::sqlexport
