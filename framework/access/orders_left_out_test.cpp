#include "framework/access/orders_left_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/base/left_out.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

constexpr const char* kLeftOutFolder = R"(F:\ALLGEM\DATEN\)";
constexpr const char* kErrorLog = R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)";
// Records from number 6 on cannot be keyed: their text would grow past
// what a key expression may make.
constexpr const char* kKey = "PADR(NAME,IIF(VAL(NR)>5,70000,20))";

std::string Nr(int i) {
  char nr[12];
  std::snprintf(nr, sizeof nr, "%04d", i);
  return nr;
}

class OrdersLeftOutTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    ForgetLeftOut();
    std::vector<std::vector<plat::Value>> rows;
    for (int i = 1; i <= 5; ++i) rows.push_back({plat::Value(Nr(i)), plat::Value("name")});
    MakeTable(Table(), {{"NR", 'C', 4, 0}, {"NAME", 'C', 20, 0}}, rows);
    MakeNtx(Table(), std::string(kLeftOutFolder) + "KONTENK1.NTX", kKey);
  }
  void TearDown() override {
    ForgetLeftOut();
    TableAccessTest::TearDown();
  }

  static std::string Table() { return std::string(kLeftOutFolder) + "KONTEN.DBF"; }
  plat::table::OpenOptions Options(plat::table::ShareMode mode) const {
    plat::table::OpenOptions o;
    o.path = plat::os::HostPath(Table());
    o.mode = mode;
    o.indexes = {plat::os::HostPath(std::string(kLeftOutFolder) + "KONTENK1.NTX")};
    return o;
  }

  // Records 6 to `last`, written past the index as another program might.
  void AppendUnkeyable(int last) {
    plat::table::OpenOptions o = Options(plat::table::ShareMode::kExclusive);
    o.indexes.clear();
    auto area = plat::table::WorkArea::Open(o);
    ASSERT_TRUE(area.ok()) << area.status().message();
    for (int i = 6; i <= last; ++i) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put(1, plat::Value(Nr(i))).ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
  }
};

// Every record left out is counted, also past those named one by one, and
// each named one reaches the error log.
TEST_F(OrdersLeftOutTest, NamesAndCountsEveryRecordARebuildLeftOut) {
  AppendUnkeyable(30);  // 25 records without a key
  auto area = plat::table::WorkArea::Open(Options(plat::table::ShareMode::kExclusive));
  ASSERT_TRUE(area.ok()) << area.status().message();
  ASSERT_TRUE((*area)->Reindex().ok());
  const std::vector<std::string> lines = NoteOrdersLeftOut(**area, "KONTEN");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Sätze ohne bildbaren Schlüssel sind nicht im Index:");
  EXPECT_EQ(lines[1], "Datei: KONTEN");
  EXPECT_NE(lines[2].find("KONTEN.DBF record 6 "), std::string::npos) << lines[2];
  EXPECT_NE(lines.back().find("5 more records"), std::string::npos) << lines.back();
  const LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 25);
  EXPECT_EQ(note.reasons, std::vector<std::string>{"Sätze nicht im Index: KONTEN"});
  plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(kErrorLog);
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("KONTEN.DBF record 25 "), std::string::npos);
  // Said once: the next look finds nothing new.
  EXPECT_TRUE(NoteOrdersLeftOut(**area, "KONTEN").empty());
  EXPECT_EQ(LeftOutSoFar().count, 25);
  ASSERT_TRUE((*area)->Close().ok());
}

// The repair at open (an order a killed writer left marked) leaves such a
// record out as well: the error log names it and the run counts it.
TEST_F(OrdersLeftOutTest, TheRepairAtOpenCountsWhatItLeftOut) {
  AppendUnkeyable(7);
  {
    auto area = plat::table::WorkArea::Open(Options(plat::table::ShareMode::kExclusive));
    ASSERT_TRUE(area.ok()) << area.status().message();
    ASSERT_TRUE((*area)->OrderAt(1).index->MarkStale().ok());
    (void)(*area)->Close();  // a stale order is not written
  }
  ASSERT_TRUE(JUV_USE("KONTEN", "KONTEN", {"KONTENK1"}, "SHARED", kLeftOutFolder, false));
  const LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 2);
  EXPECT_EQ(note.reasons, std::vector<std::string>{"Sätze nicht im Index: KONTEN"});
  plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(kErrorLog);
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("KONTEN.DBF record 7 "), std::string::npos);
}

}  // namespace
}  // namespace juv
