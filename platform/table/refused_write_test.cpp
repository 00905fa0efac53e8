// A write that an order cannot take is refused before anything is written:
// the other program's order holds a record under a key in another form than
// the one we make, or a page the change needs is damaged. The table and
// every index file stay byte for byte as they were, no second entry is
// added, and the order that refused is kept as it stands for the rest of
// the open, named with its file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
#include "platform/table/dbf_file.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kRefusedRecords = 300;
constexpr int kRefusedNameLength = 10;
constexpr uint64_t kRefusedNtxLock = 1000000000;
// Records whose NAME key the other program writes in its own form.
constexpr RecNo kRefusedOtherForm[] = {7, 150};

// "N00002", "N00004", ...: record i holds RefusedName(2 * i); odd names fall between.
std::string RefusedName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%05d", i);
  return b;
}

std::string RefusedPadded(std::string s) {
  s.resize(kRefusedNameLength, ' ');
  return s;
}

// The other program's key of record `recno` for the NAME order: ours, but
// for the records it makes in another form.
std::string RefusedOtherKey(const std::string& name, RecNo recno) {
  std::string key = RefusedPadded(name);
  if (std::find(std::begin(kRefusedOtherForm), std::end(kRefusedOtherForm), recno) !=
      std::end(kRefusedOtherForm)) {
    key.back() = '~';
  }
  return key;
}

std::string RefusedFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t RefusedLe32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

uint16_t RefusedLe16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

std::string RefusedLe32Bytes(uint32_t v) {
  std::string b(4, '\0');
  std::memcpy(b.data(), &v, 4);
  return b;
}

struct RefusedParam {
  TableEngine engine;
  ShareMode mode;
};

class RefusedWriteTest : public ::testing::TestWithParam<RefusedParam> {
 protected:
  void SetUp() override { Build(); }

  // The table and the other program's orders in root_.
  void Build() {
    ASSERT_TRUE(WorkArea::Create(table_, {{"NAME", 'C', kRefusedNameLength, 0}, {"NR", 'C', 6, 0}},
                                 engine())
                    .ok());
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, engine(), {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kRefusedRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(RefusedName(2 * i))).ok());
      ASSERT_TRUE((*a)->Put("NR", Value(std::to_string(100000 + i))).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
    ASSERT_EQ(RunChild([&] { return WriteOrders() ? 0 : 1; }), 0);
  }

  TableEngine engine() const { return GetParam().engine; }
  ShareMode mode() const { return GetParam().mode; }
  bool cdx() const { return engine() == TableEngine::kFoxCdx; }
  fs::path NameIndex() const { return root_ / (cdx() ? "namen.cdx" : "name.ntx"); }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files = {table_, NameIndex()};
    if (!cdx()) files.push_back(root_ / "nr.ntx");
    return files;
  }
  std::vector<std::string> AllBytes() const {
    std::vector<std::string> out;
    for (const fs::path& f : Files()) out.push_back(RefusedFileBytes(f));
    return out;
  }
  void ExpectAsBefore(const std::vector<std::string>& before) const {
    const std::vector<fs::path> files = Files();
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(RefusedFileBytes(files[i]) == before[i]) << files[i] << " changed";
    }
  }
  std::unique_ptr<WorkArea> Open() {
    OpenOptions o{table_, "", mode(), engine(), {}};
    if (!cdx()) o.indexes = {root_ / "name.ntx", root_ / "nr.ntx"};
    if (!cdx() && name_second_) std::swap(o.indexes[0], o.indexes[1]);
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(o);
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  Status Write(WorkArea& a) { return mode() == ShareMode::kShared ? a.Unlock() : a.Commit(); }

  // As the other program: its orders over the records, NAME with its own
  // key forms, NR as we make it.
  bool WriteOrders() {
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(table_, ShareMode::kReadOnly);
    if (!dbf.ok()) return false;
    std::vector<IndexEntry> names, numbers;
    std::string record;
    for (RecNo r = 1; r <= (*dbf)->record_count(); ++r) {
      if (!(*dbf)->ReadRecord(r, record).ok()) return false;
      const std::string name = record.substr(1, kRefusedNameLength);
      names.push_back({other_forms_ ? RefusedOtherKey(name, r) : RefusedPadded(name), r});
      if (!name_for_.empty()) names.back().key = RefusedPadded(name);  // every record, ours
      numbers.push_back({record.substr(1 + kRefusedNameLength, 6), r});
    }
    if (!cdx()) {
      return CreateNtx(root_ / "name.ntx",
                       {.key_expression = "NAME",
                        .for_expression = name_for_,
                        .key_length = kRefusedNameLength,
                        .unique = name_unique_},
                       names)
                 .ok() &&
             CreateNtx(root_ / "nr.ntx", {.key_expression = "NR", .key_length = 6}, numbers).ok();
    }
    Result<std::unique_ptr<CdxFile>> file = CdxFile::Create(NameIndex());
    if (!file.ok()) return false;
    if (name_second_ && !(*file)->AddTag({"NR", "NR", "", 6}, numbers).ok()) return false;
    return (*file)
               ->AddTag({"NAME", "NAME", name_for_, kRefusedNameLength, name_unique_}, names)
               .ok() &&
           (name_second_ || (*file)->AddTag({"NR", "NR", "", 6}, numbers).ok()) &&
           (*file)->Sync().ok();
  }

  // As the other program, while ours has the table open: a new record,
  // keyed in its forms. Answers its number, 0 when that failed.
  RecNo AppendAsTheOtherProgram() {
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(table_, ShareMode::kShared);
    if (!dbf.ok()) return 0;
    const std::string name = RefusedPadded(RefusedName(999));
    Result<RecNo> recno = (*dbf)->Append(" " + name + "999999");
    if (!recno.ok() || !(*dbf)->Flush().ok()) return 0;
    const std::string key = RefusedOtherKey(name, kRefusedOtherForm[0]);
    bool ok;
    if (!cdx()) {
      Result<std::unique_ptr<IndexOrder>> n = OpenNtx(root_ / "name.ntx", ShareMode::kShared);
      Result<std::unique_ptr<IndexOrder>> r = OpenNtx(root_ / "nr.ntx", ShareMode::kShared);
      ok = n.ok() && r.ok() && (*n)->Insert(key, *recno).ok() &&
           (*r)->Insert("999999", *recno).ok() && (*n)->Flush().ok() && (*r)->Flush().ok();
    } else {
      Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(NameIndex(), ShareMode::kShared);
      ok = f.ok() && (*f)->Tag("NAME")->Insert(key, *recno).ok() &&
           (*f)->Tag("NR")->Insert("999999", *recno).ok() && (*f)->Sync().ok();
    }
    return ok ? *recno : 0;
  }

  // A change of record `recno`'s name is refused naming the NAME order;
  // nothing is written, the record reads as before, and the order is kept.
  void ExpectChangeRefused(WorkArea& a, RecNo recno) {
    ASSERT_TRUE(a.Goto(recno).ok());
    const std::string old_name = a.Get("NAME")->AsString();
    if (mode() == ShareMode::kShared) {
      ASSERT_TRUE(a.LockRecord().value_or(false));
    }
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a.Put("NAME", Value(RefusedName(1))).ok());
    const Status s = Write(a);
    EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
    EXPECT_NE(s.message().find(NameIndex().string()), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("anderen Schlüssel"), std::string::npos) << s.message();
    ExpectAsBefore(before);
    ASSERT_TRUE(a.Goto(recno).ok());
    EXPECT_EQ(a.Get("NAME")->AsString(), old_name);
    bool named = false;
    for (const KeptOrder& k : a.KeptOrders()) {
      named =
          named || (k.file == NameIndex() && k.why.find("anderen Schlüssel") != std::string::npos);
    }
    EXPECT_TRUE(named) << "the NAME order is not among the kept orders";
    // From now on no write goes around it.
    EXPECT_EQ(a.AppendBlank().kind(), Status::Kind::kAccessDenied);
    if (mode() == ShareMode::kShared) (void)a.Unlock();
    ASSERT_TRUE(a.Close().ok());
    ExpectAsBefore(before);
  }

  // NAME is order 2: the open repairs a damaged first leaf of order 1.
  bool name_second_ = false;
  // The other program keys kRefusedOtherForm in its own form.
  bool other_forms_ = true;
  // Order NAME is UNIQUE; or has this FOR, which the other program lets
  // every record pass (its NAME keys are then ours).
  bool name_unique_ = false;
  std::string name_for_;
  TestTempDir dir_;
  fs::path root_ = dir_.path();
  fs::path table_ = root_ / "namen.dbf";
};

TEST_P(RefusedWriteTest, ChangeOverAKeyInAnotherFormIsRefusedWithNothingWritten) {
  std::unique_ptr<WorkArea> a = Open();
  ASSERT_NE(a, nullptr);
  // A record both programs key alike, among records they key alike,
  // changes as ever.
  ASSERT_TRUE(a->Goto(80).ok());
  if (mode() == ShareMode::kShared) {
    ASSERT_TRUE(a->LockRecord().value_or(false));
  }
  ASSERT_TRUE(a->Put("NAME", Value(RefusedName(161))).ok());
  ASSERT_TRUE(Write(*a).ok());
  ASSERT_TRUE(a->SetOrder(1).ok());
  ASSERT_TRUE(a->Seek(Value(RefusedName(161))).value_or(false));
  EXPECT_EQ(a->recno(), 80u);
  ExpectChangeRefused(*a, kRefusedOtherForm[1]);
}

// A UNIQUE order may lack a record whose key another record holds, or held:
// but record 150, whose key nobody holds under ours, stands under the other
// program's. Its change is refused, not added as a second entry.
TEST_P(RefusedWriteTest, UniqueOrderHoldingTheRecordUnderAnotherKeyIsKept) {
  name_unique_ = true;
  Build();
  std::unique_ptr<WorkArea> a = Open();
  ASSERT_NE(a, nullptr);
  // The first write, far from the other form, passes its proof.
  ASSERT_TRUE(a->Goto(80).ok());
  if (mode() == ShareMode::kShared) {
    ASSERT_TRUE(a->LockRecord().value_or(false));
  }
  ASSERT_TRUE(a->Put("NAME", Value(RefusedName(161))).ok());
  ASSERT_TRUE(Write(*a).ok());
  ExpectChangeRefused(*a, kRefusedOtherForm[1]);
}

// The other program's FOR let record 150 into order NAME; ours leaves it
// out. A change of it is refused, and the order kept, where it would have
// left the other program's entry behind.
TEST_P(RefusedWriteTest, ForOrderHoldingARecordOursLeavesOutIsKept) {
  name_for_ = "NR <> \"100150\"";
  Build();
  for (const bool into : {false, true}) {
    SCOPED_TRACE(into ? "moving into the FOR" : "staying out");
    std::unique_ptr<WorkArea> a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->Goto(150).ok());
    if (mode() == ShareMode::kShared) {
      ASSERT_TRUE(a->LockRecord().value_or(false));
    }
    const std::vector<std::string> before = AllBytes();
    if (into) {
      ASSERT_TRUE(a->Put("NR", Value(std::string("100151"))).ok());
    } else {
      ASSERT_TRUE(a->Put("NAME", Value(RefusedName(1))).ok());
    }
    const Status s = Write(*a);
    EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
    EXPECT_NE(s.message().find("Bedingung"), std::string::npos) << s.message();
    bool named = false;
    for (const KeptOrder& k : a->KeptOrders()) named = named || k.file == NameIndex();
    EXPECT_TRUE(named) << "the NAME order is not among the kept orders";
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
}

// The first write through the order, of a record both programs key alike,
// goes among records the other program keyed in its own form: refused, as
// if it were that record's own entry.
TEST_P(RefusedWriteTest, FirstWriteAmongKeysOfAnotherFormIsRefused) {
  for (const RecNo alike : {RecNo{8}, RecNo{151}}) {
    SCOPED_TRACE(alike);
    std::unique_ptr<WorkArea> a = Open();
    ASSERT_NE(a, nullptr);
    ExpectChangeRefused(*a, alike);
  }
}

// A new record's blank keys go first among the other program's: its first
// blank name sorts before every record, next to record 7's key in its form.
TEST_P(RefusedWriteTest, FirstAppendAmongKeysOfAnotherFormAddsNothing) {
  std::unique_ptr<WorkArea> a = Open();
  ASSERT_NE(a, nullptr);
  const std::vector<std::string> before = AllBytes();
  const Status s = a->AppendBlank();
  EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
  EXPECT_NE(s.message().find(NameIndex().string()), std::string::npos) << s.message();
  ASSERT_TRUE(a->Close().ok());
  ExpectAsBefore(before);
}

TEST_P(RefusedWriteTest, RecordTheOtherProgramAddsWhileOpenIsRefusedTheSameWay) {
  if (mode() != ShareMode::kShared) GTEST_SKIP() << "the other program needs a shared table";
  std::unique_ptr<WorkArea> a = Open();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(RunChild([&] { return AppendAsTheOtherProgram() == kRefusedRecords + 1 ? 0 : 1; }), 0);
  ASSERT_EQ(a->RecordCount().value_or(0), static_cast<uint32_t>(kRefusedRecords + 1));
  ExpectChangeRefused(*a, kRefusedRecords + 1);
}

// What another program leaves damaged in the page where a key goes.
enum class PageDamage {
  kLeafHeader,       // CDX: key count past what fits; NTX: more keys than a page holds
  kSiblingOutside,   // CDX: right neighbour past the end; NTX: child pointer past the end
  kSiblingNotALeaf,  // CDX only: right neighbour is the root
};

struct PageDamageCase {
  const char* what;
  PageDamage damage;
  bool append;  // met by the first key of a new record, else by a change
};

constexpr PageDamageCase kPageDamageCases[] = {
    {"leaf header, change", PageDamage::kLeafHeader, false},
    {"leaf header, append", PageDamage::kLeafHeader, true},
    {"sibling outside the file, change", PageDamage::kSiblingOutside, false},
    {"sibling outside the file, append", PageDamage::kSiblingOutside, true},
    {"sibling not a leaf, change", PageDamage::kSiblingNotALeaf, false},
    {"sibling not a leaf, append", PageDamage::kSiblingNotALeaf, true},
};

// The key the damaged page is where: among records 150 and 151, in the
// middle of the tree, away from the records of another form.
const std::string kDamagedPageKey = RefusedPadded(RefusedName(301));

class DamagedPageTest : public RefusedWriteTest {
 protected:
  // The pages from the root to the leaf where `key` goes, in the NAME order.
  // `tag_header`: the NAME tag's header (CDX).
  std::vector<uint32_t> PathTo(TableFile& f, const std::string& key, uint32_t tag_header) {
    std::vector<uint32_t> path;
    std::string b(cdx() ? cdx::kPageSize : ntx::kPageSize, '\0');
    auto read = [&](uint64_t at) { return f.ReadAt(at, b.data(), b.size()).ok(); };
    if (cdx()) {
      if (!read(tag_header)) return {};
      uint32_t page = RefusedLe32(b, 0);
      for (int depth = 0; depth < 8 && read(page); ++depth) {
        path.push_back(page);
        if ((b[0] & cdx::kAttrLeaf) != 0) return path;
        cdx::Node n;
        if (!cdx::DecodeNode(reinterpret_cast<const uint8_t*>(b.data()), kRefusedNameLength, ' ',
                             &n)
                 .ok()) {
          return {};
        }
        size_t i = 0;
        while (i + 1 < n.count() && n.key(i) < key) ++i;
        page = n.children[i];
      }
      return {};
    }
    if (!read(0)) return {};
    uint32_t page = RefusedLe32(b, ntx::kOffRoot);
    for (int depth = 0; depth < 8 && read(page); ++depth) {
      path.push_back(page);
      const int count = RefusedLe16(b, 0);
      int i = 0;
      while (i < count &&
             b.compare(RefusedLe16(b, 2 + 2 * i) + ntx::kItemHeader, kRefusedNameLength, key) < 0) {
        ++i;
      }
      const uint32_t child = RefusedLe32(b, RefusedLe16(b, 2 + 2 * i));
      if (child == 0) return path;
      page = child;
    }
    return {};
  }

  // As the other program, under the index lock: damages the page where the
  // key goes and moves the file's change mark. 0 when done.
  int DamagePage(PageDamage damage, const std::string& key) {
    uint32_t tag_header = 0;
    if (cdx()) {
      Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(NameIndex(), ShareMode::kShared);
      if (!file.ok() || (*file)->Tag("NAME") == nullptr) return 9;
      tag_header = static_cast<const CdxTag*>((*file)->Tag("NAME"))->header_offset();
    }
    Result<TableFile> opened = TableFile::Open(NameIndex(), ShareMode::kShared);
    if (!opened.ok()) return 1;
    TableFile& f = *opened;
    const uint64_t lock = cdx() ? cdx::kIndexLockOffset : kRefusedNtxLock;
    if (!f.LockWrite(lock, 1).ok()) return 2;
    const std::vector<uint32_t> path = PathTo(f, key, tag_header);
    if (path.size() < 2) return 3;
    const uint32_t leaf = path.back();
    const uint64_t end = f.Size().value_or(0);
    std::string page(cdx() ? cdx::kPageSize : ntx::kPageSize, '\0');
    if (cdx()) {
      if (!f.ReadAt(leaf, page.data(), page.size()).ok()) return 4;
      switch (damage) {
        case PageDamage::kLeafHeader:
          page.replace(2, 2, std::string("\x90\x01", 2));  // 400 keys
          break;
        case PageDamage::kSiblingOutside:
          if (RefusedLe32(page, 8) == cdx::kNoPage) return 5;
          page.replace(8, 4, RefusedLe32Bytes(static_cast<uint32_t>(end + 16 * cdx::kPageSize)));
          break;
        case PageDamage::kSiblingNotALeaf:
          if (RefusedLe32(page, 8) == cdx::kNoPage) return 5;
          page.replace(8, 4, RefusedLe32Bytes(path.front()));
          break;
      }
      if (!f.WriteAt(leaf, page).ok()) return 6;
      std::string counter(4, '\0');
      if (!f.ReadAt(cdx::kHeaderCounter, counter.data(), 4).ok()) return 7;
      counter[3] = static_cast<char>(counter[3] + 1);
      if (!f.WriteAt(cdx::kHeaderCounter, counter).ok()) return 8;
    } else {
      if (damage == PageDamage::kLeafHeader) {
        if (!f.ReadAt(leaf, page.data(), page.size()).ok()) return 4;
        page.replace(0, 2, std::string("\xFF\x7F", 2));
        if (!f.WriteAt(leaf, page).ok()) return 6;
      } else {
        // The parent's pointer to the leaf.
        const uint32_t parent = path[path.size() - 2];
        if (!f.ReadAt(parent, page.data(), page.size()).ok()) return 4;
        const int count = RefusedLe16(page, 0);
        for (int i = 0; i <= count; ++i) {
          const uint16_t item = RefusedLe16(page, 2 + 2 * i);
          if (RefusedLe32(page, item) == leaf) {
            page.replace(item, 4,
                         RefusedLe32Bytes(static_cast<uint32_t>(end + 16 * ntx::kPageSize)));
          }
        }
        if (!f.WriteAt(parent, page).ok()) return 6;
      }
      std::string count(2, '\0');
      if (!f.ReadAt(ntx::kOffVersion, count.data(), 2).ok()) return 7;
      count[0] = static_cast<char>(count[0] + 1);
      if (!f.WriteAt(ntx::kOffVersion, count).ok()) return 8;
    }
    (void)f.Unlock(lock, 1);
    return 0;
  }
};

TEST_P(DamagedPageTest, AppendOrChangeMeetingItLeavesEveryFileAsItWas) {
  for (const PageDamageCase& c : kPageDamageCases) {
    if (!cdx() && c.damage == PageDamage::kSiblingNotALeaf) continue;  // NTX pages have none
    SCOPED_TRACE(c.what);
    root_ = dir_ / c.what;
    table_ = root_ / "namen.dbf";
    fs::create_directories(root_);
    // Exclusive, the blank record's keys go in with its first write: the
    // append itself is refused where the blank key goes, in the first leaf.
    const bool blank_refused = mode() == ShareMode::kExclusive && c.append;
    name_second_ = blank_refused;
    // Only the damage refuses: every key is in our form.
    other_forms_ = false;
    Build();
    // Shared, our area has the table open and its pages read when the other
    // program damages the page; exclusive, it opens the table after.
    std::unique_ptr<WorkArea> a;
    if (mode() == ShareMode::kShared) {
      a = Open();
      ASSERT_NE(a, nullptr);
      ASSERT_TRUE(a->SetOrder(1).ok());
      ASSERT_TRUE(a->Seek(Value(kDamagedPageKey)).ok());
    }
    ASSERT_EQ(RunChild([&] {
                return DamagePage(c.damage, blank_refused ? RefusedPadded("") : kDamagedPageKey);
              }),
              0);
    if (!a) a = Open();
    ASSERT_NE(a, nullptr);
    if (blank_refused) {
      const std::vector<std::string> before = AllBytes();
      const Status s = a->AppendBlank();
      EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
      EXPECT_NE(s.message().find(NameIndex().string()), std::string::npos) << s.message();
      EXPECT_EQ(a->RecordCount().value_or(0), static_cast<uint32_t>(kRefusedRecords));
      bool named = false;
      for (const KeptOrder& k : a->KeptOrders()) named = named || k.file == NameIndex();
      EXPECT_TRUE(named) << "the damaged order is not among the kept orders";
      EXPECT_EQ(a->AppendBlank().kind(), Status::Kind::kAccessDenied);
      ASSERT_TRUE(a->Close().ok());
      ExpectAsBefore(before);
      continue;
    }
    if (c.append) {
      const Status appended = a->AppendBlank();
      ASSERT_TRUE(appended.ok()) << appended.ToString();
    } else {
      ASSERT_TRUE(a->Goto(1).ok());
      if (mode() == ShareMode::kShared) {
        ASSERT_TRUE(a->LockRecord().value_or(false));
      }
    }
    const RecNo recno = a->recno();
    const std::string old_name = a->Get("NAME")->AsString();
    // The append's own marks end with the refused change; compared without.
    const std::vector<std::string> before = AllBytes();
    ASSERT_TRUE(a->Put("NAME", Value(kDamagedPageKey)).ok());
    const Status s = Write(*a);
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
    EXPECT_NE(s.message().find(NameIndex().string()), std::string::npos) << s.message();
    ASSERT_TRUE(a->Goto(recno).ok());
    EXPECT_EQ(a->Get("NAME")->AsString(), old_name);
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ASSERT_TRUE(a->Close().ok());
    const std::vector<fs::path> files = Files();
    for (size_t i = 0; i < files.size(); ++i) {
      std::string now = RefusedFileBytes(files[i]);
      std::string was = before[i];
      if (c.append && cdx() && i == 1) {
        // The marks the append took end with the refused change.
        Result<std::unique_ptr<CdxFile>> f = CdxFile::Open(files[i], ShareMode::kReadOnly);
        ASSERT_TRUE(f.ok()) << f.status().ToString();
        for (IndexOrder* tag : (*f)->Tags()) {
          const uint32_t at = static_cast<const CdxTag*>(tag)->header_offset();
          now.replace(at + cdx::kHeaderChangeSlots, 4, 4, '\0');
          was.replace(at + cdx::kHeaderChangeSlots, 4, 4, '\0');
        }
      }
      if (c.append && !cdx() && i > 0) {
        now.replace(ntx::kOffChangeSlots, 4, 4, '\0');
        was.replace(ntx::kOffChangeSlots, 4, 4, '\0');
      }
      EXPECT_TRUE(now == was) << files[i] << " changed";
    }
  }
}

// An order whose leaf holds two neighbouring entries in neither sequence
// the engine follows: the first write, wherever it goes, has the order's
// entries show which sequence it keeps, and is refused with every file as
// it was; the order is kept, named by its sequence.
class OtherSequenceLeafTest : public DamagedPageTest {
 protected:
  // As the other program: swaps two neighbouring entries in the middle of
  // the leaf where `key` goes. 0 when done.
  int SwapInLeaf(const std::string& key) {
    uint32_t tag_header = 0;
    if (cdx()) {
      Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(NameIndex(), ShareMode::kShared);
      if (!file.ok() || (*file)->Tag("NAME") == nullptr) return 9;
      tag_header = static_cast<const CdxTag*>((*file)->Tag("NAME"))->header_offset();
    }
    Result<TableFile> opened = TableFile::Open(NameIndex(), ShareMode::kShared);
    if (!opened.ok()) return 1;
    TableFile& f = *opened;
    const std::vector<uint32_t> path = PathTo(f, key, tag_header);
    if (path.size() < 2) return 3;
    const uint32_t leaf = path.back();
    std::string page(cdx() ? cdx::kPageSize : ntx::kPageSize, '\0');
    if (!f.ReadAt(leaf, page.data(), page.size()).ok()) return 4;
    if (cdx()) {
      cdx::Node n;
      if (!cdx::DecodeNode(reinterpret_cast<const uint8_t*>(page.data()), kRefusedNameLength, ' ',
                           &n)
               .ok() ||
          n.count() < 8) {
        return 5;
      }
      const size_t i = n.count() / 2;
      const std::string a(n.key(i)), b(n.key(i + 1));
      n.keys.replace(i * kRefusedNameLength, kRefusedNameLength, b);
      n.keys.replace((i + 1) * kRefusedNameLength, kRefusedNameLength, a);
      std::swap(n.recnos[i], n.recnos[i + 1]);
      n.key_bytes = -1;
      if (!cdx::NodeFits(n, ' ')) return 6;
      cdx::EncodeNode(n, ' ', reinterpret_cast<uint8_t*>(page.data()));
    } else {
      // The items stay where they are; their places in the page swap.
      const int count = RefusedLe16(page, 0);
      if (count < 8) return 5;
      const size_t at = 2 + 2 * static_cast<size_t>(count / 2);
      const std::string first = page.substr(at, 2);
      page.replace(at, 2, page.substr(at + 2, 2));
      page.replace(at + 2, 2, first);
    }
    return f.WriteAt(leaf, page).ok() ? 0 : 7;
  }

  // Whether order NAME is kept, named by its sequence.
  bool KeptBySequence(WorkArea& a) const {
    for (const KeptOrder& k : a.KeptOrders()) {
      if (k.file == NameIndex() && k.why.find("anderen Sortierfolge") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // Record `recno` takes `name`, written as the mode writes.
  Status Rename(WorkArea& a, RecNo recno, const std::string& name) {
    Status s = a.Goto(recno);
    if (s.ok() && mode() == ShareMode::kShared) {
      Result<bool> locked = a.LockRecord();
      if (!locked.ok() || !*locked) return Status::Locked("record lock");
    }
    if (s.ok()) s = a.Put("NAME", Value(name));
    return s.ok() ? Write(a) : s;
  }
};

TEST_P(OtherSequenceLeafTest, FirstWriteIsRefusedAndTheOrderKept) {
  struct Case {
    const char* what;
    std::string leaf_key;  // where the swapped entries are
    RecNo first, second;   // the records the two writes change
    std::string first_name;
    bool append;  // the second write is an append of a blank record
  };
  const Case cases[] = {
      {"change", kDamagedPageKey, 10, 1, RefusedName(21), false},
      {"append", RefusedPadded(""), 290, 0, RefusedName(581), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root_ = dir_ / c.what;
    table_ = root_ / "namen.dbf";
    fs::create_directories(root_);
    other_forms_ = false;
    Build();
    ASSERT_EQ(RunChild([&] { return SwapInLeaf(c.leaf_key); }), 0);
    std::unique_ptr<WorkArea> a = Open();
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> before = AllBytes();
    // The first write, far from that leaf, walks the order.
    Status s = Rename(*a, c.first, c.first_name);
    EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
    EXPECT_TRUE(KeptBySequence(*a));
    ExpectAsBefore(before);
    if (c.append) {
      s = a->AppendBlank();
    } else {
      s = Rename(*a, c.second, kDamagedPageKey);
    }
    EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
    EXPECT_NE(s.message().find(NameIndex().string()), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("anderen Sortierfolge"), std::string::npos) << s.message();
    EXPECT_TRUE(KeptBySequence(*a)) << "the NAME order is not kept by its sequence";
    EXPECT_EQ(a->RecordCount().value_or(0), static_cast<uint32_t>(kRefusedRecords));
    if (!c.append) {
      ASSERT_TRUE(a->Goto(c.second).ok());
      EXPECT_EQ(a->Get("NAME")->AsString(), RefusedPadded(RefusedName(2 * c.second)));
    }
    if (mode() == ShareMode::kShared) (void)a->Unlock();
    ExpectAsBefore(before);
    ASSERT_TRUE(a->Close().ok());
    ExpectAsBefore(before);
  }
}

std::string RefusedParamName(const ::testing::TestParamInfo<RefusedParam>& info) {
  return std::string(info.param.engine == TableEngine::kDbfNtx ? "Ntx" : "Cdx") +
         (info.param.mode == ShareMode::kShared ? "Shared" : "Exclusive");
}

constexpr RefusedParam kRefusedParams[] = {
    {TableEngine::kDbfNtx, ShareMode::kShared},
    {TableEngine::kDbfNtx, ShareMode::kExclusive},
    {TableEngine::kFoxCdx, ShareMode::kShared},
    {TableEngine::kFoxCdx, ShareMode::kExclusive},
};

INSTANTIATE_TEST_SUITE_P(Engines, RefusedWriteTest, ::testing::ValuesIn(kRefusedParams),
                         RefusedParamName);
INSTANTIATE_TEST_SUITE_P(Engines, DamagedPageTest, ::testing::ValuesIn(kRefusedParams),
                         RefusedParamName);
INSTANTIATE_TEST_SUITE_P(Engines, OtherSequenceLeafTest, ::testing::ValuesIn(kRefusedParams),
                         RefusedParamName);

}  // namespace
}  // namespace plat::table
