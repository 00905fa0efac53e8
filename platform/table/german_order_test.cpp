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

std::vector<RecNo> GermanExpectedSequence(const std::string& name) {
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
    EXPECT_EQ(Walk(a, number, keys), GermanExpectedSequence(t.expected[static_cast<size_t>(number - 1)]))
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

// Random tables in either German sequence, NTX and CDX, shared and
// exclusive: built here under the rule, opened again under the bytes' rule,
// where the entries show their sequence; then random appends and changes
// of keys of every byte. Every key is found, and each order stays whole in
// its sequence.
struct RandomCase {
  TableEngine engine;
  ShareMode mode;
  CodePage page;
};

class GermanRandomTest : public ::testing::TestWithParam<RandomCase> {
 protected:
  void SetUp() override { CurrentSettings() = ThreadSettings(); }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }
  TestTempDir dir_;
};

std::string RandomName(std::mt19937& rng, CodePage page) {
  // Letters, the bytes the sequence moves, and any byte at all.
  const std::string moved = page == CodePage::k1252 ? "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"
                                                    : "\x8E\x99\x9A\x84\x94\x81\xE1";
  std::string name(1 + rng() % 12, ' ');
  for (char& c : name) {
    const uint32_t pick = rng() % 10;
    c = pick < 4   ? static_cast<char>("AaBbOoPpSsTtUuVv"[rng() % 16])
        : pick < 7 ? moved[rng() % moved.size()]
                   : static_cast<char>(rng());
  }
  return name;
}

TEST_P(GermanRandomTest, NoSeekMissesAndNoWriteLeavesTheSequence) {
  const RandomCase& c = GetParam();
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  CurrentSettings().charset_ansi = c.page == CodePage::k1252;
  const GermanSequence& german = German(c.page);
  const fs::path table = dir_ / "zufall.dbf";
  const std::vector<fs::path> ntx = {dir_ / "zufall1.ntx", dir_ / "zufall2.ntx"};
  ASSERT_TRUE(WorkArea::Create(table, {{"NAME", 'C', 12, 0}}, c.engine).ok());
  std::vector<std::string> names(1);  // by record number
  {
    CurrentSettings().german_sequence = true;
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kExclusive, c.engine, {}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    for (int i = 0; i < 1500; ++i) {
      names.push_back(RandomName(rng, c.page));
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(names.back())).ok());
    }
    ASSERT_TRUE((*a)->Commit().ok());
    const bool cdx = c.engine == TableEngine::kFoxCdx;
    Result<int> made = (*a)->CreateIndex({cdx ? fs::path() : ntx[0], "NAME", "NAME"});
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    made = (*a)->CreateIndex(
        {cdx ? fs::path() : ntx[1], "UNAME", "UPPER(NAME)", "", false, true});
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    ASSERT_TRUE((*a)->Close().ok());
  }
  CurrentSettings().german_sequence = false;
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(
      {table, "", c.mode, c.engine,
       c.engine == TableEngine::kDbfNtx ? ntx : std::vector<fs::path>{}});
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  const auto key_of = [&](int order, const std::string& name) {
    std::string k = name;
    k.resize(12, ' ');
    return order == 1 ? k : GermanUpper(c.page, k);
  };
  for (int step = 0; step < 400; ++step) {
    const std::string name = RandomName(rng, c.page);
    if (rng() % 2 == 0) {
      ASSERT_TRUE(a.AppendBlank().ok());
      names.push_back(name);
    } else {
      const RecNo r = 1 + rng() % (names.size() - 1);
      ASSERT_TRUE(a.Goto(r).ok());
      if (c.mode == ShareMode::kShared) {
        ASSERT_TRUE(a.LockRecord().value_or(false));
      }
      names[r] = name;
    }
    ASSERT_TRUE(a.Put("NAME", Value(name)).ok());
    const Status s = a.Commit();
    ASSERT_TRUE(s.ok()) << s.ToString();
    if (c.mode == ShareMode::kShared) {
      ASSERT_TRUE(a.Unlock().ok());
    }
  }
  EXPECT_TRUE(a.KeptOrders().empty());
  for (int order = 1; order <= 2; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    ASSERT_TRUE(a.SetOrder(order).ok());
    // Whole: every record once, in the sequence (the second descending).
    ASSERT_TRUE(a.GoTop().ok());
    std::vector<std::string> walked;
    while (!a.eof()) {
      walked.push_back(key_of(order, a.Get("NAME")->AsString()));
      ASSERT_TRUE(a.Skip(1).ok());
    }
    ASSERT_EQ(walked.size(), names.size() - 1);
    for (size_t i = 1; i < walked.size(); ++i) {
      const int cmp = CompareGerman(german, walked[i - 1], walked[i]);
      ASSERT_TRUE(order == 1 ? cmp <= 0 : cmp >= 0) << "entry " << i;
    }
    for (RecNo r = 1; r < names.size(); ++r) {
      Result<bool> found = a.Seek(Value(key_of(order, names[r])), {.soft = false});
      ASSERT_TRUE(found.ok()) << found.status().ToString();
      ASSERT_TRUE(*found) << "record " << r << " not found";
    }
  }
  ASSERT_TRUE(a.Close().ok());
}

INSTANTIATE_TEST_SUITE_P(
    Both, GermanRandomTest,
    ::testing::Values(RandomCase{TableEngine::kDbfNtx, ShareMode::kShared, CodePage::k1252},
                      RandomCase{TableEngine::kDbfNtx, ShareMode::kExclusive, CodePage::k850},
                      RandomCase{TableEngine::kFoxCdx, ShareMode::kShared, CodePage::k850},
                      RandomCase{TableEngine::kFoxCdx, ShareMode::kExclusive, CodePage::k1252}),
    [](const ::testing::TestParamInfo<RandomCase>& info) {
      return std::string(info.param.engine == TableEngine::kDbfNtx ? "Ntx" : "Cdx") +
             (info.param.mode == ShareMode::kShared ? "Shared" : "Exclusive") +
             (info.param.page == CodePage::k1252 ? "1252" : "850");
    });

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
