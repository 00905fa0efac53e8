// A CDX leaf whose header another program wrote wrong: a free-space field
// off by some bytes, a mask wider than its bit count. A shared append into
// that leaf either keeps every record under its key, or takes the page as
// damaged and refuses the change before anything is written: the record and
// every file stay as they were, and a rebuild makes the table whole.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/cdx_tag.h"
#include "platform/table/table_file.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

// Full leaves as the index is built; then a few keys in the middle split one,
// so that a leaf with room lies between others.
constexpr int kRecords = 400;
constexpr int kSplitting = 12;
constexpr int kBefore = kRecords + kSplitting;  // records before the append
constexpr int kKeyLength = 10;

std::string Name(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%05d", i);
  return b;
}

uint32_t LeafLe32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::string Le32Bytes(uint32_t v) {
  std::string b(4, '\0');
  std::memcpy(b.data(), &v, 4);
  return b;
}

// What the other program does to the leaf header.
enum class Fault { kFreeSpace, kRecnoMask, kDupMask, kTrailMask };

struct HeaderCase {
  const char* what;
  Fault fault;
  int amount;          // bytes of free space more (less); mask bits added above the count's
  bool opened_before;  // our work area holds the table (and its pages) already
};

constexpr HeaderCase kCases[] = {
    {"free space 6 too large", Fault::kFreeSpace, 6, true},
    {"free space 30 too large", Fault::kFreeSpace, 30, true},
    {"free space 6 too small", Fault::kFreeSpace, -6, false},
    {"free space 30 too large, opened after", Fault::kFreeSpace, 30, false},
    {"record mask one bit wider", Fault::kRecnoMask, 1, true},
    {"record mask four bits wider", Fault::kRecnoMask, 4, false},
    {"duplicate mask wider", Fault::kDupMask, 1, true},
    {"trailing mask wider", Fault::kTrailMask, 2, false},
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }

class CdxLeafHeaderTest : public ::testing::TestWithParam<HeaderCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(table_, {{"NAME", 'C', kKeyLength, 0}, {"NR", 'N', 5, 0}},
                                 TableEngine::kFoxCdx)
                    .ok());
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(Name(2 * i))).ok());
      ASSERT_TRUE((*a)->Put("NR", Value(static_cast<double>(i))).ok());
    }
    IndexCreateOptions o;
    o.tag = "NAME";
    o.key_expression = "NAME";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    for (int i = 0; i < kSplitting; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(Name(kRecords + 1 + 2 * i))).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
  }

  std::unique_ptr<WorkArea> OpenShared() {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table_, "", ShareMode::kShared, TableEngine::kFoxCdx, {}});
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }

  // Raw reads of the CDX, as the other program makes them.
  static std::string Read(TableFile& f, uint64_t at, size_t size) {
    std::string b(size, '\0');
    EXPECT_TRUE(f.ReadAt(at, b.data(), size).ok());
    return b;
  }

  // The leaf where `key` goes, 0 when the tree cannot be followed.
  static uint32_t LeafOf(TableFile& f, const std::string& key) {
    const std::string dir_root = Read(f, LeafLe32(Read(f, 0, 4), 0), cdx::kPageSize);
    cdx::Node dir;
    if (!cdx::DecodeNode(reinterpret_cast<const uint8_t*>(dir_root.data()),
                         cdx::kDirectoryKeyLength, ' ', &dir)
             .ok() ||
        dir.count() != 1) {
      return 0;
    }
    uint32_t page = LeafLe32(Read(f, dir.recnos[0], 4), 0);
    for (int depth = 0; depth < 8; ++depth) {
      const std::string bytes = Read(f, page, cdx::kPageSize);
      if ((bytes[0] & cdx::kAttrLeaf) != 0) return page;  // the leaf itself may not decode
      cdx::Node n;
      if (!cdx::DecodeNode(reinterpret_cast<const uint8_t*>(bytes.data()), kKeyLength, ' ', &n)
               .ok()) {
        return 0;
      }
      size_t i = 0;
      while (i + 1 < n.count() && n.key(i) < key) ++i;
      page = n.children[i];
    }
    return 0;
  }

  // The other program: under the index lock, damages the header of the
  // leaf where `key` goes and moves the file's change mark. 0 when done.
  int DamageLeaf(const std::string& key) const {
    Result<TableFile> opened = TableFile::Open(cdx_, ShareMode::kShared);
    if (!opened.ok()) return 1;
    TableFile& f = *opened;
    if (!f.LockWrite(cdx::kIndexLockOffset, 1).ok()) return 2;
    const uint32_t leaf = LeafOf(f, key);
    if (leaf == 0) return 3;
    std::string page = Read(f, leaf, cdx::kPageSize);
    const HeaderCase& c = GetParam();
    uint16_t room;
    std::memcpy(&room, page.data() + 12, 2);
    // Room for the new key: a split would not write from the old bytes. Not
    // the first leaf, which every open reads.
    if (room < 2 * kKeyLength) return 7;
    if (LeafLe32(page, 4) == cdx::kNoPage) return 8;
    const int recno_bits = static_cast<uint8_t>(page[20]);
    const int count_bits = static_cast<uint8_t>(page[21]);
    switch (c.fault) {
      case Fault::kFreeSpace: {
        uint16_t free;
        std::memcpy(&free, page.data() + 12, 2);
        free = static_cast<uint16_t>(free + c.amount);
        std::memcpy(page.data() + 12, &free, 2);
        break;
      }
      case Fault::kRecnoMask:
        if (recno_bits + c.amount >= 32) return 6;
        page.replace(14, 4, Le32Bytes((1u << (recno_bits + c.amount)) - 1));
        break;
      case Fault::kDupMask:
        page[18] = static_cast<char>((1u << (count_bits + c.amount)) - 1);
        break;
      case Fault::kTrailMask:
        page[19] = static_cast<char>((1u << (count_bits + c.amount)) - 1);
        break;
    }
    if (!f.WriteAt(leaf, page).ok()) return 4;
    // The change mark: the file header's big-endian counter moves on.
    const std::string counter = Read(f, cdx::kHeaderCounter, 4);
    uint32_t n = 0;
    for (char ch : counter) n = n << 8 | static_cast<uint8_t>(ch);
    ++n;
    std::string moved(4, '\0');
    for (int i = 0; i < 4; ++i) moved[i] = static_cast<char>(n >> (24 - 8 * i));
    if (!f.WriteAt(cdx::kHeaderCounter, moved).ok()) return 5;
    (void)f.Unlock(cdx::kIndexLockOffset, 1);
    return 0;
  }

  // Where two states of a file differ, as "offset offset ..."; empty when
  // they are the same.
  static std::string DifferAt(const std::string& a, const std::string& b) {
    std::string at;
    if (a.size() != b.size()) at = "size " + std::to_string(a.size()) + " ";
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      if (a[i] != b[i]) at += std::to_string(i) + " ";
    }
    return at;
  }

  static std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The CDX but the tag's change marks: the marks the append took end with
  // the refused change, which leaves the orders holding the record as the
  // table does.
  std::string CdxBytes() const {
    std::string bytes = FileBytes(cdx_);
    Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(cdx_, ShareMode::kShared);
    EXPECT_TRUE(file.ok()) << file.status().ToString();
    if (!file.ok()) return bytes;
    const auto* tag = static_cast<const CdxTag*>((*file)->Tag("NAME"));
    bytes.replace(tag->header_offset() + cdx::kHeaderChangeSlots, 4, 4, '\0');
    return bytes;
  }

  std::string LeafBytes(const std::string& key) const {
    Result<TableFile> f = TableFile::Open(cdx_, ShareMode::kShared);
    EXPECT_TRUE(f.ok());
    if (!f.ok()) return {};
    const uint32_t leaf = LeafOf(*f, key);
    return leaf == 0 ? std::string() : Read(*f, leaf, cdx::kPageSize);
  }

  TestTempDir dir_;
  fs::path table_ = dir_ / "namen.dbf";
  fs::path cdx_ = dir_ / "namen.cdx";
};

TEST_P(CdxLeafHeaderTest, SharedAppendKeepsEveryKeyOrWritesNothingThroughTheLeaf) {
  const HeaderCase& c = GetParam();
  SCOPED_TRACE(c.what);
  // A key among those that split the leaf: the page has room and changes
  // in place, and entries follow the new one on it.
  const std::string key = Name(kRecords + kSplitting) + "5";
  std::unique_ptr<WorkArea> ours;
  if (c.opened_before) {
    ours = OpenShared();
    ASSERT_NE(ours, nullptr);
    ASSERT_TRUE(ours->SetOrder(1).ok());
    ASSERT_TRUE(ours->Seek(Value(Name(kRecords))).value_or(false));  // its pages cached
  }
  ASSERT_EQ(RunChild([&] { return DamageLeaf(key); }), 0);
  const std::string damaged = LeafBytes(key);
  ASSERT_FALSE(damaged.empty());
  if (!ours) {
    ours = OpenShared();
    ASSERT_NE(ours, nullptr);
  }
  // One shared append of a record keyed into the damaged leaf.
  std::string cdx_before, dbf_before;
  const std::vector<std::function<Status()>> steps = {[&] {
    Status s = ours->AppendBlank();
    cdx_before = CdxBytes();
    dbf_before = FileBytes(table_);
    if (s.ok()) s = ours->Put("NAME", Value(key));
    if (s.ok()) s = ours->Put("NR", Value(static_cast<double>(kBefore + 1)));
    return s.ok() ? ours->Unlock() : s;
  }};
  bool refused = false;
  for (size_t step = 0; step < steps.size() && !refused; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const Status s = steps[step]();
    if (!s.ok()) {
      // Refused: damage named, the page as the other program left it, the
      // record in the table.
      EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
      EXPECT_NE(s.message().find("namen.cdx"), std::string::npos) << s.message();
      EXPECT_EQ(LeafBytes(key), damaged) << "written through the damaged leaf";
      EXPECT_EQ(DifferAt(CdxBytes(), cdx_before), "") << "an order changed";
      EXPECT_EQ(DifferAt(FileBytes(table_), dbf_before), "") << "the record changed";
      EXPECT_EQ(ours->RecordCount().value_or(0), static_cast<uint32_t>(kBefore + 1));
      refused = true;
      continue;
    }
    // Written through: then right, every key where it belongs, for us and
    // for whoever reads the file now.
    ExpectOrdersWhole(*ours, 1);
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(cdx_, ShareMode::kShared);
    ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
    EXPECT_TRUE((*cdx)->Verify().ok());
  }
  ASSERT_TRUE(ours->Close().ok());
  if (refused) {
    // The damage stays as found until the index is rebuilt.
    Result<std::unique_ptr<WorkArea>> alone =
        WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(alone.ok()) << alone.status().ToString();
    ASSERT_TRUE((*alone)->Reindex().ok());
    ASSERT_TRUE((*alone)->Close().ok());
  }
  std::unique_ptr<WorkArea> again = OpenShared();
  ASSERT_NE(again, nullptr);
  ExpectOrdersWhole(*again, 1);
  if (!refused) {
    ASSERT_TRUE(again->SetOrder(1).ok());
    ASSERT_TRUE(again->Seek(Value(key)).value_or(false));
    EXPECT_EQ(again->recno(), static_cast<RecNo>(kBefore + 1));
  }
  ASSERT_TRUE(again->Close().ok());
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(cdx_, ShareMode::kShared);
  ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
  EXPECT_TRUE((*cdx)->Verify().ok());
}

INSTANTIATE_TEST_SUITE_P(Faults, CdxLeafHeaderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
}  // namespace plat::table
