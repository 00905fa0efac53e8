// Two workstations number records per group under the file lock: each reads
// the group's highest number (through its read-only area or the writer, by a
// soft seek past the group and one record back or by walking the group),
// then appends the next. No number may be given twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "platform/base/thread_settings.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

class GroupNumberingTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        WorkArea::Create(Table(), {{"GRUPPE", 'C', 7, 0}, {"LFDNR", 'C', 3, 0}}, GetParam()).ok());
    auto a = Open();
    IndexCreateOptions o;
    o.file = dir_ / "gruppek1.ntx";
    o.tag = "GRUPPEK1";
    o.key_expression = "GRUPPE+LFDNR";
    if (GetParam() == TableEngine::kFoxCdx) o.file.clear();
    ASSERT_TRUE(a->CreateIndex(o).ok());
  }
  std::filesystem::path Table() const { return dir_ / "gruppe.dbf"; }
  std::unique_ptr<WorkArea> Open(ShareMode mode = ShareMode::kShared) {
    std::vector<std::filesystem::path> idx;
    if (GetParam() == TableEngine::kDbfNtx && std::filesystem::exists(dir_ / "gruppek1.ntx")) {
      idx.push_back(dir_ / "gruppek1.ntx");
    }
    OpenOptions o{Table(), "", mode, GetParam(), idx};
    auto a = WorkArea::Open(o);
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  TestTempDir dir_;
};

TEST_P(GroupNumberingTest, TwoWorkstationsNeverGiveANumberTwice) {
  constexpr int kPerThread = 300;
  const auto work = [this](int seed, std::vector<std::string>* given) {
    CurrentSettings() = ThreadSettings();
    CurrentSettings().deleted_hidden = true;
    CurrentSettings().soft_seek = true;
    auto a = Open();
    auto r = Open(ShareMode::kReadOnly);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(a->SetOrder(1).ok());
    ASSERT_TRUE(r->SetOrder(1).ok());
    for (int i = 0; i < kPerThread; ++i) {
      const std::string group = "G00000" + std::to_string((i * 7 + seed) % 10);
      for (;;) {
        Result<bool> locked = a->LockFile();
        ASSERT_TRUE(locked.ok());
        if (*locked) break;
        std::this_thread::yield();
      }
      // Read through the read-only area or the writer itself, by a soft seek
      // past the group and one record back, or by walking the group.
      WorkArea* reader = (i % 2 == 0) ? r.get() : a.get();
      int highest = 0;
      if (i % 4 < 2) {
        ASSERT_TRUE(reader->Seek(Value(group + "999"), {.soft = true}).ok());
        if (reader->Skip(-1).ok() && !reader->bof() && reader->Get("GRUPPE")->AsString() == group) {
          highest = std::stoi(reader->Get("LFDNR")->AsString());
        }
      } else {
        ASSERT_TRUE(reader->Seek(Value(group), {.soft = true}).ok());
        while (!reader->eof() && reader->Get("GRUPPE")->AsString() == group) {
          highest = std::max(highest, std::stoi(reader->Get("LFDNR")->AsString()));
          ASSERT_TRUE(reader->Skip().ok());
        }
      }
      ASSERT_TRUE(a->AppendBlank().ok());
      const std::string nr = std::string(highest + 1 < 10    ? "00"
                                         : highest + 1 < 100 ? "0"
                                                             : "") +
                             std::to_string(highest + 1);
      ASSERT_TRUE(a->Put("GRUPPE", Value(group)).ok());
      ASSERT_TRUE(a->Put("LFDNR", Value(nr)).ok());
      ASSERT_TRUE(a->Commit().ok());
      ASSERT_TRUE(a->Unlock().ok());
      given->push_back(group + nr);
    }
  };
  std::vector<std::string> a_given, b_given;
  std::thread ta(work, 0, &a_given);
  std::thread tb(work, 3, &b_given);
  ta.join();
  tb.join();
  std::map<std::string, int> count;
  for (const auto& k : a_given) ++count[k];
  for (const auto& k : b_given) ++count[k];
  int twice = 0;
  for (const auto& [k, n] : count) twice += n > 1;
  EXPECT_EQ(twice, 0) << "numbers given twice";
  EXPECT_EQ(count.size(), 2u * kPerThread);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupNumberingTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx));

}  // namespace
}  // namespace plat::table
