// What a CDX change takes from another program's file. A page is taken
// from the free list only when this open put it there: another program's
// list stays as it stands beneath ours, whatever it names. Every page on
// the way down lies within the parent entries that lead to it, and a page
// whose own sibling links cannot be its neighbours' takes no write: such
// pages are damage, a seek through them is refused (never "not found") and
// a change is refused with every byte of the file as it was. A unique
// order's old entry is the record's own.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/cdx_tag.h"
#include "platform/table/test_file_bytes.h"
#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kWayKeyLength = 6;
constexpr RecNo kWayEntries = 2000;

// "K00002", "K00004", ...: record r holds WayKey(2 * r).
std::string WayKey(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%05d", i);
  return b;
}

cdx::Node WayNode(const std::string& file, uint32_t page) {
  cdx::Node n;
  EXPECT_TRUE(
      cdx::DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + page), kWayKeyLength, ' ', &n)
          .ok());
  return n;
}

class CdxWayDownTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  // A file with tag K of kWayEntries entries (unique when asked), and its
  // pages level by level, root first.
  void Build(bool unique = false) {
    path_ = dir_ / "WAY.CDX";
    std::vector<IndexEntry> entries;
    for (RecNo r = 1; r <= kWayEntries; ++r)
      entries.push_back({WayKey(2 * static_cast<int>(r)), r});
    {
      Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path_);
      ASSERT_TRUE(cdx.ok());
      Result<IndexOrder*> tag = (*cdx)->AddTag({.name = "K",
                                                .key_expression = "K",
                                                .for_expression = "",
                                                .key_length = kWayKeyLength,
                                                .unique = unique},
                                               entries);
      ASSERT_TRUE(tag.ok());
      header_ = static_cast<CdxTag*>(*tag)->header_offset();
    }
    const std::string file = test_bytes::FileBytes(path_);
    levels_.assign(1, {test_bytes::Le32(file, header_)});
    while (!WayNode(file, levels_.back().front()).leaf()) {
      std::vector<uint32_t> below;
      for (uint32_t page : levels_.back()) {
        const cdx::Node n = WayNode(file, page);
        below.insert(below.end(), n.children.begin(), n.children.end());
      }
      levels_.push_back(below);
    }
    ASSERT_GE(levels_.size(), 2u);
    ASSERT_GE(leaves().size(), 6u);
  }
  const std::vector<uint32_t>& leaves() const { return levels_.back(); }

  // As another program: writes `bytes` at `at` and moves the change count.
  void Damage(uint64_t at, const std::string& bytes) {
    test_bytes::Patch(path_, at, bytes);
    std::string count = test_bytes::FileBytes(path_).substr(cdx::kHeaderCounter, 4);
    count[3] = static_cast<char>(count[3] + 1);
    test_bytes::Patch(path_, cdx::kHeaderCounter, count);
  }

  std::unique_ptr<CdxFile> Open() {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path_, GetParam());
    EXPECT_TRUE(cdx.ok()) << cdx.status().ToString();
    return cdx.ok() ? std::move(*cdx) : nullptr;
  }

  // Every entry the tag holds, walked by a reader of its own.
  std::vector<IndexEntry> Entries() {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path_, ShareMode::kReadOnly);
    EXPECT_TRUE(cdx.ok());
    std::vector<IndexEntry> out;
    if (!cdx.ok()) return out;
    EXPECT_TRUE((*cdx)
                    ->Tag("K")
                    ->VisitEntries([&](std::string_view k, RecNo r) {
                      out.push_back({std::string(k), r});
                      return true;
                    })
                    .ok());
    return out;
  }

  TestTempDir dir_;
  fs::path path_;
  uint32_t header_ = 0;
  std::vector<std::vector<uint32_t>> levels_;
};

// A list another program left, running round in a circle through two pages
// past the tree, or naming a live leaf: a new tag is built of new pages at
// the end of the file, and the other program's list stays byte for byte.
TEST_P(CdxWayDownTest, AnotherProgramsFreeListStaysAsItStands) {
  for (const bool cycle : {true, false}) {
    SCOPED_TRACE(cycle ? "a cycle of free pages" : "a live leaf named free");
    Build();
    const std::string file = test_bytes::FileBytes(path_);
    const uint32_t a = static_cast<uint32_t>(file.size()), b = a + cdx::kPageSize;
    uint32_t head = leaves()[2];
    if (cycle) {
      test_bytes::Patch(path_, a, test_bytes::Le32Bytes(b) + std::string(cdx::kPageSize - 4, '\0'));
      test_bytes::Patch(path_, b, test_bytes::Le32Bytes(a) + std::string(cdx::kPageSize - 4, '\0'));
      head = a;
    }
    Damage(cdx::kHeaderFreeList, test_bytes::Le32Bytes(head));
    const std::string before = test_bytes::FileBytes(path_);
    {
      std::unique_ptr<CdxFile> cdx = Open();
      ASSERT_NE(cdx, nullptr);
      std::vector<IndexEntry> entries;
      for (RecNo r = 1; r <= 1500; ++r) entries.push_back({WayKey(3 * static_cast<int>(r)), r});
      Result<IndexOrder*> added = cdx->AddTag(
          {.name = "NEU", .key_expression = "K", .for_expression = "", .key_length = 6}, entries);
      ASSERT_TRUE(added.ok()) << added.status().ToString();
      IndexOrder* k = cdx->Tag("K");
      for (RecNo r = 1; r <= 300; ++r) ASSERT_TRUE(k->Insert(WayKey(2001 + 2 * r), 5000 + r).ok());
      ASSERT_TRUE(cdx->Flush().ok());
      EXPECT_TRUE(cdx->Verify().ok()) << cdx->Verify().ToString();
    }
    const std::string after = test_bytes::FileBytes(path_);
    EXPECT_EQ(test_bytes::Le32(after, cdx::kHeaderFreeList), head) << "the list moved";
    EXPECT_GT(after.size(), before.size());
    if (cycle) {
      EXPECT_TRUE(after.substr(a, 2 * cdx::kPageSize) == before.substr(a, 2 * cdx::kPageSize))
          << "a page of the list was written";
    }
    EXPECT_EQ(Entries().size(), kWayEntries + 300);
    Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path_, ShareMode::kReadOnly);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ((*again)->Tag("NEU")->Count().value_or(0), 1500u);
  }
}

// Pages this open freed are its own to take again: the file does not grow
// while they last, and the other program's list stays beneath them.
TEST_P(CdxWayDownTest, PagesThisOpenFreedAreTakenAgain) {
  Build();
  const uint32_t foreign = static_cast<uint32_t>(test_bytes::FileBytes(path_).size());
  test_bytes::Patch(path_, foreign, std::string(cdx::kPageSize, '\0'));
  Damage(cdx::kHeaderFreeList, test_bytes::Le32Bytes(foreign));
  std::unique_ptr<CdxFile> cdx = Open();
  ASSERT_NE(cdx, nullptr);
  IndexOrder* k = cdx->Tag("K");
  // Every entry of the third leaf goes: the leaf leaves the tree.
  const cdx::Node third = WayNode(test_bytes::FileBytes(path_), leaves()[2]);
  for (size_t i = 0; i < third.count(); ++i) {
    ASSERT_TRUE(k->Remove(third.key(i), third.recnos[i]).ok());
  }
  ASSERT_TRUE(cdx->Flush().ok());
  const std::string freed = test_bytes::FileBytes(path_);
  EXPECT_EQ(test_bytes::Le32(freed, cdx::kHeaderFreeList), leaves()[2]);
  EXPECT_EQ(test_bytes::Le32(freed, leaves()[2]), foreign) << "our page links the other list";
  // Inserts into a full leaf split it: the new page is the one freed.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(k->Insert(WayKey(401) + "", 6000 + i).ok());
  ASSERT_TRUE(cdx->Flush().ok());
  const std::string after = test_bytes::FileBytes(path_);
  EXPECT_EQ(after.size(), freed.size()) << "the file grew while a page of ours was free";
  EXPECT_EQ(test_bytes::Le32(after, cdx::kHeaderFreeList), foreign);
  EXPECT_TRUE(after.substr(foreign, cdx::kPageSize) == freed.substr(foreign, cdx::kPageSize));
  EXPECT_TRUE(cdx->Verify().ok()) << cdx->Verify().ToString();
  cdx.reset();
  EXPECT_EQ(Entries().size(), kWayEntries - third.count() + 8);
}

// A new tag whose directory entry cannot be made (the directory's leaf
// names itself as its left neighbour) is refused with the file as it was:
// no tree, no header at the end.
TEST_P(CdxWayDownTest, RefusedNewTagLeavesTheFileAsItWas) {
  Build();
  const uint32_t directory = test_bytes::Le32(test_bytes::FileBytes(path_), 0);
  Damage(directory + 4, test_bytes::Le32Bytes(directory));
  std::unique_ptr<CdxFile> cdx = Open();
  ASSERT_NE(cdx, nullptr);
  const std::string before = test_bytes::FileBytes(path_);
  std::vector<IndexEntry> entries;
  for (RecNo r = 1; r <= 500; ++r) entries.push_back({WayKey(static_cast<int>(r)), r});
  Result<IndexOrder*> added = cdx->AddTag(
      {.name = "NEU", .key_expression = "K", .for_expression = "", .key_length = 6}, entries);
  EXPECT_EQ(added.status().kind(), Status::Kind::kCorruption) << added.status().ToString();
  EXPECT_EQ(cdx->Tag("NEU"), nullptr);
  ASSERT_TRUE(cdx->Flush().ok());
  cdx.reset();
  EXPECT_TRUE(test_bytes::FileBytes(path_) == before) << "the refused tag changed the file";
}

// Pages another program left where no sound tree has them.
enum class WayDamage {
  kSwappedLeaves,  // the entries of two leaves swapped, each leaf in sequence
  kParentEntry,    // a parent entry other than its child's last, in sequence
  kRightToItself,  // a leaf with room names itself on its right
  kLeftToItself,   // ... on its left
  kRightToHeader,  // ... the tag's header on its right
  kRightPastEnd,   // ... a page past the end of the file
  kRightToRoot,    // ... a page of another level
  kRightSkipsOne,  // ... a leaf that does not name it back
};

struct WayDamageCase {
  const char* what;
  WayDamage damage;
  bool seek_refused;  // the damage shows on the way down, so seeks see it
};

constexpr WayDamageCase kWayDamageCases[] = {
    {"two leaves swapped", WayDamage::kSwappedLeaves, true},
    {"a parent entry not its child's last", WayDamage::kParentEntry, true},
    {"right sibling names itself", WayDamage::kRightToItself, false},
    {"left sibling names itself", WayDamage::kLeftToItself, false},
    {"right sibling names a header", WayDamage::kRightToHeader, false},
    {"right sibling past the end", WayDamage::kRightPastEnd, false},
    {"right sibling on another level", WayDamage::kRightToRoot, false},
    {"right sibling does not name it back", WayDamage::kRightSkipsOne, false},
};

TEST_P(CdxWayDownTest, DamagedPageRefusesSeeksAndChangesWithNothingWritten) {
  for (const WayDamageCase& c : kWayDamageCases) {
    SCOPED_TRACE(c.what);
    Build();
    // The leaf the change goes into, with room for one more entry: its
    // second entry is removed first, and goes in again.
    const uint32_t at = leaves()[2];
    cdx::Node leaf = WayNode(test_bytes::FileBytes(path_), at);
    const std::string key(leaf.key(1));
    const RecNo recno = leaf.recnos[1];
    {
      Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path_, ShareMode::kExclusive);
      ASSERT_TRUE(cdx.ok());
      ASSERT_TRUE((*cdx)->Tag("K")->Remove(key, recno).ok());
    }
    const std::string file = test_bytes::FileBytes(path_);
    leaf = WayNode(file, at);
    switch (c.damage) {
      case WayDamage::kSwappedLeaves: {
        const uint32_t other = leaves()[4];
        const std::string a = file.substr(at, cdx::kPageSize),
                          b = file.substr(other, cdx::kPageSize);
        // Attributes and sibling links stay; count and entries move.
        Damage(at + 2, b.substr(2, 2));
        Damage(at + cdx::kNodeHeaderSize, b.substr(cdx::kNodeHeaderSize));
        Damage(other + 2, a.substr(2, 2));
        Damage(other + cdx::kNodeHeaderSize, a.substr(cdx::kNodeHeaderSize));
        break;
      }
      case WayDamage::kParentEntry: {
        // The leaf's parent entry lowered to its second key: still in sequence.
        const uint32_t parent = levels_[levels_.size() - 2].front();
        const cdx::Node p = WayNode(file, parent);
        size_t i = 0;
        while (i < p.count() && p.children[i] != at) ++i;
        ASSERT_LT(i, p.count());
        const uint32_t entry = parent + cdx::kNodeHeaderSize + i * (kWayKeyLength + 8);
        Damage(entry, std::string(leaf.key(leaf.count() - 2)) +
                          test_bytes::Be32Bytes(leaf.recnos[leaf.count() - 2]));
        break;
      }
      case WayDamage::kRightToItself:
        Damage(at + 8, test_bytes::Le32Bytes(at));
        break;
      case WayDamage::kLeftToItself:
        Damage(at + 4, test_bytes::Le32Bytes(at));
        break;
      case WayDamage::kRightToHeader:
        Damage(at + 8, test_bytes::Le32Bytes(header_));
        break;
      case WayDamage::kRightPastEnd:
        Damage(at + 8,
               test_bytes::Le32Bytes(static_cast<uint32_t>(file.size() + 8 * cdx::kPageSize)));
        break;
      case WayDamage::kRightToRoot:
        Damage(at + 8, test_bytes::Le32Bytes(levels_.front().front()));
        break;
      case WayDamage::kRightSkipsOne:
        Damage(at + 8, test_bytes::Le32Bytes(leaves()[4]));
        break;
    }
    const std::string before = test_bytes::FileBytes(path_);
    {
      std::unique_ptr<CdxFile> cdx = Open();
      ASSERT_NE(cdx, nullptr);
      IndexOrder* k = cdx->Tag("K");
      // A seek finds its entry or is refused as damage.
      size_t refused = 0;
      for (RecNo r = 1; r <= kWayEntries; ++r) {
        if (r == recno) continue;
        Result<SeekResult> s = k->Seek(WayKey(2 * static_cast<int>(r)), false);
        if (!s.ok()) {
          EXPECT_EQ(s.status().kind(), Status::Kind::kCorruption) << s.status().ToString();
          ++refused;
          continue;
        }
        EXPECT_TRUE(s->found) << "record " << r << " not found, no error";
      }
      EXPECT_EQ(refused > 0, c.seek_refused) << refused << " seeks refused";
      // Into the damaged leaf, that still has room: refused.
      const IndexOrder::KeyMove move{nullptr, &key, recno};
      EXPECT_EQ(k->CheckMoves(&move, 1).kind(), Status::Kind::kCorruption);
      const Status inserted = k->Insert(key, recno);
      EXPECT_EQ(inserted.kind(), Status::Kind::kCorruption) << inserted.ToString();
      // A rebuild's comparison takes it for damage, not for another sequence.
      if (c.damage == WayDamage::kSwappedLeaves) {
        EXPECT_EQ(k->VisitEntries([](std::string_view, RecNo) { return true; }).kind(),
                  Status::Kind::kCorruption);
      }
      ASSERT_TRUE(cdx->Flush().ok());
    }
    EXPECT_TRUE(test_bytes::FileBytes(path_) == before) << "a refused change wrote";
  }
}

// A unique order holds record 2 under another program's form of its key
// ("K00005"), and record 1 under ours ("K00004"): the change of record 2
// from "K00004" is refused, the order kept as it was; record 1's own
// entry still moves.
TEST_P(CdxWayDownTest, UniqueOrderRecordUnderAnotherKeyIsRefused) {
  Build(true);
  std::unique_ptr<CdxFile> cdx = Open();
  ASSERT_NE(cdx, nullptr);
  IndexOrder* k = cdx->Tag("K");
  ASSERT_TRUE(k->Replace(WayKey(4), WayKey(5), 2).ok());  // record 2 under the other form
  ASSERT_TRUE(k->Replace(WayKey(2), WayKey(4), 1).ok());  // record 1 under our key of 2
  ASSERT_TRUE(cdx->Flush().ok());
  const std::string before = test_bytes::FileBytes(path_);
  const std::string old_key = WayKey(4), new_key = WayKey(9999);
  const IndexOrder::KeyMove move{&old_key, &new_key, 2};
  const Status checked = k->CheckMoves(&move, 1);
  EXPECT_EQ(checked.kind(), Status::Kind::kNotFound) << checked.ToString();
  if (k->CanStage()) {
    const Status staged = k->Stage(&move, 1, true);
    EXPECT_EQ(staged.kind(), Status::Kind::kNotFound) << staged.ToString();
    k->DropStaged();
  }
  ASSERT_TRUE(cdx->Flush().ok());
  EXPECT_TRUE(test_bytes::FileBytes(path_) == before) << "the refused change wrote";
  // A record that stands under no key of the order at all may go on without.
  const IndexOrder::KeyMove absent{&old_key, &new_key, 7777};
  EXPECT_TRUE(k->CheckMoves(&absent, 1).ok());
  cdx.reset();
  const std::vector<IndexEntry> held = Entries();
  EXPECT_EQ(held.size(), kWayEntries);
  size_t of_two = 0;
  for (const IndexEntry& e : held) of_two += e.recno == 2 ? 1 : 0;
  EXPECT_EQ(of_two, 1u);
}

// A rebuild of a tag whose parent names a leaf of another tag: the new tree
// holds every entry, and the old pages are not freed, since one of them is
// the other tag's: later changes take no page of it.
TEST_P(CdxWayDownTest, RebuildOfADamagedTreeFreesNoPageAnotherTreeHolds) {
  Build();
  std::vector<IndexEntry> others;
  for (RecNo r = 1; r <= kWayEntries; ++r)
    others.push_back({WayKey(2 * static_cast<int>(r) + 1), r});
  uint32_t other_leaf = 0;
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path_, ShareMode::kExclusive);
    ASSERT_TRUE(cdx.ok());
    Result<IndexOrder*> l = (*cdx)->AddTag(
        {.name = "L", .key_expression = "L", .for_expression = "", .key_length = 6}, others);
    ASSERT_TRUE(l.ok());
    const std::string file = test_bytes::FileBytes(path_);
    uint32_t page = test_bytes::Le32(file, static_cast<CdxTag*>(*l)->header_offset());
    while (!WayNode(file, page).leaf()) page = WayNode(file, page).children[1];
    other_leaf = page;
  }
  const std::string file = test_bytes::FileBytes(path_);
  const uint32_t parent = levels_[levels_.size() - 2].front();
  Damage(parent + cdx::kNodeHeaderSize + 1 * (kWayKeyLength + 8) + kWayKeyLength + 4,
         test_bytes::Be32Bytes(other_leaf));
  const std::string other_bytes = test_bytes::FileBytes(path_).substr(other_leaf, cdx::kPageSize);
  std::unique_ptr<CdxFile> cdx = Open();
  ASSERT_NE(cdx, nullptr);
  IndexOrder* k = cdx->Tag("K");
  std::vector<IndexEntry> entries;
  for (RecNo r = 1; r <= kWayEntries; ++r) entries.push_back({WayKey(2 * static_cast<int>(r)), r});
  ASSERT_TRUE(k->Rebuild(entries).ok());
  for (RecNo r = 1; r <= kWayEntries; ++r) {
    ASSERT_TRUE(k->Insert(WayKey(2 * static_cast<int>(r)), 5000 + r).ok());
  }
  ASSERT_TRUE(cdx->Flush().ok());
  EXPECT_TRUE(cdx->Verify().ok()) << cdx->Verify().ToString();
  EXPECT_EQ(cdx->Tag("L")->Count().value_or(0), kWayEntries);
  EXPECT_EQ(k->Count().value_or(0), 2 * kWayEntries);
  cdx.reset();
  EXPECT_TRUE(test_bytes::FileBytes(path_).substr(other_leaf, cdx::kPageSize) == other_bytes)
      << "the other tag's leaf was taken";
}

INSTANTIATE_TEST_SUITE_P(Modes, CdxWayDownTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return std::string(info.param == ShareMode::kShared ? "Shared"
                                                                               : "Exclusive");
                         });

}  // namespace
}  // namespace plat::table
