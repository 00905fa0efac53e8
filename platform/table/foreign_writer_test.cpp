// Another xBase program on the same NTX and CDX files, played here with raw
// page edits: it changes pages, frees and takes pages through the file's
// free list, and moves nothing but the file's change mark (NTX: header bytes
// 2-3 and 8-11; CDX: bytes 4-11 of the file header), under the index lock.
// Our readers and writers must see every such change, and it must see ours.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kNtxLockOffset = 1000000000;
constexpr int kForeignKeyLength = 6;

// "100000", "100002", ...: the original keys; odd numbers are free for inserts.
std::string EvenKey(int i) { return std::to_string(100000 + 2 * i); }
std::string OddKey(int i) { return std::to_string(100001 + 2 * i); }

std::vector<IndexEntry> EvenEntries(int count) {
  std::vector<IndexEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({EvenKey(i), static_cast<RecNo>(i + 2)});
  return entries;
}

std::vector<RecNo> ForeignWalk(IndexOrder& order) {
  std::vector<RecNo> out;
  Result<RecNo> r = order.First();
  while (r.ok() && *r != 0) {
    out.push_back(*r);
    r = order.Next();
  }
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return out;
}

uint32_t ForeignLe32(const std::string& bytes, size_t at) {
  return ntx::Get32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
uint32_t Be32(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
std::string ForeignLe32Bytes(uint32_t v) {
  std::string b(4, '\0');
  ntx::Put32(reinterpret_cast<uint8_t*>(b.data()), v);
  return b;
}

// The other program's handle on one index file: raw bytes under its lock.
class Foreign {
 public:
  Foreign(const fs::path& path, uint64_t lock_offset) : lock_offset_(lock_offset) {
    Result<TableFile> f = TableFile::Open(path, ShareMode::kShared);
    EXPECT_TRUE(f.ok()) << f.status().ToString();
    if (f.ok()) file_ = std::move(*f);
  }
  bool Lock() { return file_.LockWrite(lock_offset_, 1).ok(); }
  void Unlock() { (void)file_.Unlock(lock_offset_, 1); }
  std::string Read(uint64_t at, size_t size) {
    std::string b(size, '\0');
    EXPECT_TRUE(file_.ReadAt(at, b.data(), size).ok()) << "read at " << at;
    return b;
  }
  void Write(uint64_t at, const std::string& bytes) {
    EXPECT_TRUE(file_.WriteAt(at, bytes).ok()) << "write at " << at;
  }
  uint64_t Size() { return file_.Size().value_or(0); }

 private:
  TableFile file_;
  uint64_t lock_offset_;
};

// ---------------------------------------------------------------------------
// NTX as the other program keeps it

class ForeignNtx : public Foreign {
 public:
  explicit ForeignNtx(const fs::path& path) : Foreign(path, kNtxLockOffset) {}

  std::string Header() { return Read(0, ntx::kPageSize); }
  uint32_t Root() { return ForeignLe32(Header(), ntx::kOffRoot); }
  uint32_t FreeHead() { return ForeignLe32(Header(), ntx::kOffFree); }
  uint16_t Count() {
    const std::string h = Header();
    return ntx::Get16(reinterpret_cast<const uint8_t*>(h.data()) + ntx::kOffVersion);
  }
  std::string Page(uint32_t at) { return Read(at, ntx::kPageSize); }
  static uint16_t Slot(const std::string& page, int i) {
    return ntx::Get16(reinterpret_cast<const uint8_t*>(page.data()) + 2 + 2 * i);
  }
  // The free list's link of a free page: its first item's page pointer.
  static uint32_t Link(const std::string& page) { return ForeignLe32(page, Slot(page, 0)); }
  // The mark: the free-list head and the 16-bit count moved on, nothing else.
  void Mark(uint32_t free_head) {
    Write(ntx::kOffFree, ForeignLe32Bytes(free_head));
    std::string count(2, '\0');
    ntx::Put16(reinterpret_cast<uint8_t*>(count.data()), static_cast<uint16_t>(Count() + 1));
    Write(ntx::kOffVersion, count);
  }
  // Frees `page`: its first item's pointer holds the previous head.
  void FreePage(uint32_t at, std::string page) {
    const uint32_t head = FreeHead();
    page.replace(0, 2, std::string(2, '\0'));
    page.replace(Slot(page, 0), 4, ForeignLe32Bytes(head));
    Write(at, page);
  }
  // A new page: the head of the free list, else the end of the file.
  uint32_t TakePage(uint32_t* new_head) {
    const uint32_t head = FreeHead();
    if (head == 0) {
      *new_head = 0;
      return static_cast<uint32_t>(Size());
    }
    *new_head = Link(Page(head));
    return head;
  }

  // Where `key` sits: (page, item) by a plain descent; nullopt when absent.
  // `parent` gets the item that points at that page ({0, 0} for the root).
  std::optional<std::pair<uint32_t, int>> Find(const std::string& key,
                                               std::pair<uint32_t, int>* parent = nullptr) {
    std::pair<uint32_t, int> up{0, 0};
    const std::string h = Header();
    const int key_size = ntx::Get16(reinterpret_cast<const uint8_t*>(h.data()) + ntx::kOffKeySize);
    uint32_t at = ForeignLe32(h, ntx::kOffRoot);
    for (int depth = 0; depth < 16 && at != 0; ++depth) {
      const std::string p = Page(at);
      const int n = ntx::Get16(reinterpret_cast<const uint8_t*>(p.data()));
      int i = 0;
      while (i < n && p.compare(Slot(p, i) + ntx::kItemHeader, key_size, key) < 0) ++i;
      if (i < n && p.compare(Slot(p, i) + ntx::kItemHeader, key_size, key) == 0) {
        if (parent != nullptr) *parent = up;
        return std::make_pair(at, i);
      }
      up = {at, i};
      at = ForeignLe32(p, Slot(p, i));
    }
    return std::nullopt;
  }
  // Moves page `at`, which the item `parent` points at, to a page taken
  // from the free list (or the end of the file), and frees the old page.
  void MovePage(uint32_t at, std::pair<uint32_t, int> parent) {
    uint32_t head = 0;
    const uint32_t to = TakePage(&head);
    Write(to, Page(at));
    std::string up = Page(parent.first);
    up.replace(Slot(up, parent.second), 4, ForeignLe32Bytes(to));
    Write(parent.first, up);
    Write(ntx::kOffFree, ForeignLe32Bytes(head));
    FreePage(at, Page(at));
    Mark(at);
  }

  // Adds (key, recno) as the other program does: after every equal key it
  // finds, whatever their record numbers, so entries it adds newest first
  // stand in a run out of record order. A full page splits into a new left
  // page with the lower half and the old page with the upper half, the
  // middle entry going up; every page it writes has its items in shuffled
  // slots, so only the slot table tells their order.
  void InsertAfterEqual(const std::string& key, uint32_t recno, std::mt19937& rng) {
    const std::string h = Header();
    const auto* hp = reinterpret_cast<const uint8_t*>(h.data());
    const int key_size = ntx::Get16(hp + ntx::kOffKeySize);
    const int max = ntx::Get16(hp + ntx::kOffMaxItems);
    ASSERT_EQ(static_cast<int>(key.size()), key_size);
    std::vector<std::pair<uint32_t, int>> path;
    for (uint32_t at = ForeignLe32(h, ntx::kOffRoot); at != 0;) {
      const std::vector<RawItem> items = Items(Page(at), key_size);
      int i = 0;
      while (i + 1 < static_cast<int>(items.size()) && items[i].key <= key) ++i;
      path.push_back({at, i});
      at = items[i].child;
      ASSERT_LT(path.size(), 16u);
    }
    uint32_t head = FreeHead();
    RawItem carry{0, recno, key};
    for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
      const uint32_t at = path[level].first;
      std::vector<RawItem> items = Items(Page(at), key_size);
      items.insert(items.begin() + path[level].second, carry);
      if (static_cast<int>(items.size()) - 1 <= max) {
        Write(at, Compose(items, max, key_size, rng));
        break;
      }
      const int half = max / 2;
      std::vector<RawItem> left(items.begin(), items.begin() + half);
      left.push_back({items[half].child, 0, std::string(key_size, '\0')});
      const std::vector<RawItem> right(items.begin() + half + 1, items.end());
      const uint32_t left_at = TakeFrom(&head);
      Write(left_at, Compose(left, max, key_size, rng));
      Write(at, Compose(right, max, key_size, rng));
      carry = {left_at, items[half].recno, items[half].key};
      if (level == 0) {
        const uint32_t root = TakeFrom(&head);
        Write(root, Compose({carry, {at, 0, std::string(key_size, '\0')}}, max, key_size, rng));
        Write(ntx::kOffRoot, ForeignLe32Bytes(root));
      }
    }
    Mark(head);
  }

 private:
  struct RawItem {
    uint32_t child;
    uint32_t recno;
    std::string key;
  };
  // The keys of a page and, last, the item that carries only the rightmost child.
  static std::vector<RawItem> Items(const std::string& page, int key_size) {
    const int n = ntx::Get16(reinterpret_cast<const uint8_t*>(page.data()));
    std::vector<RawItem> items;
    for (int i = 0; i <= n; ++i) {
      const uint16_t o = Slot(page, i);
      items.push_back({ForeignLe32(page, o), ForeignLe32(page, o + 4),
                       page.substr(o + ntx::kItemHeader, key_size)});
    }
    return items;
  }
  static std::string Compose(const std::vector<RawItem>& items, int max, int key_size,
                             std::mt19937& rng) {
    std::string page(ntx::kPageSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(page.data());
    std::vector<int> slots(max + 1);
    for (int i = 0; i <= max; ++i) slots[i] = i;
    std::shuffle(slots.begin(), slots.end(), rng);
    ntx::Put16(p, static_cast<uint16_t>(items.size() - 1));
    const int item_size = key_size + ntx::kItemHeader;
    for (int i = 0; i <= max; ++i) {
      const int o = ntx::FirstSlotOffset(max) + slots[i] * item_size;
      ntx::Put16(p + 2 + 2 * i, static_cast<uint16_t>(o));
      if (i < static_cast<int>(items.size())) {
        ntx::Put32(p + o, items[i].child);
        ntx::Put32(p + o + 4, items[i].recno);
        std::memcpy(p + o + ntx::kItemHeader, items[i].key.data(), key_size);
      }
    }
    return page;
  }
  // A page from the free list whose head is `head` (moved on), else the end of the file.
  uint32_t TakeFrom(uint32_t* head) {
    if (*head == 0)
      return static_cast<uint32_t>((Size() + ntx::kPageSize - 1) / ntx::kPageSize * ntx::kPageSize);
    const uint32_t at = *head;
    *head = Link(Page(at));
    return at;
  }
};

// ---------------------------------------------------------------------------
// CDX as the other program keeps it

class ForeignCdx : public Foreign {
 public:
  explicit ForeignCdx(const fs::path& path) : Foreign(path, cdx::kIndexLockOffset) {}

  uint32_t FreeHead() { return ForeignLe32(Read(0, 12), cdx::kHeaderFreeList); }
  uint32_t Count() { return Be32(Read(0, 12), cdx::kHeaderCounter); }
  void Mark(uint32_t free_head) {
    const uint32_t count = Count() + 1;
    std::string m = ForeignLe32Bytes(free_head);
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<char>(count >> (24 - 8 * i)));
    Write(cdx::kHeaderFreeList, m);
  }
  cdx::Node Node(uint32_t at, int key_length) {
    const std::string p = Read(at, cdx::kPageSize);
    cdx::Node n;
    EXPECT_TRUE(
        cdx::DecodeNode(reinterpret_cast<const uint8_t*>(p.data()), key_length, ' ', &n).ok())
        << "page " << at;
    return n;
  }
  void Put(uint32_t at, const cdx::Node& n) {
    std::string p(cdx::kPageSize, '\0');
    cdx::EncodeNode(n, ' ', reinterpret_cast<uint8_t*>(p.data()));
    Write(at, p);
  }
  // The header of the tag `name` (upper case), from the tag directory.
  uint32_t TagHeader(const std::string& name) {
    std::string key = name;
    key.resize(cdx::kDirectoryKeyLength, ' ');
    const cdx::Node dir = Node(ForeignLe32(Read(0, 4), 0), cdx::kDirectoryKeyLength);
    for (size_t i = 0; i < dir.count(); ++i) {
      if (dir.key(i) == key) return dir.recnos[i];
    }
    ADD_FAILURE() << "no tag " << name;
    return 0;
  }
  uint32_t Root(uint32_t tag) { return ForeignLe32(Read(tag, 4), 0); }
  // Path of pages from the root to the leaf that holds or would hold `key`.
  std::vector<uint32_t> PathTo(uint32_t tag, const std::string& key) {
    std::vector<uint32_t> path{Root(tag)};
    for (int depth = 0; depth < 16; ++depth) {
      const cdx::Node n = Node(path.back(), kForeignKeyLength);
      if (n.leaf()) return path;
      size_t i = 0;
      while (i + 1 < n.count() && n.key(i) < key) ++i;
      path.push_back(n.children[i]);
    }
    ADD_FAILURE() << "tree too deep";
    return path;
  }
  void FreePage(uint32_t at) {
    std::string p(cdx::kPageSize, '\0');
    p.replace(0, 4, ForeignLe32Bytes(FreeHead()));
    Write(at, p);
  }
  uint32_t TakePage(uint32_t* new_head) {
    const uint32_t head = FreeHead();
    if (head == 0) {
      *new_head = 0;
      return static_cast<uint32_t>((Size() + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize);
    }
    *new_head = ForeignLe32(Read(head, 4), 0);
    return head;
  }
  // Moves the last node of `path` (root first) to a page taken from the free
  // list or the end of the file: its parent and siblings follow, the old
  // page is freed.
  void MoveNode(const std::vector<uint32_t>& path) {
    const uint32_t at = path.back();
    cdx::Node parent = Node(path[path.size() - 2], kForeignKeyLength);
    cdx::Node node = Node(at, kForeignKeyLength);
    uint32_t head = 0;
    const uint32_t to = TakePage(&head);
    Put(to, node);
    for (uint32_t& child : parent.children) {
      if (child == at) child = to;
    }
    Put(path[path.size() - 2], parent);
    if (node.left != cdx::kNoPage) {
      cdx::Node left = Node(node.left, kForeignKeyLength);
      left.right = to;
      Put(node.left, left);
    }
    if (node.right != cdx::kNoPage) {
      cdx::Node right = Node(node.right, kForeignKeyLength);
      right.left = to;
      Put(node.right, right);
    }
    Write(cdx::kHeaderFreeList, ForeignLe32Bytes(head));
    FreePage(at);
    Mark(at);
  }
};

std::unique_ptr<CdxFile> CreateCdx(const fs::path& path, std::vector<IndexEntry> entries) {
  Result<std::unique_ptr<CdxFile>> created = CdxFile::Create(path);
  EXPECT_TRUE(created.ok()) << created.status().ToString();
  if (!created.ok()) return nullptr;
  Result<IndexOrder*> tag = (*created)->AddTag(
      {.name = "K", .key_expression = "K", .for_expression = "", .key_length = kForeignKeyLength},
      std::move(entries));
  EXPECT_TRUE(tag.ok()) << tag.status().ToString();
  created->reset();
  Result<std::unique_ptr<CdxFile>> opened = CdxFile::Open(path, ShareMode::kShared);
  EXPECT_TRUE(opened.ok()) << opened.status().ToString();
  return opened.ok() ? std::move(*opened) : nullptr;
}

std::unique_ptr<IndexOrder> CreateSharedNtx(const fs::path& path, std::vector<IndexEntry> entries) {
  EXPECT_TRUE(
      CreateNtx(path, {.key_expression = "K", .key_length = kForeignKeyLength}, std::move(entries))
          .ok());
  Result<std::unique_ptr<IndexOrder>> opened = OpenNtx(path, ShareMode::kShared);
  EXPECT_TRUE(opened.ok()) << opened.status().ToString();
  return opened.ok() ? std::move(*opened) : nullptr;
}

// The other program moves the first leaf to a page it takes from the free
// list (or the end of the file) and frees the old one; then it swaps two
// record numbers in place. Our reader follows each; our writer leaves the
// page the other program freed on its list and takes new pages from the
// end of the file, and its own frees go above the other program's chain.
TEST(ForeignNtxTest, ReaderAndWriterFollowTheOtherProgramsPages) {
  TestTempDir dir;
  const fs::path path = dir / "k.ntx";
  std::unique_ptr<IndexOrder> order = CreateSharedNtx(path, EvenEntries(2000));
  ASSERT_NE(order, nullptr);
  std::vector<RecNo> want;
  for (RecNo r = 2; r < 2002; ++r) want.push_back(r);
  ASSERT_EQ(ForeignWalk(*order), want);  // every page cached

  ForeignNtx other(path);
  ASSERT_TRUE(other.Lock());
  const uint32_t root = other.Root();
  std::string root_page = other.Page(root);
  const uint32_t old_leaf = ForeignLe32(root_page, ForeignNtx::Slot(root_page, 0));
  ASSERT_NE(old_leaf, 0u);
  uint32_t head = 0;
  const uint32_t new_leaf = other.TakePage(&head);
  std::string leaf = other.Page(old_leaf);
  // Record numbers of the first two keys swapped on the way.
  const uint16_t s0 = ForeignNtx::Slot(leaf, 0), s1 = ForeignNtx::Slot(leaf, 1);
  const std::string r0 = leaf.substr(s0 + 4, 4), r1 = leaf.substr(s1 + 4, 4);
  leaf.replace(s0 + 4, 4, r1);
  leaf.replace(s1 + 4, 4, r0);
  other.Write(new_leaf, leaf);
  root_page.replace(ForeignNtx::Slot(root_page, 0), 4, ForeignLe32Bytes(new_leaf));
  other.Write(root, root_page);
  other.Mark(head);
  other.FreePage(old_leaf, other.Page(old_leaf));
  other.Mark(old_leaf);
  other.Unlock();

  std::swap(want[0], want[1]);
  EXPECT_EQ(ForeignWalk(*order), want);
  EXPECT_EQ(order->Seek(EvenKey(0), false)->recno, 3u);

  // Our writer: the page the other program freed stays on its list.
  uint16_t count = other.Count();
  const uint64_t size = other.Size();
  const std::string listed = other.Page(old_leaf);
  ASSERT_TRUE(order->Insert("000000", 9000).ok());
  EXPECT_NE(other.Count(), count);  // our change moves the count too
  int inserted = 1;
  for (; inserted < 60 && other.Size() == size; ++inserted) {
    ASSERT_TRUE(order->Insert("0" + std::to_string(10000 + inserted), 9000 + inserted).ok());
  }
  EXPECT_GT(other.Size(), size);  // a split took a page at the end
  EXPECT_EQ(other.FreeHead(), old_leaf);
  EXPECT_EQ(other.Page(old_leaf), listed);

  // Our frees: each freed page heads the chain and links the previous head.
  Result<std::unique_ptr<IndexOrder>> second = OpenNtx(path, ShareMode::kShared);
  ASSERT_TRUE(second.ok());
  uint32_t previous = other.FreeHead();
  int freed = 0;
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE((*second)->Remove(EvenKey(i), i < 2 ? 3 - i : i + 2).ok());
    const uint32_t now = other.FreeHead();
    if (now != previous) {
      EXPECT_EQ(ForeignNtx::Link(other.Page(now)), previous);
      previous = now;
      ++freed;
    }
  }
  EXPECT_GT(freed, 0);
  // And the first reader sees what the second one did.
  EXPECT_FALSE(order->Seek(EvenKey(5), false)->found);
  EXPECT_EQ(order->Count().value_or(0), static_cast<uint64_t>(2000 + inserted - 400));
}

// The other program adds runs of equal keys newest record first, splitting
// pages inside the runs. Our order walks them in its sequence, finds and
// removes each entry, and adds its own beside them.
TEST(ForeignNtxTest, EqualKeysTheOtherProgramAddedOutOfRecordOrder) {
  TestTempDir dir;
  const fs::path path = dir / "k.ntx";
  std::unique_ptr<IndexOrder> order = CreateSharedNtx(path, EvenEntries(100));
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(ForeignWalk(*order).size(), 100u);  // every page cached

  ForeignNtx other(path);
  std::mt19937 rng(11);
  // Runs longer than a page, so that they lie across splits and parents.
  const std::vector<std::string> runs = {EvenKey(10), OddKey(40), EvenKey(99)};
  std::multiset<std::pair<std::string, RecNo>> want;
  for (int i = 0; i < 100; ++i) want.insert({EvenKey(i), static_cast<RecNo>(i + 2)});
  std::vector<RecNo> foreign_walk;
  for (size_t run = 0; run < runs.size(); ++run) {
    for (RecNo j = 0; j < 150; ++j) {
      const RecNo recno = static_cast<RecNo>(1000 * (run + 1) + 150 - j);
      ASSERT_TRUE(other.Lock());
      other.InsertAfterEqual(runs[run], recno, rng);
      other.Unlock();
      want.insert({runs[run], recno});
    }
  }
  // Our reader walks the other program's sequence: each key's run as added.
  const std::vector<RecNo> walk = ForeignWalk(*order);
  ASSERT_EQ(walk.size(), want.size());
  const auto at = [&](RecNo r) { return std::find(walk.begin(), walk.end(), r) - walk.begin(); };
  EXPECT_LT(at(1150), at(1001));
  EXPECT_LT(at(12), at(1150));  // EvenKey(10) of ours came first
  for (const auto& [key, recno] : want) {
    Result<bool> found = order->Locate(key, recno);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found) << key << " " << recno;
  }

  // Our writer removes every third entry of the runs, and some of its own
  // keys equal to them, then adds its own to the runs.
  std::vector<std::pair<std::string, RecNo>> gone;
  for (const auto& entry : want) {
    if (entry.second >= 1000 ? entry.second % 3 == 0 : entry.second == 12) gone.push_back(entry);
  }
  for (const auto& [key, recno] : gone) {
    ASSERT_TRUE(order->Remove(key, recno).ok());
    want.erase(want.find({key, recno}));
  }
  for (RecNo r = 5000; r < 5100; ++r) {
    ASSERT_TRUE(order->Insert(runs[r % runs.size()], r).ok());
    want.insert({runs[r % runs.size()], r});
  }

  Result<std::unique_ptr<IndexOrder>> fresh = OpenNtx(path, ShareMode::kShared);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ((*fresh)->Count().value_or(0), want.size());
  std::multiset<RecNo> want_recnos, have_recnos;
  for (const auto& entry : want) want_recnos.insert(entry.second);
  for (RecNo r : ForeignWalk(**fresh)) have_recnos.insert(r);
  EXPECT_EQ(have_recnos, want_recnos);
  for (const auto& [key, recno] : gone) EXPECT_FALSE((*fresh)->Locate(key, recno).value_or(true));
  for (const auto& [key, recno] : want) {
    EXPECT_TRUE((*fresh)->Locate(key, recno).value_or(false)) << key << " " << recno;
  }
}

TEST(ForeignCdxTest, ReaderAndWriterFollowTheFileMark) {
  TestTempDir dir;
  const fs::path path = dir / "k.cdx";
  std::unique_ptr<CdxFile> cdx = CreateCdx(path, EvenEntries(3000));
  ASSERT_NE(cdx, nullptr);
  IndexOrder* order = cdx->Tag("K");
  ASSERT_NE(order, nullptr);
  std::vector<RecNo> want;
  for (RecNo r = 2; r < 3002; ++r) want.push_back(r);
  ASSERT_EQ(ForeignWalk(*order), want);  // every page cached

  // A page changed in place; only the file's mark moves.
  ForeignCdx other(path);
  const uint32_t tag = other.TagHeader("K");
  const std::string tag_header = other.Read(tag, 12);
  ASSERT_TRUE(other.Lock());
  std::vector<uint32_t> path_to = other.PathTo(tag, EvenKey(0));
  ASSERT_EQ(path_to.size(), 2u);
  cdx::Node leaf = other.Node(path_to[1], kForeignKeyLength);
  std::swap(leaf.recnos[0], leaf.recnos[1]);
  other.Put(path_to[1], leaf);
  other.Mark(other.FreeHead());
  other.Unlock();
  std::swap(want[0], want[1]);
  EXPECT_EQ(order->Seek(EvenKey(0), false)->recno, 3u);
  EXPECT_EQ(ForeignWalk(*order), want);

  // The leaf moves to a page taken from the end; its old page is freed.
  ASSERT_TRUE(other.Lock());
  uint32_t head = 0;
  const uint32_t old_leaf = path_to[1];
  const uint32_t new_leaf = other.TakePage(&head);
  ASSERT_EQ(head, 0u);
  cdx::Node root = other.Node(path_to[0], kForeignKeyLength);
  root.children[0] = new_leaf;
  cdx::Node right = other.Node(leaf.right, kForeignKeyLength);
  right.left = new_leaf;
  other.Put(new_leaf, leaf);
  other.Put(leaf.right, right);
  other.Put(path_to[0], root);
  other.FreePage(old_leaf);
  other.Mark(old_leaf);
  other.Unlock();
  EXPECT_EQ(other.Read(tag, 12), tag_header);  // the tag's own header untouched
  EXPECT_EQ(ForeignWalk(*order), want);

  // Our writer leaves the page the other program freed where it is: its
  // new pages come from the end of the file, the list stays as it stands,
  // and the mark moves.
  const uint32_t count = other.Count();
  const uint64_t size = other.Size();
  const std::string freed_bytes = other.Read(old_leaf, cdx::kPageSize);
  ASSERT_TRUE(order->Insert("000000", 9000).ok());
  EXPECT_EQ(other.Count(), count + 1);
  int inserted = 1;
  for (; inserted < 200; ++inserted) {
    ASSERT_TRUE(order->Insert("0" + std::to_string(10000 + inserted), 9000 + inserted).ok());
  }
  EXPECT_EQ(other.FreeHead(), old_leaf);
  EXPECT_TRUE(other.Read(old_leaf, cdx::kPageSize) == freed_bytes) << "the freed page was written";
  EXPECT_GT(other.Size(), size);
  ASSERT_TRUE(cdx->Verify().ok());

  // Our frees: an emptied leaf heads the chain and links the previous head.
  Result<std::unique_ptr<CdxFile>> second = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(second.ok());
  IndexOrder* mine = (*second)->Tag("K");
  uint32_t previous = other.FreeHead();
  int freed = 0;
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(mine->Remove(EvenKey(i), i < 2 ? 3 - i : i + 2).ok());
    const uint32_t now = other.FreeHead();
    if (now != previous) {
      EXPECT_EQ(ForeignLe32(other.Read(now, 4), 0), previous);
      previous = now;
      ++freed;
    }
  }
  EXPECT_GT(freed, 0);
  EXPECT_FALSE(order->Seek(EvenKey(5), false)->found);
  ASSERT_TRUE(cdx->Verify().ok());
  EXPECT_EQ(order->Count().value_or(0), static_cast<uint64_t>(3000 + inserted - 600));
}

// ---------------------------------------------------------------------------
// Two processes at once: ours inserts and removes while the other program
// changes record numbers in place and moves pages through the free list,
// moving nothing but the mark. A page we
// cached across its change and wrote back would undo it; a page it changed
// under our cached copy would lose our entries.

enum class Kind { kNtx, kCdx };

struct SharedOrder {
  std::unique_ptr<CdxFile> cdx;
  std::unique_ptr<IndexOrder> ntx;
  IndexOrder* order = nullptr;
};

SharedOrder OpenShared(Kind kind, const fs::path& path) {
  SharedOrder o;
  if (kind == Kind::kNtx) {
    Result<std::unique_ptr<IndexOrder>> n = OpenNtx(path, ShareMode::kShared);
    if (n.ok()) o.ntx = std::move(*n);
    o.order = o.ntx.get();
  } else {
    Result<std::unique_ptr<CdxFile>> c = CdxFile::Open(path, ShareMode::kShared);
    if (c.ok()) o.cdx = std::move(*c);
    o.order = o.cdx ? o.cdx->Tag("K") : nullptr;
  }
  return o;
}

// The other program flips the lowest bit of `key`'s record number where it
// stands; false when it left the key alone (the last entry of a CDX leaf,
// which its parent repeats).
// With `move`, it then moves the page that holds the key elsewhere.
bool ForeignToggle(Kind kind, const fs::path& path, const std::string& key, bool move) {
  if (kind == Kind::kNtx) {
    ForeignNtx other(path);
    if (!other.Lock()) return false;
    bool done = false;
    std::pair<uint32_t, int> parent;
    if (std::optional<std::pair<uint32_t, int>> at = other.Find(key, &parent)) {
      std::string page = other.Page(at->first);
      const uint16_t slot = ForeignNtx::Slot(page, at->second);
      page.replace(slot + 4, 4, ForeignLe32Bytes(ForeignLe32(page, slot + 4) ^ 1));
      other.Write(at->first, page);
      other.Mark(other.FreeHead());
      if (move && parent.first != 0) other.MovePage(at->first, parent);
      done = true;
    }
    other.Unlock();
    return done;
  }
  ForeignCdx other(path);
  const uint32_t tag = other.TagHeader("K");
  if (!other.Lock()) return false;
  bool done = false;
  const std::vector<uint32_t> path_to = other.PathTo(tag, key);
  const uint32_t leaf_page = path_to.back();
  cdx::Node leaf = other.Node(leaf_page, kForeignKeyLength);
  for (size_t i = 0; i + 1 < leaf.count(); ++i) {
    if (leaf.key(i) != key) continue;
    leaf.recnos[i] ^= 1;
    if (cdx::NodeFits(leaf, ' ')) {
      other.Put(leaf_page, leaf);
      other.Mark(other.FreeHead());
      if (move && path_to.size() > 1) other.MoveNode(path_to);
      done = true;
    }
    break;
  }
  other.Unlock();
  return done;
}

class ForeignProcessTest : public ::testing::TestWithParam<Kind> {};

TEST_P(ForeignProcessTest, NeitherProgramLosesTheOthersChanges) {
  TestTempDir dir;
  const fs::path path = dir / (GetParam() == Kind::kNtx ? "k.ntx" : "k.cdx");
  constexpr int kOriginal = 1500;
  if (GetParam() == Kind::kNtx) {
    ASSERT_NE(CreateSharedNtx(path, EvenEntries(kOriginal)), nullptr);
  } else {
    ASSERT_NE(CreateCdx(path, EvenEntries(kOriginal)), nullptr);
  }
  const fs::path log = dir / "toggled.txt";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::mt19937 rng(seed);
    std::ofstream out(log);
    for (int n = 0; n < 600; ++n) {
      const int i = static_cast<int>(rng() % kOriginal);
      if (ForeignToggle(GetParam(), path, EvenKey(i), n % 4 == 0)) out << i << "\n";
      usleep(100);
    }
    out.close();
    _exit(out ? 0 : 1);
  }

  SharedOrder mine = OpenShared(GetParam(), path);
  ASSERT_NE(mine.order, nullptr);
  std::mt19937 rng(seed + 1);
  std::map<std::string, RecNo> want;
  for (int i = 0; i < kOriginal; ++i) want[EvenKey(i)] = static_cast<RecNo>(i + 2);
  std::vector<int> inserted;
  for (int j = 0; j < 1500; ++j) {
    const int k = static_cast<int>((j * 7919) % 1500);
    ASSERT_TRUE(mine.order->Insert(OddKey(k), 100000 + k).ok());
    want[OddKey(k)] = 100000 + k;
    inserted.push_back(k);
    if (j % 3 == 2) {
      const int gone = inserted[rng() % inserted.size()];
      if (want.erase(OddKey(gone)) != 0) {
        ASSERT_TRUE(mine.order->Remove(OddKey(gone), 100000 + gone).ok());
      }
    }
    Result<SeekResult> seek = mine.order->Seek(EvenKey(static_cast<int>(rng() % kOriginal)), false);
    ASSERT_TRUE(seek.ok()) << seek.status().ToString();
    ASSERT_TRUE(seek->found);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::ifstream in(log);
  int toggled = 0;
  for (int i; in >> i; ++toggled) want[EvenKey(i)] ^= 1;
  EXPECT_GT(toggled, 0);
  std::vector<RecNo> expected;
  for (const auto& [key, recno] : want) expected.push_back(recno);
  SharedOrder fresh = OpenShared(GetParam(), path);
  ASSERT_NE(fresh.order, nullptr);
  EXPECT_EQ(ForeignWalk(*fresh.order), expected);
  EXPECT_EQ(ForeignWalk(*mine.order), expected);
  if (fresh.cdx) {
    EXPECT_TRUE(fresh.cdx->Verify().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ForeignProcessTest, ::testing::Values(Kind::kNtx, Kind::kCdx),
                         [](const auto& info) {
                           return std::string(info.param == Kind::kNtx ? "Ntx" : "Cdx");
                         });

}  // namespace
}  // namespace plat::table
