// An order built over a table of several read blocks, keyed by several
// threads: records outside FOR and records no key can be made for leave
// gaps in each thread's share, and the order still holds every other record
// in its place, as a sort of the keys made here gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/test_temp_dir.h"
#include "platform/table/test_walk.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

// 98 bytes a record: some 43 000 records to a read block of 4 MiB.
constexpr int kOrdersBuildNameLength = 90;
constexpr RecNo kOrdersBuildRecords = 100000;
// PADR() to a width beyond what a text may hold: no key can be made.
constexpr const char* kOrdersBuildUnkeyable = "0070000";
constexpr const char* kOrdersBuildKey = "LEFT(PADR(NAME, 10 + VAL(KONTO)), 10)";
constexpr const char* kOrdersBuildFor = "RIGHT(KONTO, 1) $ \"013469\"";

class OrdersBuildTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  std::vector<std::filesystem::path> Indexes() const {
    if (GetParam() == TableEngine::kDbfNtx) return {dir_ / "name.ntx"};
    return {};
  }

  // KONTO "000000d" with d from the record number; NAME of a few letters
  // from a pool, so that many records share a key.
  void Fill(std::mt19937& rng) {
    ASSERT_TRUE(WorkArea::Create(Table(),
                                 {{"KONTO", 'C', 7, 0}, {"NAME", 'C', kOrdersBuildNameLength, 0}},
                                 GetParam())
                    .ok());
    auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, GetParam(), {}});
    ASSERT_TRUE(a.ok());
    std::vector<std::string> pool;
    for (int i = 0; i < 3000; ++i) {
      std::string name(1 + rng() % 14, ' ');
      for (char& c : name) c = static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz\xC4\xD6"[rng() % 34]);
      pool.push_back(name);
    }
    for (RecNo r = 1; r <= kOrdersBuildRecords; ++r) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      konto_.push_back("000000" + std::to_string(rng() % 10));
      names_.push_back(pool[rng() % pool.size()]);
      ASSERT_TRUE((*a)->Put(1, Value(konto_.back())).ok());
      ASSERT_TRUE((*a)->Put(2, Value(names_.back())).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
  }

  // Another program's KONTO for record `recno`, straight into the file.
  void PlantKonto(RecNo recno, const std::string& konto) {
    std::fstream f(Table(), std::ios::in | std::ios::out | std::ios::binary);
    char head[12];
    f.read(head, sizeof head);
    const auto field = [&](int at) {
      return static_cast<uint8_t>(head[at]) | static_cast<uint8_t>(head[at + 1]) << 8;
    };
    f.seekp(field(8) + static_cast<std::streamoff>(recno - 1) * field(10) + 1);
    f.write(konto.data(), static_cast<std::streamsize>(konto.size()));
    konto_[recno - 1] = konto;
  }

  // The records the order should hold, in its order: inside FOR, keyable,
  // by key and then record number.
  std::vector<RecNo> Expected() const {
    std::vector<std::pair<std::string, RecNo>> entries;
    for (RecNo r = 1; r <= kOrdersBuildRecords; ++r) {
      const std::string& konto = konto_[r - 1];
      if (konto == kOrdersBuildUnkeyable) continue;
      if (std::string("013469").find(konto.back()) == std::string::npos) continue;
      std::string key = names_[r - 1].substr(0, 10);
      key.resize(10, ' ');
      entries.emplace_back(key, r);
    }
    std::sort(entries.begin(), entries.end());
    std::vector<RecNo> recnos;
    for (const auto& e : entries) recnos.push_back(e.second);
    return recnos;
  }

  static std::vector<RecNo> Walk(WorkArea& a) { return WalkedFromTop(a); }

  TestTempDir dir_;
  std::vector<std::string> konto_, names_;
};

TEST_P(OrdersBuildTest, GapsInEveryThreadsShareAreClosed) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  Fill(rng);
  {
    auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, GetParam(), {}});
    ASSERT_TRUE(a.ok());
    IndexCreateOptions o;
    if (GetParam() == TableEngine::kDbfNtx) o.file = Indexes()[0];
    o.tag = "NAME";
    o.key_expression = kOrdersBuildKey;
    o.for_expression = kOrdersBuildFor;
    Result<int> made = (*a)->CreateIndex(o);
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    ASSERT_EQ(Walk(**a), Expected());
    ASSERT_TRUE((*a)->Close().ok());
  }
  // Records no key can be made for, in FOR: at the start and end of the
  // table, of a read block, and anywhere, left out by the rebuild.
  std::vector<RecNo> unkeyable = {1, 2, 42799, 42800, 42801, 85598, 85599, kOrdersBuildRecords};
  for (int i = 0; i < 40; ++i) unkeyable.push_back(1 + rng() % kOrdersBuildRecords);
  for (const RecNo r : unkeyable) PlantKonto(r, kOrdersBuildUnkeyable);
  std::sort(unkeyable.begin(), unkeyable.end());
  unkeyable.erase(std::unique(unkeyable.begin(), unkeyable.end()), unkeyable.end());
  for (const ShareMode mode : {ShareMode::kExclusive, ShareMode::kShared}) {
    SCOPED_TRACE(mode == ShareMode::kExclusive ? "exclusive" : "shared");
    auto a = WorkArea::Open({Table(), "", mode, GetParam(), Indexes()});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    ASSERT_TRUE((*a)->Reindex().ok());
    // Twenty named one by one, the rest counted in one line.
    EXPECT_EQ((*a)->LeftOut().size(), std::min<size_t>(unkeyable.size(), 21));
    ASSERT_EQ(Walk(**a), Expected());
    ASSERT_TRUE((*a)->Close().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrdersBuildTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const ::testing::TestParamInfo<TableEngine>& info) {
                           return info.param == TableEngine::kDbfNtx ? "Ntx" : "Cdx";
                         });

}  // namespace
}  // namespace plat::table
