// What another program left in an NTX file is proven before a change uses
// it: no page its free list names is taken, the list stays as it was, the
// neighbours a removal borrows from or merges with are tree pages of the
// right level, and a header whose decimals leave no room for a number keeps
// its order. A change either goes through with the order whole, or is
// refused with every file as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/table/ntx_format.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kNtxProofRecords = 300;
constexpr int kNtxProofNameLength = 10;

std::string NtxProofName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%05d", i);
  return b;
}

std::string NtxProofBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ProofWrite(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t ProofGet32(const std::string& b, size_t at) {
  return ntx::Get32(reinterpret_cast<const uint8_t*>(b.data() + at));
}
uint16_t ProofGet16(const std::string& b, size_t at) {
  return ntx::Get16(reinterpret_cast<const uint8_t*>(b.data() + at));
}
void ProofPut32(std::string& b, size_t at, uint32_t v) {
  ntx::Put32(reinterpret_cast<uint8_t*>(b.data() + at), v);
}
void ProofPut16(std::string& b, size_t at, uint16_t v) {
  ntx::Put16(reinterpret_cast<uint8_t*>(b.data() + at), v);
}

// One page of an NTX file's bytes, as another program reads it.
struct ProofPage {
  const std::string& file;
  uint32_t offset;
  int count() const { return ProofGet16(file, offset); }
  size_t item(int i) const { return offset + ProofGet16(file, offset + 2 + 2 * i); }
  uint32_t child(int i) const { return ProofGet32(file, item(i)); }
  RecNo recno(int i) const { return ProofGet32(file, item(i) + 4); }
};

// The other program changed the file: its change counter moves.
void ProofBumpCounter(std::string& b) {
  ProofPut16(b, ntx::kOffVersion, static_cast<uint16_t>(ProofGet16(b, ntx::kOffVersion) + 1));
}

class NtxPageProofTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  // The table of kNtxProofRecords names and its NAME order, in folder `name`.
  void Build(const std::string& name) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    table_ = folder / "namen.dbf";
    index_ = folder / "name.ntx";
    leaves_.clear();
    ASSERT_TRUE(WorkArea::Create(table_,
                                 {{"NAME", 'C', kNtxProofNameLength, 0}, {"BETRAG", 'N', 10, 2}},
                                 TableEngine::kDbfNtx)
                    .ok());
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kNtxProofRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(NtxProofName(2 * i))).ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(i == 7 ? 7.5 : i * 1.25)).ok());
    }
    IndexCreateOptions o;
    o.file = index_;
    o.key_expression = "NAME";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
    const std::string b = NtxProofBytes(index_);
    root_ = ProofGet32(b, ntx::kOffRoot);
    const ProofPage root{b, root_};
    ASSERT_GE(root.count(), 3) << "the tree should have two levels and several leaves";
    for (int i = 0; i <= root.count(); ++i) leaves_.push_back(root.child(i));
    ASSERT_NE(leaves_[0], 0u);
    ASSERT_EQ(ProofGet32(b, ntx::kOffFree), 0u);
  }

  ShareMode mode() const { return GetParam(); }
  std::unique_ptr<WorkArea> Open() {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table_, "", mode(), TableEngine::kDbfNtx, {index_}});
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  Status Write(WorkArea& a) { return mode() == ShareMode::kShared ? a.Unlock() : a.Commit(); }
  std::vector<std::string> AllBytes() const {
    return {NtxProofBytes(table_), NtxProofBytes(index_)};
  }
  void ExpectAsBefore(const std::vector<std::string>& before) const {
    EXPECT_TRUE(NtxProofBytes(table_) == before[0]) << table_ << " changed";
    EXPECT_TRUE(NtxProofBytes(index_) == before[1]) << index_ << " changed";
  }

  TestTempDir dir_;
  fs::path table_, index_;
  uint32_t root_ = 0;
  std::vector<uint32_t> leaves_;  // the root's children, left to right
};

// What the other program's free list begins with.
enum class FreeHead {
  kLiveLeaf,  // a leaf with its keys
  kRoot,
  kSplitLeaf,         // the leaf the appends split
  kFreeThenLiveLeaf,  // a free page whose link names a live leaf
  kSelfLinked,        // a free page whose link names itself
  kEmptyInner,        // a live inner page without keys above a leaf: a free page's bytes
  kLinkPastTheEnd,    // a free page whose link names the page after the end
};

struct FreeHeadCase {
  const char* what;
  FreeHead head;
};

constexpr FreeHeadCase kFreeHeadCases[] = {
    {"a live leaf", FreeHead::kLiveLeaf},
    {"the root", FreeHead::kRoot},
    {"the leaf the appends split", FreeHead::kSplitLeaf},
    {"a free page linking to a live leaf", FreeHead::kFreeThenLiveLeaf},
    {"a free page linking to itself", FreeHead::kSelfLinked},
    {"a live inner page without keys", FreeHead::kEmptyInner},
    {"a free page linking past the end", FreeHead::kLinkPastTheEnd},
};

// Whatever another program's free list names, the splits take new pages
// from the end of the file: the list, and every page it names, stay as
// they were found, and the order holds every record once.
TEST_P(NtxPageProofTest, SplitsTakeNoPageFromAnotherProgramsList) {
  for (const FreeHeadCase& c : kFreeHeadCases) {
    SCOPED_TRACE(c.what);
    Build(c.what);
    if (HasFatalFailure()) return;
    std::string b = NtxProofBytes(index_);
    const uint64_t end = b.size();
    // Blank keys of the appends go to the first leaf, their names to the
    // split one: the last leaf stays as it is.
    const uint32_t live = leaves_.back();
    // The leaf where the new names N00100A000... go.
    uint32_t split = 0;
    for (size_t i = 0; i + 1 < leaves_.size() && split == 0; ++i) {
      const ProofPage leaf{b, leaves_[i]};
      if (std::string_view(b).substr(leaf.item(leaf.count() - 1) + ntx::kItemHeader, 6) >
          "N00100") {
        split = leaves_[i];
      }
    }
    ASSERT_NE(split, 0u);
    ASSERT_NE(split, live);
    // A free page at the end of the file: no keys, its link in item 0.
    auto free_page = [&](uint32_t link) {
      std::string page = b.substr(live, ntx::kPageSize);
      ProofPut16(page, 0, 0);
      ProofPut32(page, ProofGet16(page, 2), link);
      return page;
    };
    uint32_t head = 0, named = 0;  // the head, and the page it names after it
    switch (c.head) {
      case FreeHead::kLiveLeaf:
        head = live;
        break;
      case FreeHead::kRoot:
        head = root_;
        break;
      case FreeHead::kSplitLeaf:
        head = split;
        break;
      case FreeHead::kFreeThenLiveLeaf:
        head = static_cast<uint32_t>(end);
        b += free_page(live);
        named = live;
        break;
      case FreeHead::kSelfLinked:
        head = static_cast<uint32_t>(end);
        b += free_page(static_cast<uint32_t>(end));
        break;
      case FreeHead::kEmptyInner: {
        // The root's pointer to the last leaf now leads through a page
        // without keys whose one child is that leaf.
        head = static_cast<uint32_t>(end);
        b += free_page(live);
        const ProofPage root{b, root_};
        ProofPut32(b, root.item(root.count()), head);
        named = live;
        break;
      }
      case FreeHead::kLinkPastTheEnd:
        head = static_cast<uint32_t>(end);
        b += free_page(static_cast<uint32_t>(end + ntx::kPageSize));
        named = static_cast<uint32_t>(end + ntx::kPageSize);
        break;
    }
    ProofPut32(b, ntx::kOffFree, head);
    ProofBumpCounter(b);
    ProofWrite(index_, b);
    const std::string live_before = b.substr(live, ntx::kPageSize);
    const std::string head_before = b.substr(head, ntx::kPageSize);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 60; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "N00100A%03d", i);
      ASSERT_TRUE(a->AppendBlank().ok());
      ASSERT_TRUE(a->Put("NAME", Value(std::string(name))).ok());
      ASSERT_TRUE(Write(*a).ok()) << i;
    }
    ASSERT_TRUE(a->Close().ok());
    const std::string after = NtxProofBytes(index_);
    EXPECT_GT(after.size(), b.size()) << "the appends split no page";
    EXPECT_EQ(ProofGet32(after, ntx::kOffFree), head) << "the list is not as it was found";
    if (c.head != FreeHead::kRoot && c.head != FreeHead::kSplitLeaf) {  // live pages we change
      EXPECT_TRUE(after.substr(head, ntx::kPageSize) == head_before) << "the list's head changed";
    }
    if (c.head == FreeHead::kLiveLeaf || c.head == FreeHead::kFreeThenLiveLeaf ||
        c.head == FreeHead::kEmptyInner) {
      EXPECT_TRUE(after.substr(live, ntx::kPageSize) == live_before) << "the live leaf changed";
    }
    if (named != 0 && named >= b.size()) {
      // The page past the end the list names was passed over, never written.
      EXPECT_EQ(after.substr(named, ntx::kPageSize), std::string(ntx::kPageSize, '\0'));
    }
    a = Open();
    ASSERT_NE(a, nullptr);
    ExpectOrdersWhole(*a, 1);
    EXPECT_EQ(a->RecordCount().value_or(0), static_cast<uint32_t>(kNtxProofRecords + 60));
    ASSERT_TRUE(a->Close().ok());
  }
}

// Every page of the tree in `b`, from the root down.
std::vector<uint32_t> ProofTreePages(const std::string& b) {
  std::vector<uint32_t> pages, todo{ProofGet32(b, ntx::kOffRoot)};
  while (!todo.empty() && pages.size() < b.size() / ntx::kPageSize) {
    const ProofPage page{b, todo.back()};
    todo.pop_back();
    pages.push_back(page.offset);
    if (page.child(0) == 0) continue;
    for (int i = 0; i <= page.count(); ++i) todo.push_back(page.child(i));
  }
  return pages;
}

// Removals free pages, and later splits take them again: ours are listed
// above the other program's list, whose head links on as it was, and none
// of the pages ours name is in the tree. Where the other list names the
// first leaf itself, which the removals free, it is listed by us no more
// than it is taken: no cycle, no live page named.
TEST_P(NtxPageProofTest, PagesThisOpenFreedAreTakenAgainAboveTheOtherList) {
  for (const bool live_head : {false, true}) {
    SCOPED_TRACE(live_head ? "the other list names the first leaf" : "a free page at the end");
    Build(live_head ? "own free pages, live head" : "own free pages");
    if (HasFatalFailure()) return;
    std::string b = NtxProofBytes(index_);
    uint32_t foreign = leaves_[0];
    std::string page = b.substr(leaves_.back(), ntx::kPageSize);
    if (!live_head) {
      foreign = static_cast<uint32_t>(b.size());
      ProofPut16(page, 0, 0);
      ProofPut32(page, ProofGet16(page, 2), 0);
      b += page;
    }
    ProofPut32(b, ntx::kOffFree, foreign);
    ProofBumpCounter(b);
    ProofWrite(index_, b);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->SetOrder(1).ok());
    // The first records in key order move to the end of the order: the
    // first leaves run below half and merge, the last ones split.
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(a->GoTop().ok());
      if (mode() == ShareMode::kShared) {
        ASSERT_TRUE(a->LockRecord().value_or(false));
      }
      ASSERT_TRUE(a->Put("NAME", Value("Z" + NtxProofName(i))).ok());
      const Status s = Write(*a);
      ASSERT_TRUE(s.ok()) << i << ": " << s.ToString();
    }
    ExpectOrdersWhole(*a, 1);
    ASSERT_TRUE(a->Close().ok());
    const std::string after = NtxProofBytes(index_);
    const std::vector<uint32_t> tree = ProofTreePages(after);
    uint32_t at = ProofGet32(after, ntx::kOffFree);
    size_t ours = 0;
    for (; at != 0 && at != foreign && ours < 100; ++ours) {
      EXPECT_EQ(std::count(tree.begin(), tree.end(), at), 0) << "listed page " << at << " is live";
      at = ProofGet32(after, ProofPage{after, at}.item(0));
    }
    EXPECT_EQ(at, foreign) << "the other program's list is no longer beneath ours";
    const bool foreign_live = std::count(tree.begin(), tree.end(), foreign) != 0;
    if (!live_head) {
      EXPECT_TRUE(after.substr(foreign, ntx::kPageSize) == page) << "its head changed";
      EXPECT_FALSE(foreign_live);
    } else if (!foreign_live) {
      // Freed by us, it ends the other list instead of leading into the tree.
      EXPECT_EQ(ProofGet32(after, ProofPage{after, foreign}.item(0)), 0u);
    }
    // Every page is the header, in the tree, or listed once: none lost.
    EXPECT_EQ(after.size() / ntx::kPageSize, 1 + tree.size() + ours + (foreign_live ? 0 : 1));
    a = Open();
    ASSERT_NE(a, nullptr);
    ExpectOrdersWhole(*a, 1);
    ASSERT_TRUE(a->Close().ok());
  }
}

// Where the root's pointer to the first leaf's right neighbour leads.
enum class Neighbour {
  kRoot,       // a cycle
  kOnThePath,  // the first leaf itself
  kPastTheEnd,
  kOtherLevel,  // an inner page where a leaf belongs
};

struct NeighbourCase {
  const char* what;
  Neighbour neighbour;
};

constexpr NeighbourCase kNeighbourCases[] = {
    {"the root", Neighbour::kRoot},
    {"the leaf itself", Neighbour::kOnThePath},
    {"past the end", Neighbour::kPastTheEnd},
    {"an inner page", Neighbour::kOtherLevel},
};

// The first leaf's records move to the end of the order one by one until
// the leaf runs below half and the removal needs its neighbour: every move
// before goes through with the order holding the record under its new key
// alone; the one that meets the damaged pointer is refused with every file
// as it was.
TEST_P(NtxPageProofTest, RemovalsNeverBorrowFromOrMergeWithADamagedNeighbour) {
  for (const NeighbourCase& c : kNeighbourCases) {
    SCOPED_TRACE(c.what);
    Build(c.what);
    if (HasFatalFailure()) return;
    std::string b = NtxProofBytes(index_);
    const uint32_t first = leaves_[0];
    std::vector<RecNo> records;
    const ProofPage leaf{b, first};
    for (int i = 0; i < leaf.count(); ++i) records.push_back(leaf.recno(i));
    uint32_t to = 0;
    switch (c.neighbour) {
      case Neighbour::kRoot:
        to = root_;
        break;
      case Neighbour::kOnThePath:
        to = first;
        break;
      case Neighbour::kPastTheEnd:
        to = static_cast<uint32_t>(b.size() + 16 * ntx::kPageSize);
        break;
      case Neighbour::kOtherLevel:
        to = static_cast<uint32_t>(b.size());
        b += b.substr(root_, ntx::kPageSize);
        break;
    }
    const ProofPage root{b, root_};
    ProofPut32(b, root.item(1), to);
    ProofBumpCounter(b);
    ProofWrite(index_, b);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    IndexOrder& order = *a->OrderAt(1).index;
    bool refused = false;
    for (size_t i = 0; i < records.size() && !refused; ++i) {
      const RecNo recno = records[i];
      ASSERT_TRUE(a->Goto(recno).ok());
      if (mode() == ShareMode::kShared) {
        ASSERT_TRUE(a->LockRecord().value_or(false));
      }
      const std::string old_name = a->Get("NAME")->AsString();
      const std::string name = "Z" + NtxProofName(static_cast<int>(i));
      const std::vector<std::string> before = AllBytes();
      ASSERT_TRUE(a->Put("NAME", Value(name)).ok());
      const Status s = Write(*a);
      if (s.ok()) {
        EXPECT_TRUE(order.Locate(name, recno).value_or(false)) << recno;
        EXPECT_FALSE(order.Locate(old_name, recno).value_or(true)) << recno;
        continue;
      }
      refused = true;
      EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
      EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
      ASSERT_TRUE(a->Goto(recno).ok());
      EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
      if (mode() == ShareMode::kShared) (void)a->Unlock();
      ASSERT_TRUE(a->Close().ok());
      ExpectAsBefore(before);
    }
    if (c.neighbour == Neighbour::kOnThePath && !refused) {
      // The leaf under two entries of the root is damage the open sees
      // already: the order is made anew there, and every change holds.
      ExpectOrdersWhole(*a, 1);
      continue;
    }
    EXPECT_TRUE(refused) << "no removal needed the neighbour";
  }
}

// A separator of the root moves away (its record's key changes to one of
// the first leaf): its predecessor takes its place, and records of the left
// leaf whose equal keys run out of record order are sought right of it from
// then on. The root's pointer right of the last separator leads where
// `c.neighbour` says: the change is refused at once, every file as it was.
TEST_P(NtxPageProofTest, SeparatorsNeverMoveOverADamagedRightChild) {
  for (const NeighbourCase& c : kNeighbourCases) {
    SCOPED_TRACE(c.what);
    Build(std::string("separator ") + c.what);
    if (HasFatalFailure()) return;
    std::string b = NtxProofBytes(index_);
    const int last = ProofPage{b, root_}.count() - 1;
    const RecNo recno = ProofPage{b, root_}.recno(last);
    uint32_t to = 0;
    switch (c.neighbour) {
      case Neighbour::kRoot:
        to = root_;
        break;
      case Neighbour::kOnThePath:
        to = leaves_[static_cast<size_t>(last)];
        break;
      case Neighbour::kPastTheEnd:
        to = static_cast<uint32_t>(b.size() + 16 * ntx::kPageSize);
        break;
      case Neighbour::kOtherLevel:
        to = static_cast<uint32_t>(b.size());
        b += b.substr(root_, ntx::kPageSize);
        break;
    }
    const ProofPage root{b, root_};
    ProofPut32(b, root.item(last + 1), to);
    ProofBumpCounter(b);
    ProofWrite(index_, b);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->Goto(recno).ok());
    if (mode() == ShareMode::kShared) {
      ASSERT_TRUE(a->LockRecord().value_or(false));
    }
    const std::string old_name = a->Get("NAME")->AsString();
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a->Put("NAME", Value("A" + NtxProofName(1))).ok());
    const Status s = Write(*a);
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
    EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
    ASSERT_TRUE(a->Goto(recno).ok());
    EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
}

// Another program adds an equal key after the ones it finds, so a run of
// equal keys may stand out of record order. When the root's last separator
// moves away, its predecessor, the last of such a run, takes its place, and
// the run's other records are sought right of it from then on: through a
// right child out of our sequence, those seeks would fail where they found
// the records before. The change is refused with every file as it was, and
// every record of the run is still found.
TEST_P(NtxPageProofTest, SeparatorsNeverMoveOverARightChildOutOfSequence) {
  Build("separator over a leaf out of sequence");
  if (HasFatalFailure()) return;
  std::string b = NtxProofBytes(index_);
  const ProofPage root{b, root_};
  const int last = root.count() - 1;
  const RecNo recno = root.recno(last);
  // The last two keys of the leaf left of it become one key, their record
  // numbers descending.
  const ProofPage left{b, root.child(last)};
  const int n = left.count();
  const RecNo first_of_run = left.recno(n - 2), second_of_run = left.recno(n - 1);
  ASSERT_LT(first_of_run, second_of_run);
  const size_t width = kNtxProofNameLength;
  const std::string renamed = b.substr(left.item(n - 2) + ntx::kItemHeader, width);
  const std::string run_key = b.substr(left.item(n - 1) + ntx::kItemHeader, width);
  b.replace(left.item(n - 2) + ntx::kItemHeader, width, run_key);
  ProofPut32(b, left.item(n - 2) + 4, second_of_run);
  ProofPut32(b, left.item(n - 1) + 4, first_of_run);
  // The leaf right of it: two entries in its middle swapped, its first and
  // last key within the bounds the root gives.
  const ProofPage right{b, root.child(last + 1)};
  ASSERT_GE(right.count(), 4);
  const size_t one = right.item(1) + 4, two = right.item(2) + 4, size = 4 + width;
  const std::string entry = b.substr(one, size);
  b.replace(one, size, b.substr(two, size));
  b.replace(two, size, entry);
  ProofBumpCounter(b);
  ProofWrite(index_, b);
  std::string dbf = NtxProofBytes(table_);
  const size_t at = dbf.find(renamed);
  ASSERT_NE(at, std::string::npos);
  dbf.replace(at, width, run_key);
  ProofWrite(table_, dbf);

  auto a = Open();
  ASSERT_NE(a, nullptr);
  IndexOrder& order = *a->OrderAt(1).index;
  ASSERT_TRUE(a->Goto(recno).ok());
  if (mode() == ShareMode::kShared) {
    ASSERT_TRUE(a->LockRecord().value_or(false));
  }
  const std::string old_name = a->Get("NAME")->AsString();
  const std::vector<std::string> before = AllBytes();
  ASSERT_TRUE(a->Put("NAME", Value("A" + NtxProofName(1))).ok());
  const Status s = Write(*a);
  // A page out of our sequence keeps the order as another program's.
  EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
  EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
  for (const RecNo r : {first_of_run, second_of_run}) {
    const Result<bool> found = order.Locate(run_key, r);
    ASSERT_TRUE(found.ok()) << r << ": " << found.status().ToString();
    EXPECT_TRUE(*found) << r;
  }
  ASSERT_TRUE(a->Goto(recno).ok());
  EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
  if (mode() == ShareMode::kShared) (void)a->Unlock();
  ASSERT_TRUE(a->Close().ok());
  ExpectAsBefore(before);
}

// How a leaf's first free slot (after its keys and the item of its
// rightmost child) was bent, and whether a page so laid out is still sound.
struct SlotCase {
  const char* what;
  int shift;  // bytes past the first key's slot; -1: the last place, moved by one
  bool sound;
};

constexpr SlotCase kSlotCases[] = {
    {"the free slot is the first key's", 0, false},
    {"the free slot overlaps the first two keys", 1, false},
    {"the last place moved into the page's slack", -1, true},
};

// A record moves from the last leaf into the second (the open reads the
// first), whose free slot may name a live key's bytes: the insert would
// write over that key. Such a page is refused with every file as it was;
// slots off their usual places that overlap nothing are a sound page, and
// the move goes through.
TEST_P(NtxPageProofTest, InsertsNeverWriteIntoASlotThatOverlapsAKey) {
  for (const SlotCase& c : kSlotCases) {
    SCOPED_TRACE(c.what);
    Build(c.what);
    if (HasFatalFailure()) return;
    std::string b = NtxProofBytes(index_);
    const uint32_t first = leaves_[1];
    const int n = ProofPage{b, first}.count();
    // Right after the leaf's first key.
    const std::string name =
        b.substr(ProofPage{b, first}.item(0) + ntx::kItemHeader, NtxProofName(0).size()) + "A";
    const int max_items = ProofGet16(b, ntx::kOffMaxItems);
    const int item_size = ProofGet16(b, ntx::kOffItemSize);
    const int first_slot = ntx::FirstSlotOffset(max_items);
    ASSERT_LT(n, max_items);
    if (c.shift >= 0) {
      ProofPut16(b, first + 2 + 2 * (n + 1),
                 static_cast<uint16_t>(ProofGet16(b, first + 2) + c.shift));
    } else {
      // The page's slack after the last place holds one byte more.
      ASSERT_LT(first_slot + (max_items + 1) * item_size, static_cast<int>(ntx::kPageSize));
      for (int i = 0; i <= max_items; ++i) {
        const size_t slot = first + 2 + 2 * static_cast<size_t>(i);
        if (ProofGet16(b, slot) == first_slot + max_items * item_size) {
          ProofPut16(b, slot, static_cast<uint16_t>(first_slot + max_items * item_size + 1));
        }
      }
    }
    ProofBumpCounter(b);
    ProofWrite(index_, b);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    const RecNo recno = ProofPage{b, leaves_.back()}.recno(0);
    ASSERT_TRUE(a->Goto(recno).ok());
    if (mode() == ShareMode::kShared) {
      ASSERT_TRUE(a->LockRecord().value_or(false));
    }
    const std::string old_name = a->Get("NAME")->AsString();
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a->Put("NAME", Value(name)).ok());
    const Status s = Write(*a);
    if (c.sound) {
      ASSERT_TRUE(s.ok()) << s.ToString();
      ExpectOrdersWhole(*a, 1);
      ASSERT_TRUE(a->Close().ok());
      continue;
    }
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
    EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
    ASSERT_TRUE(a->Goto(recno).ok());
    EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
}

// An order over BETRAG (N10.2: keys of 10 bytes with 2 decimals) whose
// header claims `decimals`: decimals that leave no room for a digit and the
// point make every key asterisks. Such an order is kept as it stands and
// named; nothing is written through it, and no seek answers by it.
TEST_P(NtxPageProofTest, NumericOrderWhoseDecimalsHoldNoNumberIsKept) {
  const uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  std::vector<int> claims = {2, 8, 9, 10, 200, 255, 65535};
  for (int i = 0; i < 4; ++i) claims.push_back(static_cast<int>(9 + rng() % (65536 - 9)));
  for (const int decimals : claims) {
    SCOPED_TRACE("decimals " + std::to_string(decimals) + ", seed " + std::to_string(seed));
    Build("decimals " + std::to_string(decimals));
    if (HasFatalFailure()) return;
    const fs::path betrag = index_.parent_path() / "betrag.ntx";
    {
      auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
      ASSERT_TRUE(a.ok());
      IndexCreateOptions o;
      o.file = betrag;
      o.key_expression = "BETRAG";
      ASSERT_TRUE((*a)->CreateIndex(o).ok());
      ASSERT_TRUE((*a)->Close().ok());
    }
    std::string b = NtxProofBytes(betrag);
    ASSERT_EQ(ProofGet16(b, ntx::kOffKeySize), 10);
    ASSERT_EQ(ProofGet16(b, ntx::kOffKeyDecimals), 2);
    ProofPut16(b, ntx::kOffKeyDecimals, static_cast<uint16_t>(decimals));
    ProofBumpCounter(b);
    ProofWrite(betrag, b);
    const std::vector<std::string> before = {NtxProofBytes(table_), b};

    Result<std::unique_ptr<WorkArea>> opened =
        WorkArea::Open({table_, "", mode(), TableEngine::kDbfNtx, {betrag}});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    const bool holds_numbers = decimals <= 8;
    bool kept = false;
    for (const KeptOrder& k : a.KeptOrders()) {
      kept = kept || (k.file == betrag && k.why.find("Dezimalstellen") != std::string::npos);
    }
    EXPECT_EQ(kept, !holds_numbers);
    if (holds_numbers) {
      ASSERT_TRUE(a.Close().ok());
      continue;
    }
    EXPECT_FALSE(a.Seek(Value(999.0)).ok()) << "a seek answered by the kept order";
    const Status appended = a.AppendBlank();
    EXPECT_EQ(appended.kind(), Status::Kind::kAccessDenied) << appended.ToString();
    EXPECT_NE(appended.message().find(betrag.string()), std::string::npos) << appended.message();
    ASSERT_TRUE(a.Goto(7).ok());
    if (mode() == ShareMode::kShared) (void)a.LockRecord();
    const Status put = a.Put("BETRAG", Value(999.0));
    EXPECT_FALSE(put.ok() && Write(a).ok()) << "a change went through the kept order";
    if (mode() == ShareMode::kShared) (void)a.Unlock();
    ASSERT_TRUE(a.Close().ok());
    EXPECT_TRUE(NtxProofBytes(table_) == before[0]) << "the table changed";
    EXPECT_TRUE(NtxProofBytes(betrag) == before[1]) << "the order changed";
  }
}

// Three levels: the first inner page's right neighbour names the root as
// its first child. Records leave the first inner page's leaves for the end
// of the order until that page runs below half and borrows from or merges
// with its neighbour, whose children it would take over: that change is
// refused with every file as it was, every one before goes through.
TEST_P(NtxPageProofTest, InnerPagesNeverTakeOverANeighboursDamagedChild) {
  table_ = dir_ / "drei.dbf";
  index_ = dir_ / "drei.ntx";
  ASSERT_TRUE(WorkArea::Create(table_, {{"NAME", 'C', 40, 0}}, TableEngine::kDbfNtx).ok());
  {
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= 3000; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(NtxProofName(2 * i))).ok());
    }
    IndexCreateOptions o;
    o.file = index_;
    o.key_expression = "NAME";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
  }
  std::string b = NtxProofBytes(index_);
  const uint32_t root = ProofGet32(b, ntx::kOffRoot);
  const ProofPage top{b, root};
  ASSERT_GE(top.count(), 2);
  const ProofPage second{b, top.child(1)};
  ASSERT_NE(second.child(0), 0u) << "the tree should have three levels";
  ProofPut32(b, second.item(0), root);
  ProofBumpCounter(b);
  ProofWrite(index_, b);

  auto a = Open();
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->SetOrder(1).ok());
  bool refused = false;
  for (int i = 0; i < 3000 && !refused; ++i) {
    ASSERT_TRUE(a->GoTop().ok());
    const RecNo recno = a->recno();
    const std::string old_name = a->Get("NAME")->AsString();
    ASSERT_LT(old_name, "Z");
    if (mode() == ShareMode::kShared) {
      ASSERT_TRUE(a->LockRecord().value_or(false));
    }
    const std::string name = "Z" + NtxProofName(i);
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a->Put("NAME", Value(name)).ok());
    const Status s = Write(*a);
    if (s.ok()) continue;
    refused = true;
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
    EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
    ASSERT_TRUE(a->Goto(recno).ok());
    EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
  EXPECT_TRUE(refused) << "no inner page needed its neighbour";
}

// Sound trees are never refused: random moves of keys through two deep
// orders (long keys, few to a page; short keys, long runs of equal ones)
// split, borrow, merge and shrink pages at every level, and every change
// goes through with both orders whole afterwards.
TEST_P(NtxPageProofTest, ChecksNeverRefuseASoundTree) {
  const uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  table_ = dir_ / "tief.dbf";
  ASSERT_TRUE(WorkArea::Create(table_, {{"NAME", 'C', 40, 0}}, TableEngine::kDbfNtx).ok());
  auto name = [&] {
    std::string n(1 + rng() % 6, ' ');
    for (char& c : n) c = "ABC"[rng() % 3];
    return n;
  };
  const std::vector<fs::path> indexes = {dir_ / "lang.ntx", dir_ / "kurz.ntx"};
  {
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 0; i < 3000; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(name())).ok());
    }
    const char* keys[] = {"NAME", "LEFT(NAME,2)"};
    for (size_t i = 0; i < indexes.size(); ++i) {
      IndexCreateOptions o;
      o.file = indexes[i];
      o.key_expression = keys[i];
      ASSERT_TRUE((*a)->CreateIndex(o).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
  }
  Result<std::unique_ptr<WorkArea>> opened =
      WorkArea::Open({table_, "", mode(), TableEngine::kDbfNtx, indexes});
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE("change " + std::to_string(i) + ", seed " + std::to_string(seed));
    if (rng() % 10 == 0) {
      const Status s = a.AppendBlank();
      ASSERT_TRUE(s.ok()) << s.ToString();
    } else {
      const uint32_t count = a.RecordCount().value_or(1);
      const Status s = a.Goto(static_cast<RecNo>(1 + rng() % count));
      ASSERT_TRUE(s.ok()) << s.ToString();
      if (mode() == ShareMode::kShared) {
        ASSERT_TRUE(a.LockRecord().value_or(false));
      }
    }
    ASSERT_TRUE(a.Put("NAME", Value(name())).ok());
    // Exclusive, the next move writes the change (a commit would sync).
    const Status s = mode() == ShareMode::kShared ? a.Unlock() : Status::Ok();
    ASSERT_TRUE(s.ok()) << s.ToString();
  }
  ASSERT_TRUE(Write(a).ok());
  ExpectOrdersWhole(a, 2);
  ASSERT_TRUE(a.Close().ok());
}

// Two leaves swapped: each in sequence by itself, their keys outside the
// separators that lead to them (the other program refuses such a file).
// That is damage: a change that meets them is refused with every file as
// it was, a seek that meets them is refused naming the order (no seek
// answers "not found" for a record it holds), and the rebuild makes the
// order anew.
TEST_P(NtxPageProofTest, LeavesOutsideTheirParentsBoundsAreDamage) {
  Build("swapped leaves");
  if (HasFatalFailure()) return;
  std::string b = NtxProofBytes(index_);
  const ProofPage root{b, root_};
  const uint32_t one = root.child(1), two = root.child(2);
  const RecNo moved = ProofPage{b, one}.recno(0);
  ProofPut32(b, root.item(1), two);
  ProofPut32(b, root.item(2), one);
  ProofBumpCounter(b);
  ProofWrite(index_, b);
  const auto expect_named = [&](WorkArea& a) {
    bool named = false;
    for (const KeptOrder& k : a.KeptOrders()) {
      named = named || (k.file == index_ && k.why.find("beschädigt") != std::string::npos);
    }
    EXPECT_TRUE(named) << "the damaged order is not kept and named";
  };
  {
    auto a = Open();
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a->Goto(moved).ok());
    if (mode() == ShareMode::kShared) {
      ASSERT_TRUE(a->LockRecord().value_or(false));
    }
    ASSERT_TRUE(a->Put("NAME", Value(NtxProofName(1))).ok());
    const Status s = Write(*a);
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
    EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
    expect_named(*a);
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
  {
    auto a = Open();
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a->SetOrder(1).ok());
    int refused = 0, missed = 0;
    for (int i = 1; i <= kNtxProofRecords; ++i) {
      Result<bool> found = a->Seek(Value(NtxProofName(2 * i)));
      if (!found.ok()) {
        ++refused;
      } else if (!*found) {
        ++missed;
      }
    }
    EXPECT_EQ(missed, 0) << "seeks answered \"not found\" for records the order holds";
    EXPECT_GT(refused, 0);
    expect_named(*a);
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
  auto a = Open();
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->Reindex().ok());
  EXPECT_TRUE(a->KeptOrders().empty()) << a->KeptOrders().front().why;
  ExpectOrdersWhole(*a, 1);
  ASSERT_TRUE(a->SetOrder(1).ok());
  for (int i = 1; i <= kNtxProofRecords; ++i) {
    Result<bool> found = a->Seek(Value(NtxProofName(2 * i)));
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    EXPECT_TRUE(*found) << i;
  }
  ASSERT_TRUE(a->Close().ok());
}

// A unique order holds record Y under another program's form of its key
// (ZDUQ) while record X holds the key we make for both (ZDUP). A change of
// Y looks for Y's own entry: found under another key, the change is
// refused, the order kept, every file as it was.
TEST_P(NtxPageProofTest, UniqueOrderLooksForTheRecordsOwnEntry) {
  table_ = dir_ / "eindeut.dbf";
  index_ = dir_ / "eindeut.ntx";
  ASSERT_TRUE(
      WorkArea::Create(table_, {{"NAME", 'C', kNtxProofNameLength, 0}}, TableEngine::kDbfNtx).ok());
  {
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kNtxProofRecords + 2; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      const std::string name = i == kNtxProofRecords + 1   ? "ZDUP"
                               : i == kNtxProofRecords + 2 ? "ZDUQ"
                                                           : NtxProofName(2 * i);
      ASSERT_TRUE((*a)->Put("NAME", Value(name)).ok());
    }
    IndexCreateOptions o;
    o.file = index_;
    o.key_expression = "NAME";
    o.unique = true;
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
  }
  // Y's field now gives our key ZDUP; the order still holds it under ZDUQ.
  std::string dbf = NtxProofBytes(table_);
  const size_t at = dbf.find("ZDUQ");
  ASSERT_NE(at, std::string::npos);
  dbf[at + 3] = 'P';
  ProofWrite(table_, dbf);
  const RecNo y = kNtxProofRecords + 2;

  auto a = Open();
  ASSERT_NE(a, nullptr);
  // The open's first write goes through the order far from Y.
  ASSERT_TRUE(a->Goto(1).ok());
  if (mode() == ShareMode::kShared) {
    ASSERT_TRUE(a->LockRecord().value_or(false));
  }
  ASSERT_TRUE(a->Put("NAME", Value(std::string("A0001"))).ok());
  ASSERT_TRUE(Write(*a).ok());
  const std::vector<std::string> before = AllBytes();
  ASSERT_TRUE(a->Goto(y).ok());
  if (mode() == ShareMode::kShared) {
    ASSERT_TRUE(a->LockRecord().value_or(false));
  }
  ASSERT_TRUE(a->Put("NAME", Value(std::string("B0001"))).ok());
  const Status s = Write(*a);
  EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
  EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
  bool named = false;
  for (const KeptOrder& k : a->KeptOrders()) named = named || k.file == index_;
  EXPECT_TRUE(named) << "the order is not kept";
  if (mode() == ShareMode::kShared) (void)a->Unlock();
  ASSERT_TRUE(a->Close().ok());
  ExpectAsBefore(before);
}

// Bent by hand where a walk or a seek may not see it: one leaf that two
// entries of the root lead to, its keys all equal to both (a run of one
// key), and a leaf entry that names the record after its own. No walk meets
// an entry twice, no seek answers "found" on a record whose key is another,
// and a change is either refused with every file as it was or leaves the
// order whole.
enum class NtxBent { kLeafUnderTwoEntries, kEntryNamesAnotherRecord };

struct NtxBentCase {
  const char* what;
  NtxBent bent;
};

constexpr NtxBentCase kNtxBentCases[] = {
    {"leaf under two entries", NtxBent::kLeafUnderTwoEntries},
    {"entry names another record", NtxBent::kEntryNamesAnotherRecord},
};

TEST_P(NtxPageProofTest, PageUnderTwoEntriesOrEntryOfAnotherRecordIsDamage) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (const NtxBentCase& c : kNtxBentCases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / c.what;
    fs::create_directories(folder);
    table_ = folder / "lauf.dbf";
    index_ = folder / "lauf.ntx";
    constexpr int kRecords = 600;
    // Most records under "A", every seventh under a name of its own.
    const auto name_of = [](int r) { return r % 7 == 0 ? "B" + NtxProofName(r) : std::string("A"); };
    ASSERT_TRUE(
        WorkArea::Create(table_, {{"NAME", 'C', kNtxProofNameLength, 0}}, TableEngine::kDbfNtx)
            .ok());
    {
      auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
      ASSERT_TRUE(a.ok());
      for (int r = 1; r <= kRecords; ++r) {
        ASSERT_TRUE((*a)->AppendBlank().ok());
        ASSERT_TRUE((*a)->Put("NAME", Value(name_of(r))).ok());
      }
      ASSERT_TRUE((*a)->CreateIndex({.file = index_, .key_expression = "NAME"}).ok());
      ASSERT_TRUE((*a)->Close().ok());
    }
    std::string b = NtxProofBytes(index_);
    root_ = ProofGet32(b, ntx::kOffRoot);
    const ProofPage root{b, root_};
    ASSERT_GE(root.count(), 4);
    std::string sought;
    RecNo named = 0;
    if (c.bent == NtxBent::kLeafUnderTwoEntries) {
      ProofPut32(b, root.item(2), root.child(1));
    } else {
      // An entry of a leaf of the "B" names, drawn, names the next record.
      const ProofPage leaf{b, root.child(root.count())};
      const int i = static_cast<int>(rng() % static_cast<uint32_t>(leaf.count() - 1));
      named = leaf.recno(i);
      sought = b.substr(leaf.item(i) + ntx::kItemHeader, kNtxProofNameLength);
      ProofPut32(b, leaf.item(i) + 4, named + 1);
    }
    ProofBumpCounter(b);
    ProofWrite(index_, b);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->SetOrder(1).ok());
    // A walk from the top meets each entry once at most (the bent entry
    // of the second case names a record that has its own as well).
    std::vector<int> met(kRecords + 1, 0);
    Status walked = a->GoTop();
    for (int steps = 0; walked.ok() && !a->eof() && steps <= 2 * kRecords; ++steps) {
      if (++met[a->recno()] > 1 && c.bent == NtxBent::kLeafUnderTwoEntries) {
        ADD_FAILURE() << "record " << a->recno() << " met twice";
      }
      walked = a->Skip(1);
    }
    if (c.bent == NtxBent::kEntryNamesAnotherRecord) {
      Result<bool> found = a->Seek(Value(sought));
      if (found.ok() && *found) {
        EXPECT_EQ(a->Get("NAME")->AsString(), sought) << "found on record " << a->recno();
      }
      EXPECT_FALSE(found.ok() && *found && a->recno() == named + 1)
          << "a seek answered found on a record under another key";
    }
    // Records of the run change their key one by one: refused with every
    // file as it was, or done with the order whole.
    for (int r = 3; r <= kRecords; r += 97) {
      ASSERT_TRUE(a->Goto(static_cast<RecNo>(r)).ok());
      if (mode() == ShareMode::kShared) {
        ASSERT_TRUE(a->LockRecord().value_or(false));
      }
      const std::vector<std::string> before = AllBytes();
      Status s = a->Put("NAME", Value("C" + NtxProofName(r)));
      if (s.ok()) s = Write(*a);
      if (mode() == ShareMode::kShared) (void)a->Unlock();
      if (!s.ok()) {
        EXPECT_NE(s.message().find(index_.string()), std::string::npos) << s.message();
        ExpectAsBefore(before);
        break;
      }
      if (a->KeptOrders().empty()) ExpectOrdersWhole(*a, 1);
    }
    ASSERT_TRUE(a->Close().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, NtxPageProofTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return info.param == ShareMode::kShared ? "Shared" : "Exclusive";
                         });

}  // namespace
}  // namespace plat::table
