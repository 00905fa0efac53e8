// SORTGRN1 (testdata/foreign-keys-3) was sorted by another program under a
// German code page: its root's separators run A, Ä, B, while the entries
// around most places are in byte order. The order's entries show that
// sequence, and every seek of a record's own key finds it; nothing is
// written.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/test_data.h"
#include "platform/table/test_file_bytes.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

class NtxSeekJudgeTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    for (const char* name : {"SORTGRN.dbf", "SORTGRN1.ntx"}) {
      const fs::path from = kTestData / "foreign-keys-3" / name;
      ASSERT_TRUE(fs::is_regular_file(from)) << from;
      fs::copy_file(from, dir_ / name);
      fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }
  std::vector<std::string> AllBytes() const {
    return {test_bytes::FileBytes(dir_ / "SORTGRN.dbf"),
            test_bytes::FileBytes(dir_ / "SORTGRN1.ntx")};
  }

  TestTempDir dir_;
};

TEST_P(NtxSeekJudgeTest, NoSeekThroughAnOrderInAnotherSequenceAnswersNotFound) {
  const std::vector<std::string> before = AllBytes();
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(
      {dir_ / "SORTGRN.dbf", "", GetParam(), TableEngine::kDbfNtx, {dir_ / "SORTGRN1.ntx"}});
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  ASSERT_EQ(*count, 3000u);
  std::vector<std::string> names;
  for (RecNo r = 1; r <= *count; ++r) {
    ASSERT_TRUE(a.Goto(r).ok());
    names.push_back(a.Get("NAME")->AsString());
  }
  (void)a.SetOrder(1);
  int found = 0, refused = 0, missed = 0;
  for (RecNo r = 1; r <= *count; ++r) {
    Result<bool> s = a.Seek(Value(names[r - 1]));
    if (!s.ok()) {
      ++refused;
      EXPECT_TRUE(s.status().kind() == Status::Kind::kNotSupported) << s.status().ToString();
    } else if (*s) {
      ++found;
    } else {
      ++missed;
    }
  }
  std::printf("found %d, refused %d, not found %d\n", found, refused, missed);
  EXPECT_EQ(missed, 0) << "seeks answered \"not found\" for records the order holds";
  // Its entries show the German sequence, which every seek then follows.
  EXPECT_EQ(found, static_cast<int>(*count));
  EXPECT_TRUE(a.KeptOrders().empty());
  ASSERT_TRUE(a.Close().ok());
  EXPECT_TRUE(AllBytes() == before) << "a seek wrote";
}

INSTANTIATE_TEST_SUITE_P(Modes, NtxSeekJudgeTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive,
                                           ShareMode::kReadOnly),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return info.param == ShareMode::kShared      ? "Shared"
                                  : info.param == ShareMode::kExclusive ? "Exclusive"
                                                                        : "ReadOnly";
                         });

}  // namespace
}  // namespace plat::table
