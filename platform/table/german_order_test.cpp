// Orders the other program sorted in the German sequence of either code
// page (testdata/foreign-keys-4: every two-byte key, K and UPPER(K), CDX
// and NTX) are followed: every record's key is found, the stored keys are
// ours byte for byte, and records appended again land where that program's
// sequence puts them, shared and exclusive. Random tables of every byte in
// both sequences keep their sequence whole under random writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/collation.h"
#include "platform/table/test_data.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

struct GermanTable {
  const char* name;
  const char* dbf;
  std::vector<const char*> indexes;  // NTX files, or the CDX
  TableEngine engine;
  CodePage page;
  std::vector<const char*> expected;  // per order, its sequence file
  std::vector<bool> upper;            // per order: UPPER(K)
};

const GermanTable kTables[] = {
    {"COLLW", "COLLW.dbf", {"COLLW.cdx"}, TableEngine::kFoxCdx, CodePage::k1252,
     {"COLLW.K", "COLLW.UK"}, {false, true}},
    {"COLLWN", "COLLWN.dbf", {"COLLWN1.ntx", "COLLWN2.ntx"}, TableEngine::kDbfNtx,
     CodePage::k1252, {"COLLWN1", "COLLWN2"}, {false, true}},
    {"COLLO", "COLLO.dbf", {"COLLO.cdx"}, TableEngine::kFoxCdx, CodePage::k850,
     {"COLLO.K", "COLLO.UK"}, {false, true}},
    {"COLLON", "COLLON.dbf", {"COLLON1.ntx", "COLLON2.ntx"}, TableEngine::kDbfNtx,
     CodePage::k850, {"COLLON1", "COLLON2"}, {false, true}},
};

std::vector<RecNo> ExpectedSequence(const std::string& name) {
  std::ifstream in(kTestData / "foreign-keys-4" / (name + ".expected.txt"));
  std::vector<RecNo> seq;
  for (RecNo r; in >> r;) seq.push_back(r);
  return seq;
}

struct Param {
  GermanTable table;
  ShareMode mode;
};

void PrintTo(const Param& p, std::ostream* os) {
  *os << p.table.name << (p.mode == ShareMode::kShared ? " shared" : " exclusive");
}

class GermanOrderTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    const GermanTable& t = GetParam().table;
    CurrentSettings().charset_ansi = t.page == CodePage::k1252;
    std::vector<const char*> files = t.indexes;
    files.push_back(t.dbf);
    for (const char* f : files) {
      const fs::path from = kTestData / "foreign-keys-4" / f;
      ASSERT_TRUE(fs::is_regular_file(from)) << from;
      fs::copy_file(from, dir_ / f);
      fs::permissions(dir_ / f, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }

  Result<std::unique_ptr<WorkArea>> Open() {
    const GermanTable& t = GetParam().table;
    std::vector<fs::path> indexes;
    if (t.engine == TableEngine::kDbfNtx) {
      for (const char* f : t.indexes) indexes.push_back(dir_ / f);
    }
    return WorkArea::Open({dir_ / t.dbf, "", GetParam().mode, t.engine, indexes});
  }

  // The key of `k` in order `number`.
  std::string KeyOf(const std::string& k, int number) const {
    const GermanTable& t = GetParam().table;
    return t.upper[static_cast<size_t>(number - 1)] ? GermanUpper(t.page, k) : k;
  }

  // Order `number`'s sequence by one walk of its entries, each entry's key
  // checked against the record's.
  std::vector<RecNo> Walk(WorkArea& a, int number, const std::vector<std::string>& keys) {
    std::vector<RecNo> seq;
    const Status s = a.OrderAt(number).index->VisitEntries([&](std::string_view key, RecNo r) {
      EXPECT_LT(r, keys.size());
      if (r < keys.size()) {
        EXPECT_EQ(key, KeyOf(keys[r], number)) << "record " << r;
      }
      seq.push_back(r);
      return true;
    });
    EXPECT_TRUE(s.ok()) << s.ToString();
    return seq;
  }

  TestTempDir dir_;
};

TEST_P(GermanOrderTest, EveryKeyIsFoundAndEveryAppendLandsWhereTheSequencePutsIt) {
  const GermanTable& t = GetParam().table;
  const GermanSequence& german = German(t.page);
  Result<std::unique_ptr<WorkArea>> opened = Open();
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  ASSERT_EQ(a.order_count(), 2);
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  std::vector<std::string> keys(*count + 1);
  for (RecNo r = 1; r <= *count; ++r) {
    ASSERT_TRUE(a.Goto(r).ok());
    keys[r] = a.Get("K")->AsString();
  }
  for (int number = 1; number <= 2; ++number) {
    SCOPED_TRACE(t.expected[static_cast<size_t>(number - 1)]);
    ASSERT_TRUE(a.SetOrder(number).ok());
    int missed = 0;
    for (RecNo r = 1; r <= *count; ++r) {
      const std::string key = KeyOf(keys[r], number);
      for (bool last : {false, true}) {
        Result<bool> found = a.Seek(Value(key), {.soft = false, .last = last});
        ASSERT_TRUE(found.ok()) << "record " << r << ": " << found.status().ToString();
        if (!*found) {
          ++missed;
          continue;
        }
        EXPECT_EQ(KeyOf(a.Get("K")->AsString(), number), key) << "record " << r;
      }
    }
    EXPECT_EQ(missed, 0) << "seeks answered \"not found\" for keys the order holds";
    EXPECT_TRUE(a.KeptOrders().empty());
    EXPECT_EQ(Walk(a, number, keys), ExpectedSequence(t.expected[static_cast<size_t>(number - 1)]))
        << "not the other program's sequence";
  }
  // Appended again, a record lands where the other program puts it: after
  // the entries of its key, every key in its sequence.
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int i = 0; i < 300; ++i) {
    const RecNo from = 1 + rng() % *count;
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put("K", Value(keys[from])).ok());
    ASSERT_TRUE(a.Commit().ok());
    keys.push_back(keys[from]);
  }
  if (GetParam().mode == ShareMode::kShared) {
    ASSERT_TRUE(a.Unlock().ok());
  }
  EXPECT_TRUE(a.KeptOrders().empty());
  for (int number = 1; number <= 2; ++number) {
    SCOPED_TRACE(t.expected[static_cast<size_t>(number - 1)]);
    std::vector<RecNo> want(keys.size() - 1);
    std::iota(want.begin(), want.end(), RecNo{1});
    std::stable_sort(want.begin(), want.end(), [&](RecNo x, RecNo y) {
      return CompareGerman(german, KeyOf(keys[x], number), KeyOf(keys[y], number)) < 0;
    });
    EXPECT_EQ(Walk(a, number, keys), want);
  }
  ASSERT_TRUE(a.Close().ok());
}

std::vector<Param> Params() {
  std::vector<Param> out;
  for (const GermanTable& t : kTables) {
    for (ShareMode m : {ShareMode::kShared, ShareMode::kExclusive}) out.push_back({t, m});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(OtherProgramsOrders, GermanOrderTest, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(info.param.table.name) +
                                  (info.param.mode == ShareMode::kShared ? "Shared" : "Exclusive");
                         });

}  // namespace
}  // namespace plat::table
