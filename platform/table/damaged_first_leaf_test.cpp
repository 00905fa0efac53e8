// The first leaf of order 1 is the one page every open reads. Damaged (here:
// a page header that disagrees with its entries, as another program might
// leave it), it takes the way of any damaged page a change meets: the order
// is marked as needing a rebuild, nothing is written through the page, and
// the open repairs it when nobody else can change the records, or else
// refuses naming the file, the mark left for whoever opens next.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/cdx_tag.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kFirstLeafRecords = 400;
constexpr int kFirstLeafKey = 10;

std::string FirstLeafRead(const fs::path& path, uint64_t at, size_t size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(at));
  std::string b(size, '\0');
  in.read(b.data(), static_cast<std::streamsize>(size));
  return b;
}

void FirstLeafWrite(const fs::path& path, uint64_t at, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t FirstLeafLe32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

uint16_t FirstLeafLe16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

class DamagedFirstLeafTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(table_, {{"NAME", 'C', kFirstLeafKey, 0}}, GetParam()).ok());
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, GetParam(), {}});
    ASSERT_TRUE(a.ok());
    for (int i = kFirstLeafRecords; i >= 1; --i) {
      char name[16];
      std::snprintf(name, sizeof name, "N%05d", i);
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put(1, Value(std::string(name))).ok());
    }
    IndexCreateOptions o;
    if (!cdx()) o.file = Index();
    o.tag = "NAME";
    o.key_expression = "NAME";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
  }

  bool cdx() const { return GetParam() == TableEngine::kFoxCdx; }
  fs::path Index() const { return dir_ / (cdx() ? "namen.cdx" : "namen.ntx"); }
  OpenOptions Options(ShareMode mode, bool with_index = true) const {
    OpenOptions o{table_, "", mode, GetParam(), {}};
    if (!cdx() && with_index) o.indexes = {Index()};
    o.open_structural = with_index;
    return o;
  }

  // The leftmost leaf of the order, where the walk from the top begins.
  uint64_t FirstLeaf() const {
    if (cdx()) {
      Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(Index(), ShareMode::kReadOnly);
      EXPECT_TRUE(file.ok()) << file.status().ToString();
      if (!file.ok()) return 0;
      const auto* tag = static_cast<const CdxTag*>((*file)->Tag("NAME"));
      uint32_t page = FirstLeafLe32(FirstLeafRead(Index(), tag->header_offset(), 4), 0);
      for (int depth = 0; depth < 8; ++depth) {
        const std::string bytes = FirstLeafRead(Index(), page, cdx::kPageSize);
        if ((bytes[0] & cdx::kAttrLeaf) != 0) return page;
        cdx::Node node;
        EXPECT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    kFirstLeafKey, ' ', &node)
                        .ok());
        page = node.children[0];
      }
      return 0;
    }
    uint32_t page = FirstLeafLe32(FirstLeafRead(Index(), ntx::kOffRoot, 4), 0);
    for (int depth = 0; depth < 8; ++depth) {
      const std::string bytes = FirstLeafRead(Index(), page, ntx::kPageSize);
      const uint32_t child = FirstLeafLe32(bytes, FirstLeafLe16(bytes, 2));
      if (child == 0) return page;
      page = child;
    }
    return 0;
  }

  // Another program leaves the page's header at odds with its entries:
  // CDX free space off by six bytes, NTX more keys than a page holds.
  // Answers the page as it now stands.
  std::string DamageFirstLeaf() {
    leaf_ = FirstLeaf();
    EXPECT_NE(leaf_, 0u);
    std::string page = FirstLeafRead(Index(), leaf_, PageSize());
    if (cdx()) {
      const uint16_t free = static_cast<uint16_t>(FirstLeafLe16(page, 12) + 6);
      std::memcpy(page.data() + 12, &free, 2);
    } else {
      page[0] = static_cast<char>(0xFF);
      page[1] = static_cast<char>(0x7F);
    }
    FirstLeafWrite(Index(), leaf_, page);
    return page;
  }

  size_t PageSize() const { return cdx() ? cdx::kPageSize : ntx::kPageSize; }

  // Whether another program, opening the index on its own, is told that it
  // must be rebuilt.
  bool MarkedForRebuild() const {
    if (cdx()) {
      Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(Index(), ShareMode::kShared);
      return !f.ok() && f.status().kind() == Status::Kind::kCorruption;
    }
    Result<std::unique_ptr<IndexOrder>> n = OpenNtx(Index(), ShareMode::kShared);
    return !n.ok() && n.status().kind() == Status::Kind::kCorruption;
  }

  // Every record once, in key order.
  void ExpectWhole(WorkArea& a) {
    ASSERT_TRUE(a.SetOrder(1).ok());
    ASSERT_TRUE(a.GoTop().ok());
    int seen = 0;
    while (!a.eof()) {
      ++seen;
      char name[16];
      std::snprintf(name, sizeof name, "N%05d", seen);
      ASSERT_EQ(a.Get(1)->AsString(), std::string(name) + std::string(kFirstLeafKey - 6, ' '));
      ASSERT_TRUE(a.Skip(1).ok());
    }
    EXPECT_EQ(seen, kFirstLeafRecords);
  }

  TestTempDir dir_;
  fs::path table_ = dir_ / "namen.dbf";
  uint64_t leaf_ = 0;
};

TEST_P(DamagedFirstLeafTest, OpenMarksTheOrderAndRepairsItOnlyWhenNobodyElseWrites) {
  const std::string damaged = DamageFirstLeaf();
  // Read-only, nothing is written, not even the mark: refused naming the file.
  {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kReadOnly));
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.status().kind(), Status::Kind::kCorruption) << a.status().ToString();
    EXPECT_NE(a.status().message().find(Index().string()), std::string::npos)
        << a.status().message();
    EXPECT_EQ(FirstLeafRead(Index(), leaf_, PageSize()), damaged);
    EXPECT_FALSE(MarkedForRebuild());
  }
  // Shared while another workstation holds a record lock: no rebuild now.
  // The order is marked for everyone, the page left as it was.
  {
    Result<std::unique_ptr<WorkArea>> holder =
        WorkArea::Open(Options(ShareMode::kShared, false));
    ASSERT_TRUE(holder.ok()) << holder.status().ToString();
    ASSERT_TRUE((*holder)->LockRecord(7).value_or(false));
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kShared));
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.status().kind(), Status::Kind::kCorruption) << a.status().ToString();
    EXPECT_NE(a.status().message().find(Index().string()), std::string::npos)
        << a.status().message();
    EXPECT_NE(a.status().message().find("cannot be rebuilt now"), std::string::npos)
        << a.status().message();
    EXPECT_EQ(FirstLeafRead(Index(), leaf_, PageSize()), damaged);
    EXPECT_TRUE(MarkedForRebuild());
    // Opened again meanwhile, the mark refuses it the same way.
    a = WorkArea::Open(Options(ShareMode::kShared));
    EXPECT_EQ(a.status().kind(), Status::Kind::kCorruption) << a.status().ToString();
    ASSERT_TRUE((*holder)->Close().ok());
  }
  // Alone now: the shared open takes the file lock and rebuilds the order.
  {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kShared));
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    ExpectWhole(**a);
    ASSERT_TRUE((*a)->Close().ok());
  }
  EXPECT_FALSE(MarkedForRebuild());
  // Exclusive, the open that meets the damage repairs it at once.
  DamageFirstLeaf();
  {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kExclusive));
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    ExpectWhole(**a);
    ASSERT_TRUE((*a)->Close().ok());
  }
  EXPECT_FALSE(MarkedForRebuild());
  if (cdx()) {
    Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(Index(), ShareMode::kReadOnly);
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    EXPECT_TRUE((*f)->Verify().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DamagedFirstLeafTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const ::testing::TestParamInfo<TableEngine>& info) {
                           return std::string(info.param == TableEngine::kDbfNtx ? "Ntx" : "Cdx");
                         });

}  // namespace
}  // namespace plat::table
