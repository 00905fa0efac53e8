// The whole-order check finds every kind of damage it names: a record
// missing, a record standing twice or under another key, an entry of no
// record, and in a unique order a key held twice; a whole order passes,
// and the area stands where it stood.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "platform/table/ntx_format.h"
#include "platform/table/test_orders_check.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

enum class Damage { kNone, kMissing, kTwice, kOtherKey, kNoRecord };

struct CheckCase {
  const char* name;
  TableEngine engine;
  bool unique;
  Damage damage;
  bool found;  // whether the check must find it
};

class OrdersCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(OrdersCheckTest, FindsWhatItNames) {
  const CheckCase& c = GetParam();
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  TestTempDir dir;
  const auto table = dir / "kunden.dbf";
  ASSERT_TRUE(WorkArea::Create(table, {{"NAME", 'C', 8, 0}}, c.engine).ok());
  auto opened = WorkArea::Open({table, "", ShareMode::kExclusive, c.engine, {}});
  ASSERT_TRUE(opened.ok());
  WorkArea& a = **opened;
  constexpr RecNo kRecords = 40;
  for (RecNo r = 1; r <= kRecords; ++r) {
    std::string name(8, ' ');
    for (char& ch : name)
      ch = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    name[0] = static_cast<char>('A' + r % 26);  // every key its own
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put(1, Value(name)).ok());
  }
  IndexCreateOptions o;
  o.file = dir / "name.ntx";
  o.tag = "NAME";
  o.key_expression = "NAME";
  o.unique = c.unique;
  ASSERT_TRUE(a.CreateIndex(o).ok());
  ASSERT_TRUE(a.Commit().ok());
  const RecNo at = std::uniform_int_distribution<RecNo>(1, kRecords)(random);
  ASSERT_TRUE(a.Goto(at).ok());
  Result<std::string> key = a.KeyValue();
  ASSERT_TRUE(key.ok());
  std::string other = *key;
  other.back() = static_cast<char>(other.back() ^ 1);
  IndexOrder& index = *a.OrderAt(1).index;
  switch (c.damage) {
    case Damage::kNone:
      break;
    case Damage::kMissing:
      ASSERT_TRUE(index.Remove(*key, at).ok());
      break;
    case Damage::kTwice:
      ASSERT_TRUE(index.Insert(other, at).ok());
      break;
    case Damage::kOtherKey:
      ASSERT_TRUE(index.Replace(*key, other, at).ok());
      break;
    case Damage::kNoRecord:
      ASSERT_TRUE(index.Insert(*key, kRecords + 1).ok());
      break;
  }
  ASSERT_TRUE(a.Goto(at).ok());
  const Status s = CheckOrdersWhole(a);
  EXPECT_EQ(s.ok(), !c.found) << s.ToString();
  EXPECT_EQ(a.order(), 1);
  EXPECT_EQ(a.recno(), at);
}

const CheckCase kCheckCases[] = {
    {"NtxWhole", TableEngine::kDbfNtx, false, Damage::kNone, false},
    {"NtxMissing", TableEngine::kDbfNtx, false, Damage::kMissing, true},
    {"NtxTwice", TableEngine::kDbfNtx, false, Damage::kTwice, true},
    {"NtxOtherKey", TableEngine::kDbfNtx, false, Damage::kOtherKey, true},
    {"NtxNoRecord", TableEngine::kDbfNtx, false, Damage::kNoRecord, true},
    {"NtxUniqueWhole", TableEngine::kDbfNtx, true, Damage::kNone, false},
    {"NtxUniqueMissing", TableEngine::kDbfNtx, true, Damage::kMissing, false},
    {"NtxUniqueTwice", TableEngine::kDbfNtx, true, Damage::kTwice, true},
    {"NtxUniqueOtherKey", TableEngine::kDbfNtx, true, Damage::kOtherKey, true},
    {"CdxWhole", TableEngine::kFoxCdx, false, Damage::kNone, false},
    {"CdxMissing", TableEngine::kFoxCdx, false, Damage::kMissing, true},
    {"CdxTwice", TableEngine::kFoxCdx, false, Damage::kTwice, true},
    {"CdxOtherKey", TableEngine::kFoxCdx, false, Damage::kOtherKey, true},
    {"CdxNoRecord", TableEngine::kFoxCdx, false, Damage::kNoRecord, true},
    {"CdxUniqueWhole", TableEngine::kFoxCdx, true, Damage::kNone, false},
    {"CdxUniqueMissing", TableEngine::kFoxCdx, true, Damage::kMissing, false},
    {"CdxUniqueTwice", TableEngine::kFoxCdx, true, Damage::kTwice, true},
    {"CdxUniqueOtherKey", TableEngine::kFoxCdx, true, Damage::kOtherKey, true},
};

INSTANTIATE_TEST_SUITE_P(Damages, OrdersCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A unique order holding one key for two records: an order built with both,
// whose header another program then marked unique.
TEST(OrdersCheckUniqueTest, FindsAKeyHeldTwice) {
  TestTempDir dir;
  const auto table = dir / "kunden.dbf";
  const auto ntx = dir / "name.ntx";
  ASSERT_TRUE(WorkArea::Create(table, {{"NAME", 'C', 8, 0}}, TableEngine::kDbfNtx).ok());
  {
    auto a = WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (const char* name : {"Maier", "Maier", "Zander"}) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put(1, Value(name)).ok());
    }
    ASSERT_TRUE((*a)->CreateIndex({.file = ntx, .key_expression = "NAME"}).ok());
    ASSERT_TRUE((*a)->Close().ok());
  }
  {
    std::fstream f(ntx, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(ntx::kOffUnique);
    f.put('\x01');
  }
  auto a = WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {ntx}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->OrderAt(1).index->unique());
  EXPECT_FALSE(CheckOrdersWhole(**a).ok());
}

}  // namespace
}  // namespace plat::table
