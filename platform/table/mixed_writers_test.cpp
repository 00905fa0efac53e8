// A table whose NTX orders two of our processes and two of another xBase
// program appended to at the same time (testdata/NTXMIX*): the other program
// adds an equal key after the ones it finds, so some runs of equal keys are
// not in record order, on one page and across pages. Our key changes must
// find and remove each old entry there.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

#include "platform/table/test_data.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kOrders = 4;

std::vector<fs::path> CopyMixedTable(const TestTempDir& dir) {
  std::vector<fs::path> indexes;
  fs::copy_file(kTestData / "NTXMIX.dbf", dir / "NTXMIX.dbf");
  fs::permissions(dir / "NTXMIX.dbf", fs::perms::owner_write, fs::perm_options::add);
  for (int i = 1; i <= kOrders; ++i) {
    const std::string name = "NTXMIX" + std::to_string(i) + ".ntx";
    fs::copy_file(kTestData / name, dir / name);
    fs::permissions(dir / name, fs::perms::owner_write, fs::perm_options::add);
    indexes.push_back(dir / name);
  }
  return indexes;
}

std::unique_ptr<WorkArea> OpenMixed(const TestTempDir& dir, const std::vector<fs::path>& indexes) {
  Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(
      {dir / "NTXMIX.dbf", "NTXMIX", ShareMode::kShared, TableEngine::kDbfNtx, indexes});
  EXPECT_TRUE(a.ok()) << a.status().ToString();
  return a.ok() ? std::move(*a) : nullptr;
}

// (order, record, record) for each two neighbours of an order whose keys are
// equal and whose record numbers go down.
using Disorder = std::set<std::tuple<int, RecNo, RecNo>>;

// Walks every order: every record once, keys never going down. Gives the
// neighbours with equal keys out of record order.
void WalkOrders(WorkArea& a, Disorder* disorder) {
  const uint32_t count = a.RecordCount().value_or(0);
  for (int number = 1; number <= a.order_count(); ++number) {
    SCOPED_TRACE("order " + std::to_string(number));
    ASSERT_TRUE(a.SetOrder(number).ok());
    IndexOrder& index = *a.OrderAt(number).index;
    std::vector<RecNo> walk;
    Result<RecNo> r = index.First();
    for (; r.ok() && *r != 0 && walk.size() <= count; r = index.Next()) walk.push_back(*r);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    ASSERT_EQ(walk.size(), count);
    std::vector<int> seen(count + 1, 0);
    std::string previous_key;
    RecNo previous = 0;
    for (RecNo recno : walk) {
      ASSERT_LE(recno, count);
      EXPECT_EQ(++seen[recno], 1) << "record " << recno << " twice";
      ASSERT_TRUE(a.Goto(recno).ok());
      Result<std::string> key = a.KeyValue();
      ASSERT_TRUE(key.ok());
      if (previous != 0) {
        EXPECT_LE(previous_key, *key) << "record " << recno << " out of order";
        if (previous_key == *key && previous > recno) disorder->insert({number, previous, recno});
      }
      previous_key = *key;
      previous = recno;
    }
  }
}

// Changes the key fields of `changes` random records, each locked, written
// and unlocked, as one workstation does (without the sync of a commit).
void ChangeKeys(WorkArea& a, int changes, uint32_t seed) {
  std::mt19937 rng(seed);
  const uint32_t count = a.RecordCount().value_or(0);
  ASSERT_GT(count, 0u);
  static const char* const kNames[] = {"Mxller", "Meier", "Schmidt"};
  for (int i = 0; i < changes; ++i) {
    ASSERT_TRUE(a.Goto(1 + rng() % count).ok());
    Result<bool> locked = a.LockRecord();
    ASSERT_TRUE(locked.ok() && *locked);
    std::string name = std::string(kNames[rng() % 3]) + " " + std::to_string(rng() % 100000);
    name[1] = static_cast<char>('a' + rng() % 26);
    ASSERT_TRUE(a.Put("KONTO", Value(std::to_string(4100000 + i))).ok());
    ASSERT_TRUE(a.Put("NAME", Value(name)).ok());
    // Few amounts, so that equal keys meet the other program's runs.
    ASSERT_TRUE(a.Put("BETRAG", Value(static_cast<double>(rng() % 2000) / 100.0)).ok());
    ASSERT_TRUE(
        a.Put("DATUM", Value(Date::FromYmd(1990 + rng() % 40, 1 + rng() % 12, 1 + rng() % 28)))
            .ok());
    ASSERT_TRUE(a.Unlock().ok());  // writes the record and its keys
  }
}

class MixedNtxTest : public ::testing::TestWithParam<int> {};

// After the changes every order holds every record once, under its key, in
// key order; equal keys are in record order but where the other program
// left them otherwise.
TEST_P(MixedNtxTest, KeyChangesKeepEveryOrderWhole) {
  ASSERT_TRUE(
      RequireTestData({"NTXMIX.dbf", "NTXMIX1.ntx", "NTXMIX2.ntx", "NTXMIX3.ntx", "NTXMIX4.ntx"}));
  TestTempDir dir;
  const std::vector<fs::path> indexes = CopyMixedTable(dir);
  std::unique_ptr<WorkArea> a = OpenMixed(dir, indexes);
  ASSERT_NE(a, nullptr);
  Disorder foreign;
  WalkOrders(*a, &foreign);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(foreign.empty()) << "the table no longer shows the other program's runs";

  ChangeKeys(*a, GetParam(), 4711);
  ASSERT_TRUE(a->Close().ok());

  a = OpenMixed(dir, indexes);
  ASSERT_NE(a, nullptr);
  ExpectOrdersWhole(*a, kOrders);
  Disorder after;
  WalkOrders(*a, &after);
  for (const auto& [order, first, second] : after) {
    EXPECT_TRUE(foreign.count({order, first, second}))
        << "order " << order << ": record " << first << " before " << second;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, MixedNtxTest, ::testing::Values(300, 1500));

}  // namespace
}  // namespace plat::table
