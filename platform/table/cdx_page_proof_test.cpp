// A CDX page that another program's file points a change at is used only
// once it is shown to be what the change takes it for. A page another
// program's free list names is never taken, free or in use (a tag's header,
// a root, a leaf): the change takes a new page at the end of the file and
// leaves the list as it found it. A neighbour the change reads, splits or relinks must be the
// next page of its level: where it cannot be, the change is refused before
// anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/cdx_tag.h"
#include "platform/table/dbf_file.h"
#include "platform/table/test_file_bytes.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kCdxProofRecords = 600;
constexpr int kCdxProofNameLength = 10;
constexpr int kProofNrLength = 6;
constexpr int kProofAppends = 60;

// "N00002", "N00004", ...: record i holds CdxProofName(2 * i).
std::string CdxProofName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%05d", i);
  return b;
}

// One tag's tree as its parents name its pages, siblings left aside: the
// pages of each level, root first, and the entries of the leaves.
struct ProofTree {
  std::vector<std::vector<uint32_t>> levels;
  std::vector<IndexEntry> entries;
  bool ok = false;
};

ProofTree ProofReadTree(const std::string& file, uint32_t tag_header, int key_length) {
  ProofTree tree;
  std::vector<uint32_t> level{test_bytes::Le32(file, tag_header)};
  for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
    tree.levels.push_back(level);
    std::vector<uint32_t> below;
    for (uint32_t page : level) {
      if (page + cdx::kPageSize > file.size()) return tree;
      cdx::Node n;
      if (!cdx::DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + page), key_length, ' ',
                           &n)
               .ok()) {
        return tree;
      }
      if (n.leaf()) {
        for (size_t i = 0; i < n.count(); ++i)
          tree.entries.push_back({std::string(n.key(i)), n.recnos[i]});
      } else {
        below.insert(below.end(), n.children.begin(), n.children.end());
      }
    }
    level = std::move(below);
  }
  tree.ok = level.empty();
  return tree;
}

struct ProofTagInfo {
  const char* name;
  int key_length;
  size_t field_at;  // in the record, after the deleted flag
};

constexpr ProofTagInfo kProofTags[] = {{"NAME", kCdxProofNameLength, 1},
                                       {"NR", kProofNrLength, 1 + kCdxProofNameLength}};

// Appends whose names all go into one leaf of NAME (between N00300 and
// N00302): leaves are built full, so they split it again and again, and the
// blank keys split the first leaf of both tags.
void ProofAppend(WorkArea& a, int count, bool shared) {
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put("NAME", Value(CdxProofName(301) + static_cast<char>('A' + i % 26) +
                                    static_cast<char>('A' + i / 26)))
                    .ok());
    ASSERT_TRUE(a.Put("NR", Value(std::to_string(900000 + i))).ok());
    ASSERT_TRUE((shared ? a.Unlock() : a.Commit()).ok());
  }
}

class CdxPageProofTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  void Build(const fs::path& root) {
    table_ = root / "proof.dbf";
    cdx_ = root / "proof.cdx";
    ASSERT_TRUE(WorkArea::Create(
                    table_, {{"NAME", 'C', kCdxProofNameLength, 0}, {"NR", 'C', kProofNrLength, 0}},
                    TableEngine::kFoxCdx)
                    .ok());
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kCdxProofRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(CdxProofName(2 * i))).ok());
      ASSERT_TRUE((*a)->Put("NR", Value(std::to_string(100000 + i))).ok());
    }
    ASSERT_TRUE((*a)->CreateIndex({.tag = "NAME", .key_expression = "NAME"}).ok());
    ASSERT_TRUE((*a)->CreateIndex({.tag = "NR", .key_expression = "NR"}).ok());
    ASSERT_TRUE((*a)->Close().ok());
    Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(cdx_, ShareMode::kReadOnly);
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    for (const ProofTagInfo& t : kProofTags) {
      headers_[t.name] = static_cast<const CdxTag*>((*f)->Tag(t.name))->header_offset();
    }
  }

  std::unique_ptr<WorkArea> Open() {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table_, "", GetParam(), TableEngine::kFoxCdx, {}});
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  bool shared() const { return GetParam() == ShareMode::kShared; }
  Status Write(WorkArea& a) { return shared() ? a.Unlock() : a.Commit(); }

  // As the other program: writes `bytes` at `at` and moves the file's
  // change count, so that a reader that cached pages reads them again.
  void Damage(uint64_t at, const std::string& bytes) {
    test_bytes::Patch(cdx_, at, bytes);
    std::string count = test_bytes::FileBytes(cdx_).substr(cdx::kHeaderCounter, 4);
    count[3] = static_cast<char>(count[3] + 1);
    test_bytes::Patch(cdx_, cdx::kHeaderCounter, count);
  }

  ProofTree Tree(const char* tag) {
    const ProofTagInfo& t = tag == std::string("NAME") ? kProofTags[0] : kProofTags[1];
    return ProofReadTree(test_bytes::FileBytes(cdx_), headers_[tag], t.key_length);
  }

  // Every record under its key in each tag, once, and nothing else there;
  // the tree read from its parents, whatever the siblings say.
  void ExpectTagsWhole(bool name_too = true) {
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(table_, ShareMode::kReadOnly);
    ASSERT_TRUE(dbf.ok());
    for (const ProofTagInfo& t : kProofTags) {
      if (!name_too && t.name == std::string("NAME")) continue;
      SCOPED_TRACE(t.name);
      const ProofTree tree = Tree(t.name);
      ASSERT_TRUE(tree.ok) << "the tree does not read";
      std::map<std::pair<std::string, RecNo>, int> held;
      for (const IndexEntry& e : tree.entries) ++held[{e.key, e.recno}];
      std::string record;
      for (RecNo r = 1; r <= (*dbf)->record_count(); ++r) {
        ASSERT_TRUE((*dbf)->ReadRecord(r, record).ok());
        const std::string key = record.substr(t.field_at, static_cast<size_t>(t.key_length));
        EXPECT_EQ((held[{key, r}]), 1) << "record " << r << " under '" << key << "'";
      }
      EXPECT_EQ(tree.entries.size(), (*dbf)->record_count());
    }
  }

  // The free list names `head`; 60 appends then go through, and every tag
  // holds every record once. The page stays untouched and the list as it
  // was, whether the page is in use or free.
  // Shared, our area has the table open and the pages where the writes go
  // read when the other program changes the file; exclusive, it opens the
  // table after.
  std::unique_ptr<WorkArea> OpenBefore(const std::string& key) {
    if (!shared()) return nullptr;
    std::unique_ptr<WorkArea> a = Open();
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    EXPECT_TRUE(a->SetOrder("NAME").ok());
    EXPECT_TRUE(a->Seek(Value(key)).ok());
    return a;
  }

  void FreeListCase(uint32_t head, bool free_page = false) {
    const std::string before = test_bytes::FileBytes(cdx_);
    std::unique_ptr<WorkArea> a = OpenBefore(CdxProofName(301));
    Damage(cdx::kHeaderFreeList, test_bytes::Le32Bytes(head));
    if (a == nullptr) a = Open();
    ASSERT_NE(a, nullptr);
    ProofAppend(*a, kProofAppends, shared());
    ASSERT_TRUE(a->Close().ok());
    const std::string after = test_bytes::FileBytes(cdx_);
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(test_bytes::Le32(after, cdx::kHeaderFreeList), head) << "the list moved";
    if (free_page) {
      EXPECT_TRUE(after.substr(head, cdx::kPageSize) == before.substr(head, cdx::kPageSize))
          << "the page the list names was written";
    }
    {
      // Headers keep their key length, options, expressions.
      for (const auto& [name, at] : headers_) {
        EXPECT_EQ(after.substr(at + cdx::kHeaderKeyLength, 16),
                  before.substr(at + cdx::kHeaderKeyLength, 16))
            << name;
        EXPECT_EQ(after.substr(at + cdx::kHeaderKeyType, cdx::kHeaderSize - cdx::kHeaderKeyType),
                  before.substr(at + cdx::kHeaderKeyType, cdx::kHeaderSize - cdx::kHeaderKeyType))
            << name;
      }
    }
    Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(cdx_, ShareMode::kReadOnly);
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    EXPECT_TRUE((*f)->Verify().ok()) << (*f)->Verify().ToString();
    ExpectTagsWhole();
  }

  TestTempDir dir_;
  fs::path table_;
  fs::path cdx_;
  std::map<std::string, uint32_t> headers_;
};

enum class ProofHead {
  kTagHeader,    // the NAME tag's header
  kHeaderPool,   // the second page of that header: the expressions
  kOtherHeader,  // the NR tag's header
  kSplitLeaf,    // the leaf of NAME the appends split
  kRoot,         // the root of NAME
  kDirectory,    // the root of the tag directory
  kFreePage,     // a page that is free: another program's, left alone too
  kNoList,       // none, as older files say it: 0xFFFFFFFF stays
};

struct ProofHeadCase {
  const char* what;
  ProofHead head;
};

constexpr ProofHeadCase kProofHeadCases[] = {
    {"a tag's header", ProofHead::kTagHeader},
    {"a tag's expressions", ProofHead::kHeaderPool},
    {"another tag's header", ProofHead::kOtherHeader},
    {"the leaf the writes split", ProofHead::kSplitLeaf},
    {"the root", ProofHead::kRoot},
    {"the tag directory", ProofHead::kDirectory},
    {"a free page", ProofHead::kFreePage},
    {"no list, in the older form", ProofHead::kNoList},
};

TEST_P(CdxPageProofTest, FreeListNamingAPageInUseIsLeftAsItIs) {
  for (const ProofHeadCase& c : kProofHeadCases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir_ / c.what;
    fs::create_directories(root);
    Build(root);
    const std::string file = test_bytes::FileBytes(cdx_);
    uint32_t head = 0;
    switch (c.head) {
      case ProofHead::kTagHeader:
        head = headers_["NAME"];
        break;
      case ProofHead::kHeaderPool:
        head = headers_["NAME"] + cdx::kPageSize;
        break;
      case ProofHead::kOtherHeader:
        head = headers_["NR"];
        break;
      case ProofHead::kSplitLeaf: {
        // The leaf that holds N00302, the first name after the new ones.
        const ProofTree tree = Tree("NAME");
        ASSERT_TRUE(tree.ok);
        for (uint32_t leaf : tree.levels.back()) {
          cdx::Node n;
          ASSERT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + leaf),
                                      kCdxProofNameLength, ' ', &n)
                          .ok());
          if (head == 0 && n.count() > 0 && n.key(n.count() - 1) >= CdxProofName(302)) head = leaf;
        }
        break;
      }
      case ProofHead::kRoot:
        head = test_bytes::Le32(file, headers_["NAME"]);
        break;
      case ProofHead::kDirectory:
        head = test_bytes::Le32(file, 0);
        break;
      case ProofHead::kNoList:
        head = cdx::kNoPage;
        break;
      case ProofHead::kFreePage: {
        // A page past the others, as a program that freed it leaves it.
        head = static_cast<uint32_t>(file.size());
        test_bytes::Patch(cdx_, head, std::string(cdx::kPageSize, '\0'));
        break;
      }
    }
    ASSERT_NE(head, 0u);
    FreeListCase(head, c.head == ProofHead::kFreePage);
  }
}

// Every page of a file just built is in use: whatever page or value the
// list names, nothing is taken from it.
TEST_P(CdxPageProofTest, FreeListNamingAnyPageOfAFileInUseIsLeftAsItIs) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int draw = 0; draw < 6; ++draw) {
    const fs::path root = dir_ / ("draw" + std::to_string(draw));
    fs::create_directories(root);
    Build(root);
    const uint64_t pages = test_bytes::FileBytes(cdx_).size() / cdx::kPageSize;
    uint32_t head = static_cast<uint32_t>(rng() % pages) * cdx::kPageSize;
    if (draw % 3 == 2) head = static_cast<uint32_t>(rng());  // any value at all
    if (head == 0 || head == cdx::kNoPage) head = cdx::kHeaderSize;
    SCOPED_TRACE("head " + std::to_string(head));
    FreeListCase(head);
  }
}

// What another program left in a leaf's sibling links.
enum class ProofLink {
  kLastToItself,     // the last leaf names itself on its right
  kLastToLeft,       // the last leaf names its left neighbour on its right
  kSelfLinkedSplit,  // a full leaf in the middle names itself; an insert splits it
  kIntoHeader,       // a full leaf names the other tag's header
  kToRoot,           // a full leaf names the root
  kSkipsOne,         // a full leaf names the leaf after its neighbour
  kCut,              // a full leaf in the middle names no right neighbour
  kIntoOtherTag,     // a full leaf names a leaf of the other tag
};

struct ProofLinkCase {
  const char* what;
  ProofLink link;
  bool append;  // the change is a new record's first key, else an old record's
};

constexpr ProofLinkCase kProofLinkCases[] = {
    {"last leaf names itself, change", ProofLink::kLastToItself, false},
    {"last leaf names itself, append", ProofLink::kLastToItself, true},
    {"last leaf names its left neighbour, change", ProofLink::kLastToLeft, false},
    {"last leaf names its left neighbour, append", ProofLink::kLastToLeft, true},
    {"self-linked leaf split, change", ProofLink::kSelfLinkedSplit, false},
    {"self-linked leaf split, append", ProofLink::kSelfLinkedSplit, true},
    {"leaf names a header", ProofLink::kIntoHeader, false},
    {"leaf names the root", ProofLink::kToRoot, false},
    {"leaf names the leaf after its neighbour", ProofLink::kSkipsOne, false},
    {"leaf in the middle names no neighbour, change", ProofLink::kCut, false},
    {"leaf in the middle names no neighbour, append", ProofLink::kCut, true},
    {"leaf names a leaf of the other tag", ProofLink::kIntoOtherTag, false},
};

TEST_P(CdxPageProofTest, NeighbourThatCannotBeOneRefusesTheChangeWithNothingWritten) {
  for (const ProofLinkCase& c : kProofLinkCases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir_ / c.what;
    fs::create_directories(root);
    Build(root);
    const ProofTree tree = Tree("NAME");
    ASSERT_TRUE(tree.ok);
    const std::vector<uint32_t>& leaves = tree.levels.back();
    ASSERT_GE(leaves.size(), 4u);
    const bool last = c.link == ProofLink::kLastToItself || c.link == ProofLink::kLastToLeft;
    // The leaf the new key goes into: the last for a key after every other,
    // else the one of N00302 (full, as every built leaf).
    const std::string key = last ? std::string("ZZZ") : CdxProofName(301) + "A";
    size_t at = leaves.size() - 1;
    if (!last) {
      const std::string file = test_bytes::FileBytes(cdx_);
      for (size_t i = leaves.size(); i-- > 0;) {
        cdx::Node n;
        ASSERT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + leaves[i]),
                                    kCdxProofNameLength, ' ', &n)
                        .ok());
        if (n.key(0) <= CdxProofName(302)) {
          at = i;
          break;
        }
      }
      ASSERT_LT(at + 2, leaves.size()) << "the leaf has no two neighbours on its right";
      ASSERT_GT(at, 0u) << "the blank keys would meet the damaged leaf";
    }
    uint32_t link = 0;
    switch (c.link) {
      case ProofLink::kLastToItself:
      case ProofLink::kSelfLinkedSplit:
        link = leaves[at];
        break;
      case ProofLink::kLastToLeft:
        link = leaves[at - 1];
        break;
      case ProofLink::kIntoHeader:
        link = headers_["NR"];
        break;
      case ProofLink::kToRoot:
        link = tree.levels.front().front();
        break;
      case ProofLink::kSkipsOne:
        link = leaves[at + 2];
        break;
      case ProofLink::kCut:
        link = cdx::kNoPage;
        break;
      case ProofLink::kIntoOtherTag: {
        const ProofTree numbers = Tree("NR");
        ASSERT_TRUE(numbers.ok);
        link = numbers.levels.back()[numbers.levels.back().size() / 2];
        break;
      }
    }
    std::unique_ptr<WorkArea> a = OpenBefore(key);
    Damage(leaves[at] + 8, test_bytes::Le32Bytes(link));
    if (a == nullptr) a = Open();
    ASSERT_NE(a, nullptr);
    if (c.append) {
      ASSERT_TRUE(a->AppendBlank().ok());
    } else {
      ASSERT_TRUE(a->Goto(1).ok());
      if (shared()) {
        ASSERT_TRUE(a->LockRecord().value_or(false));
      }
    }
    const RecNo recno = a->recno();
    const std::string old_name = a->Get("NAME")->AsString();
    // An append's blank keys go in with the append (shared) or with the
    // refused change (exclusive): the append itself stands.
    const std::vector<std::string> before = {test_bytes::FileBytes(table_),
                                             test_bytes::FileBytes(cdx_)};
    ASSERT_TRUE(a->Put("NAME", Value(key)).ok());
    const Status s = Write(*a);
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
    EXPECT_NE(s.message().find(cdx_.string()), std::string::npos) << s.message();
    ASSERT_TRUE(a->Goto(recno).ok());
    EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
    if (shared()) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    if (c.append && !shared()) {
      // The blank record's keys go in with its first change, here refused:
      // they go into every order but the damaged one, which stays as it was.
      ExpectTagsWhole(false);
      const ProofTree now = Tree("NAME");
      ASSERT_TRUE(now.ok);
      EXPECT_EQ(now.entries.size(), tree.entries.size());
      for (size_t i = 0; i < std::min(now.entries.size(), tree.entries.size()); ++i) {
        EXPECT_TRUE(now.entries[i].key == tree.entries[i].key &&
                    now.entries[i].recno == tree.entries[i].recno)
            << "entry " << i;
      }
      continue;
    }
    std::string cdx_now = test_bytes::FileBytes(cdx_), cdx_was = before[1];
    if (c.append) {
      // The marks the append took end with the refused change.
      for (const auto& [name, header] : headers_) {
        cdx_now.replace(header + cdx::kHeaderChangeSlots, 4, 4, '\0');
        cdx_was.replace(header + cdx::kHeaderChangeSlots, 4, 4, '\0');
      }
    }
    EXPECT_TRUE(test_bytes::FileBytes(table_) == before[0]) << "the table changed";
    EXPECT_TRUE(cdx_now == cdx_was) << "the CDX changed";
    ExpectTagsWhole();
  }
}

// A level of leaves whose chain ends early, passes a leaf over or runs into
// another tag: every walk along it is refused, naming the order, rather
// than answer a count, an entry, a position or "none" from part of it.
struct ProofCutCase {
  const char* what;
  ProofLink link;
  bool left;  // the left link is bent, else the right one
};

constexpr ProofCutCase kProofCutCases[] = {
    {"right link names none", ProofLink::kCut, false},
    {"left link names none", ProofLink::kCut, true},
    {"right link passes a leaf over", ProofLink::kSkipsOne, false},
    {"right link into the other tag", ProofLink::kIntoOtherTag, false},
    {"left link into the other tag", ProofLink::kIntoOtherTag, true},
};

TEST_P(CdxPageProofTest, LevelThatEndsEarlyOrLeavesItsTagIsRefusedByEveryWalk) {
  for (const ProofCutCase& c : kProofCutCases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir_ / c.what;
    fs::create_directories(root);
    Build(root);
    const ProofTree tree = Tree("NAME");
    ASSERT_TRUE(tree.ok);
    const std::vector<uint32_t>& leaves = tree.levels.back();
    ASSERT_GE(leaves.size(), 6u);
    const size_t at = leaves.size() / 2;
    uint32_t link = cdx::kNoPage;
    if (c.link == ProofLink::kSkipsOne) link = leaves[at + 2];
    if (c.link == ProofLink::kIntoOtherTag) {
      const ProofTree numbers = Tree("NR");
      ASSERT_TRUE(numbers.ok);
      link = numbers.levels.back()[numbers.levels.back().size() / 2];
    }
    Damage(leaves[at] + (c.left ? 4 : 8), test_bytes::Le32Bytes(link));
    // A record whose entry lies past the bent link, seen from the walk's
    // start; and one before it.
    const std::string file = test_bytes::FileBytes(cdx_);
    cdx::Node beyond, before;
    ASSERT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(
                                    file.data() + leaves[c.left ? at - 1 : at + 1]),
                                kCdxProofNameLength, ' ', &beyond)
                    .ok());
    ASSERT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + leaves[at]),
                                kCdxProofNameLength, ' ', &before)
                    .ok());
    const std::string unchanged = test_bytes::FileBytes(cdx_);
    for (const ShareMode mode : {GetParam(), ShareMode::kReadOnly}) {
      Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(cdx_, mode);
      ASSERT_TRUE(f.ok()) << f.status().ToString();
      IndexOrder* tag = (*f)->Tag("NAME");
      ASSERT_NE(tag, nullptr);
      const auto refused = [&](const Status& s, const char* walk) {
        EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << walk << ": " << s.ToString();
        EXPECT_NE(s.message().find(cdx_.string()), std::string::npos) << walk << s.message();
      };
      if (!c.left) {
        refused(tag->Count().status(), "count");
        refused(tag->VisitEntries([](std::string_view, RecNo) { return true; }), "visit");
        refused(tag->EntryOf(beyond.recnos.back()).status(), "entry of a record");
        Result<RecNo> r = tag->First();
        size_t steps = 0;
        while (r.ok() && *r != 0 && steps <= tree.entries.size()) r = tag->Next(), ++steps;
        refused(r.status(), "walk from the top");
      } else {
        Result<RecNo> r = tag->Last();
        size_t steps = 0;
        while (r.ok() && *r != 0 && steps <= tree.entries.size()) r = tag->Prev(), ++steps;
        refused(r.status(), "walk from the bottom");
      }
      // A change into the leaf the link leaves is refused, nothing written.
      if (mode != ShareMode::kReadOnly) {
        // The leaf's last key under a lower record number sorts just before
        // its last entry.
        ASSERT_GT(before.recnos.back(), 1u);
        const Status s = tag->Insert(before.key(before.count() - 1), 1);
        refused(s, "insert");
        (void)(*f)->Flush();
      }
      f->reset();
      EXPECT_TRUE(test_bytes::FileBytes(cdx_) == unchanged) << "the CDX changed";
    }
    // The rebuild repairs it: every record under its key once, found by a
    // walk from the top and by a seek of each.
    std::unique_ptr<WorkArea> a = Open();
    ASSERT_NE(a, nullptr);
    if (shared()) {
      ASSERT_TRUE(a->LockFile().value_or(false));
    }
    ASSERT_TRUE(a->Reindex().ok());
    ExpectOrdersWhole(*a, 2);
    ASSERT_TRUE(a->SetOrder("NAME").ok());
    for (int i = 1; i <= kCdxProofRecords; ++i) {
      Result<bool> found = a->Seek(Value(CdxProofName(2 * i)));
      ASSERT_TRUE(found.ok()) << found.status().ToString();
      EXPECT_TRUE(*found && a->recno() == static_cast<RecNo>(i)) << i;
    }
    if (shared()) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    ExpectTagsWhole();
  }
}

// Another program's free list names a leaf of NAME that is still in use (a
// free page before it leads there). However that leaf is freed, it is freed
// once: the list never comes round to it again, and names no page in use.
enum class ProofFree { kEmptyLeaf, kDeleteTag, kRebuild };

struct ProofFreeCase {
  const char* what;
  ProofFree how;
};

constexpr ProofFreeCase kProofFreeCases[] = {
    {"the leaf emptied", ProofFree::kEmptyLeaf},
    {"the tag deleted", ProofFree::kDeleteTag},
    {"the tags rebuilt in place", ProofFree::kRebuild},
};

TEST_P(CdxPageProofTest, PageAnotherListNamesIsFreedOnce) {
  for (const ProofFreeCase& c : kProofFreeCases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir_ / c.what;
    fs::create_directories(root);
    Build(root);
    const ProofTree tree = Tree("NAME");
    ASSERT_TRUE(tree.ok);
    const uint32_t live = tree.levels.back()[tree.levels.back().size() / 2];
    const uint32_t free_page = static_cast<uint32_t>(test_bytes::FileBytes(cdx_).size());
    std::string page(cdx::kPageSize, '\0');
    page.replace(0, 4, test_bytes::Le32Bytes(live));
    test_bytes::Patch(cdx_, free_page, page);
    Damage(cdx::kHeaderFreeList, test_bytes::Le32Bytes(free_page));
    {
      Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(cdx_, GetParam());
      ASSERT_TRUE(f.ok()) << f.status().ToString();
      switch (c.how) {
        case ProofFree::kEmptyLeaf: {
          const std::string file = test_bytes::FileBytes(cdx_);
          cdx::Node n;
          ASSERT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + live),
                                      kCdxProofNameLength, ' ', &n)
                          .ok());
          for (size_t i = 0; i < n.count(); ++i) {
            ASSERT_TRUE((*f)->Tag("NAME")->Remove(n.key(i), n.recnos[i]).ok());
          }
          break;
        }
        case ProofFree::kDeleteTag:
          ASSERT_TRUE((*f)->DeleteTag("NAME").ok());
          break;
        case ProofFree::kRebuild:
          for (int round = 0; round < 2; ++round) {
            for (const char* name : {"NAME", "NR"}) {
              IndexOrder* tag = (*f)->Tag(name);
              std::vector<IndexEntry> entries;
              ASSERT_TRUE(tag->VisitEntries([&](std::string_view k, RecNo r) {
                               entries.push_back({std::string(k), r});
                               return true;
                             })
                              .ok());
              ASSERT_TRUE(tag->Rebuild(std::move(entries)).ok());
            }
          }
          break;
      }
      ASSERT_TRUE((*f)->Flush().ok());
    }
    // The list from its head: each page once, none in use.
    const std::string file = test_bytes::FileBytes(cdx_);
    std::vector<uint32_t> in_use{0, cdx::kPageSize};
    for (const auto& [name, header] : headers_) {
      if (c.how == ProofFree::kDeleteTag && name == std::string("NAME")) continue;
      in_use.push_back(header);
      in_use.push_back(header + cdx::kPageSize);
      const ProofTree now = Tree(name.c_str());
      ASSERT_TRUE(now.ok) << name;
      for (const auto& level : now.levels) in_use.insert(in_use.end(), level.begin(), level.end());
    }
    const ProofTree directory = ProofReadTree(file, 0, cdx::kDirectoryKeyLength);
    ASSERT_TRUE(directory.ok);
    for (const auto& level : directory.levels)
      in_use.insert(in_use.end(), level.begin(), level.end());
    std::vector<uint32_t> listed;
    for (uint32_t at = test_bytes::Le32(file, cdx::kHeaderFreeList);
         at != 0 && at != cdx::kNoPage && at + 4 <= file.size(); at = test_bytes::Le32(file, at)) {
      ASSERT_EQ(std::count(listed.begin(), listed.end(), at), 0) << "the list comes round to " << at;
      listed.push_back(at);
      EXPECT_EQ(std::count(in_use.begin(), in_use.end(), at), 0) << "the list names " << at;
    }
    Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(cdx_, ShareMode::kReadOnly);
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    EXPECT_TRUE((*f)->Verify().ok()) << (*f)->Verify().ToString();
    if (c.how == ProofFree::kRebuild) ExpectTagsWhole();
  }
}

// A change that one tag takes and another refuses: the page the first took
// from the free list goes back to it, every file as it was.
TEST_P(CdxPageProofTest, ChangeRefusedAfterAPageCameFromTheFreeListLeavesTheList) {
  Build(dir_.path());
  const std::string file = test_bytes::FileBytes(cdx_);
  const uint32_t free_page = static_cast<uint32_t>(file.size());
  test_bytes::Patch(cdx_, free_page, std::string(cdx::kPageSize, '\0'));
  Damage(cdx::kHeaderFreeList, test_bytes::Le32Bytes(free_page));
  const ProofTree numbers = Tree("NR");
  ASSERT_TRUE(numbers.ok);
  const uint32_t last = numbers.levels.back().back();
  std::unique_ptr<WorkArea> a = OpenBefore(CdxProofName(301));
  Damage(last + 8, test_bytes::Le32Bytes(last));
  if (a == nullptr) a = Open();
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->Goto(1).ok());
  if (shared()) {
    ASSERT_TRUE(a->LockRecord().value_or(false));
  }
  const std::vector<std::string> before = {test_bytes::FileBytes(table_),
                                           test_bytes::FileBytes(cdx_)};
  // NAME splits a full leaf and takes the free page; NR's key goes after
  // the last, into the leaf that names itself.
  ASSERT_TRUE(a->Put("NAME", Value(CdxProofName(301) + "A")).ok());
  ASSERT_TRUE(a->Put("NR", Value("999999")).ok());
  const Status s = Write(*a);
  EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
  if (shared()) (void)a->Unlock();
  ASSERT_TRUE(a->Close().ok());
  EXPECT_TRUE(test_bytes::FileBytes(table_) == before[0]) << "the table changed";
  const std::string now = test_bytes::FileBytes(cdx_);
  EXPECT_EQ(test_bytes::Le32(now, cdx::kHeaderFreeList), free_page);
  EXPECT_TRUE(now == before[1]) << "the CDX changed";
  ExpectTagsWhole();
}

INSTANTIATE_TEST_SUITE_P(Modes, CdxPageProofTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return std::string(info.param == ShareMode::kShared ? "Shared"
                                                                               : "Exclusive");
                         });

}  // namespace
}  // namespace plat::table
