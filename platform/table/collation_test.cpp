// The German sequences of both code pages reproduce, byte for byte, every
// order the other program sorted in them (testdata/foreign-keys-4: all
// 65 536 two-byte keys, K and UPPER(K), CDX and NTX), and keys compare in
// places as they compare in the sequence.

#include "platform/table/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/test_data.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

std::vector<uint32_t> ExpectedCollation(const std::string& name) {
  std::ifstream in(kTestData / "foreign-keys-4" / (name + ".expected.txt"));
  std::vector<uint32_t> seq;
  for (uint32_t r; in >> r;) seq.push_back(r);
  return seq;
}

struct FixtureOrder {
  const char* table;
  const char* expected;
  CodePage page;
  bool upper;
};

TEST(CollationTest, TheSequencesReproduceEveryOrderOfTheOtherProgram) {
  const FixtureOrder cases[] = {
      {"COLLW.dbf", "COLLW.K", CodePage::k1252, false},
      {"COLLW.dbf", "COLLW.UK", CodePage::k1252, true},
      {"COLLWN.dbf", "COLLWN1", CodePage::k1252, false},
      {"COLLWN.dbf", "COLLWN2", CodePage::k1252, true},
      {"COLLO.dbf", "COLLO.K", CodePage::k850, false},
      {"COLLO.dbf", "COLLO.UK", CodePage::k850, true},
      {"COLLON.dbf", "COLLON1", CodePage::k850, false},
      {"COLLON.dbf", "COLLON2", CodePage::k850, true},
  };
  for (const FixtureOrder& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string table = std::string("foreign-keys-4/") + c.table;
    ASSERT_TRUE(RequireTestData({table.c_str()}));
    Result<std::unique_ptr<WorkArea>> opened =
        WorkArea::Open({kTestData / table, "", ShareMode::kReadOnly, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    Result<uint32_t> count = a.RecordCount();
    ASSERT_TRUE(count.ok());
    ASSERT_EQ(*count, 65536u);
    std::vector<std::string> keys(*count + 1);
    for (RecNo r = 1; r <= *count; ++r) {
      ASSERT_TRUE(a.Goto(r).ok());
      Result<Value> k = a.Get("K");
      ASSERT_TRUE(k.ok());
      keys[r] = k->AsString();
      ASSERT_EQ(keys[r].size(), 2u) << r;
      // Every pair of bytes once: the record number names the pair.
      ASSERT_EQ(static_cast<uint8_t>(keys[r][0]) * 256 + static_cast<uint8_t>(keys[r][1]),
                static_cast<int>(r) - 1);
      if (c.upper) keys[r] = GermanUpper(c.page, keys[r]);
    }
    const GermanSequence& seq = German(c.page);
    std::vector<uint32_t> ours(*count);
    std::iota(ours.begin(), ours.end(), 1u);
    std::stable_sort(ours.begin(), ours.end(), [&](uint32_t x, uint32_t y) {
      return CompareGerman(seq, keys[x], keys[y]) < 0;
    });
    const std::vector<uint32_t> theirs = ExpectedCollation(c.expected);
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      ASSERT_EQ(ours[i], theirs[i]) << "place " << i;
    }
  }
}

TEST(CollationTest, KeysInPlacesCompareAsInTheSequence) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  for (CodePage page : {CodePage::k1252, CodePage::k850}) {
    const GermanSequence& seq = German(page);
    // One place per byte, and ASCII keeps the bytes' order among itself.
    std::vector<bool> taken(256);
    for (int b = 0; b < 256; ++b) {
      ASSERT_FALSE(taken[seq.place[b]]) << b;
      taken[seq.place[b]] = true;
      ASSERT_EQ(seq.byte[seq.place[b]], b);
      if (b > 0 && b < 128) {
        ASSERT_LT(seq.place[b - 1], seq.place[b]);
      }
    }
    for (int i = 0; i < 20000; ++i) {
      std::string a(1 + rng() % 24, ' '), b;
      for (char& ch : a) ch = static_cast<char>(rng());
      b = a;
      // Often equal up to a late place, so the first difference falls anywhere.
      for (size_t j = rng() % a.size(); j < b.size(); ++j) {
        if (rng() % 3 != 0) b[j] = static_cast<char>(rng());
      }
      std::string pa = a, pb = b;
      ToPlaces(seq, pa);
      ToPlaces(seq, pb);
      const int in_places = pa.compare(pb);
      const int in_sequence = CompareGerman(seq, a, b);
      ASSERT_EQ(in_places < 0, in_sequence < 0) << "seed " << seed;
      ASSERT_EQ(in_places == 0, in_sequence == 0) << "seed " << seed;
      ToBytes(seq, pa);
      ASSERT_EQ(pa, a) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace plat::table
