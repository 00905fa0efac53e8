// A seek that finds its key answers at once; one that finds nothing in the
// leaf it lands in first judges that leaf for our sequence. A leaf whose
// keys another program put out of our sequence, within its parent's
// bounds, is refused there: a seek never answers "not found" through it,
// and nothing is written.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/ntx_format.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kSeekMissRecords = 300;

std::string SeekMissName(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "N%04d", i);
  return buf;
}

std::string SeekMissBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class NtxSeekMissTest : public ::testing::TestWithParam<ShareMode> {};

TEST_P(NtxSeekMissTest, AMissInALeafOutOfOurSequenceIsRefused) {
  TestTempDir dir;
  const fs::path table = dir.path() / "namen.dbf", index = dir.path() / "name.ntx";
  ASSERT_TRUE(WorkArea::Create(table, {{"NAME", 'C', 10, 0}}, TableEngine::kDbfNtx).ok());
  {
    auto a = WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kSeekMissRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(SeekMissName(2 * i))).ok());
    }
    IndexCreateOptions o;
    o.file = index;
    o.key_expression = "NAME";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
  }
  // The root's second leaf, its first and last entries swapped: both stay
  // within the root's bounds, the keys between do not follow.
  std::string b = SeekMissBytes(index);
  const auto u8 = [&](size_t at) { return reinterpret_cast<uint8_t*>(b.data() + at); };
  const uint32_t root = ntx::Get32(u8(ntx::kOffRoot));
  const int root_count = ntx::Get16(u8(root));
  ASSERT_GE(root_count, 2) << "the tree should have several leaves";
  const uint32_t leaf = ntx::Get32(u8(root + ntx::Get16(u8(root + 2 + 2 * 1))));
  const int n = ntx::Get16(u8(leaf));
  ASSERT_GE(n, 3);
  ASSERT_EQ(ntx::Get32(u8(leaf + ntx::Get16(u8(leaf + 2)))), 0u) << "not a leaf";
  const auto key_at = [&](int i) {
    return b.substr(leaf + ntx::Get16(u8(leaf + 2 + 2 * i)) + ntx::kItemHeader, 10);
  };
  const std::string middle = key_at(n / 2);
  const uint16_t first = ntx::Get16(u8(leaf + 2)), last = ntx::Get16(u8(leaf + 2 + 2 * (n - 1)));
  ntx::Put16(u8(leaf + 2), last);
  ntx::Put16(u8(leaf + 2 + 2 * (n - 1)), first);
  ntx::Put16(u8(ntx::kOffVersion), static_cast<uint16_t>(ntx::Get16(u8(ntx::kOffVersion)) + 1));
  {
    std::ofstream out(index, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  const std::string table_before = SeekMissBytes(table), index_before = SeekMissBytes(index);

  auto a = WorkArea::Open({table, "", GetParam(), TableEngine::kDbfNtx, {index}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->SetOrder(1).ok());
  // The open's first seek, far from the swapped leaf, proves the entries
  // around it: the next one has only the page judgements.
  Result<bool> far = (*a)->Seek(Value(SeekMissName(2 * kSeekMissRecords)));
  ASSERT_TRUE(far.ok()) << far.status().ToString();
  ASSERT_TRUE(*far);
  // An odd number beside the leaf's middle key: no record holds it, and the
  // search for it ends in the swapped leaf.
  const std::string absent = SeekMissName(std::stoi(middle.substr(1, 4)) + 1);
  Result<bool> miss = (*a)->Seek(Value(absent));
  ASSERT_FALSE(miss.ok()) << absent << ": answered " << (*miss ? "found" : "not found");
  EXPECT_EQ(miss.status().kind(), Status::Kind::kNotSupported) << miss.status().ToString();
  int missed = 0;
  for (int i = 1; i <= kSeekMissRecords; ++i) {
    Result<bool> s = (*a)->Seek(Value(SeekMissName(2 * i)));
    if (s.ok() && !*s) ++missed;
  }
  EXPECT_EQ(missed, 0) << "seeks answered \"not found\" for records the order holds";
  ASSERT_TRUE((*a)->Close().ok());
  EXPECT_TRUE(SeekMissBytes(table) == table_before) << "a seek wrote the table";
  EXPECT_TRUE(SeekMissBytes(index) == index_before) << "a seek wrote the order";
}

INSTANTIATE_TEST_SUITE_P(Modes, NtxSeekMissTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive,
                                           ShareMode::kReadOnly),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return info.param == ShareMode::kShared      ? "Shared"
                                  : info.param == ShareMode::kExclusive ? "Exclusive"
                                                                        : "ReadOnly";
                         });

}  // namespace
}  // namespace plat::table
