// A rebuild (Reindex, Pack, Zap) meets an order another program wrote with
// keys in another form than ours: it keeps the order as it stands, names it
// with the number of records whose key differs, and the table takes no
// write. Damaged or marked orders are rebuilt as before.
// The other program is a child process that upper-cases ASCII letters only:
// "müller" is "MüLLER" there, "MÜLLER" here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/table/collation.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

constexpr int kNameLength = 12;
constexpr uint32_t kDisagreeRecords = 300;

std::string DisagreeFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string UpperAsciiOnly(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

struct Case {
  TableEngine engine;
  ShareMode mode;
};

class RebuildDisagreeTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Names of ASCII letters and the 1252 letters whose upper case is
    // outside ASCII, drawn at random.
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    const std::string letters = "abcxyz\xE4\xF6\xFC\xE9\xE0\xF1";  // äöüéàñ
    for (uint32_t r = 0; r < kDisagreeRecords; ++r) {
      std::string name;
      const int length = 1 + static_cast<int>(random() % kNameLength);
      for (int i = 0; i < length; ++i) name += letters[random() % letters.size()];
      name.resize(kNameLength, ' ');
      names_.push_back(name);
      if (GermanUpper(CodePage::k1252, name) != UpperAsciiOnly(name)) ++differing_;
    }
    ASSERT_GT(differing_, 0u);
    ASSERT_TRUE(
        WorkArea::Create(Table(), {{"NAME", 'C', kNameLength, 0}, {"NR", 'N', 6, 0}}, engine())
            .ok());
    auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, engine(), {}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    for (uint32_t r = 0; r < kDisagreeRecords; ++r) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(names_[r])).ok());
      ASSERT_TRUE((*a)->Put("NR", Value(static_cast<double>(r + 1))).ok());
    }
    for (const char* name : {"NAME", "NR"}) {
      IndexCreateOptions options;
      options.tag = name;
      options.key_expression = std::string(name) == "NAME" ? "UPPER(NAME)" : "NR";
      // Descending: the walk checks each format's own sequence.
      options.descending = std::string(name) == "NAME";
      if (ntx()) options.file = dir_ / (std::string(name) + ".ntx");
      ASSERT_TRUE((*a)->CreateIndex(options).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
  }

  bool ntx() const { return engine() == TableEngine::kDbfNtx; }
  TableEngine engine() const { return GetParam().engine; }
  std::filesystem::path Table() const { return dir_ / "kunden.dbf"; }
  std::filesystem::path NameFile() const { return dir_ / (ntx() ? "NAME.ntx" : "kunden.cdx"); }
  std::vector<std::filesystem::path> Indexes() const {
    if (!ntx()) return {};
    return {dir_ / "NAME.ntx", dir_ / "NR.ntx"};
  }
  Result<std::unique_ptr<WorkArea>> Open(ShareMode mode) const {
    return WorkArea::Open({Table(), "", mode, engine(), Indexes()});
  }

  // The other program rebuilds order NAME with its own keys; with
  // `mark`, our change mark is left on it as by a writer of ours killed
  // half-way.
  void OtherWriter(bool mark = false) const {
    const int code = RunChild([&] {
      std::vector<IndexEntry> entries;
      for (uint32_t r = 0; r < kDisagreeRecords; ++r)
        entries.push_back({UpperAsciiOnly(names_[r]), r + 1});
      std::unique_ptr<IndexOrder> ntx_order;
      std::unique_ptr<CdxFile> cdx;
      IndexOrder* order = nullptr;
      if (ntx()) {
        Result<std::unique_ptr<IndexOrder>> opened = OpenNtx(NameFile(), ShareMode::kExclusive);
        if (!opened.ok()) return 1;
        ntx_order = std::move(*opened);
        order = ntx_order.get();
      } else {
        Result<std::unique_ptr<CdxFile>> opened = CdxFile::Open(NameFile(), ShareMode::kExclusive);
        if (!opened.ok()) return 1;
        cdx = std::move(*opened);
        order = cdx->Tag("NAME");
        if (order == nullptr) return 2;
      }
      if (!order->Rebuild(std::move(entries)).ok()) return 3;
      if (!order->Flush().ok()) return 4;
      if (cdx && !cdx->Sync().ok()) return 5;
      if (mark && !order->MarkStale().ok()) return 6;
      return 0;
    });
    ASSERT_EQ(code, 0);
  }

  // The keys order NAME holds, as its pages give them.
  std::vector<std::string> VisitedKeys() const {
    auto a = Open(ShareMode::kReadOnly);
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    if (!a.ok()) return {};
    std::vector<std::string> keys;
    const Status s = (*a)->OrderAt(1).index->VisitEntries([&](std::string_view key, RecNo) {
      keys.emplace_back(key);
      return true;
    });
    EXPECT_TRUE(s.ok()) << s.ToString();
    return keys;
  }

  // The same sorted, and ours for every record.
  std::vector<std::string> NameKeys() const {
    std::vector<std::string> keys = VisitedKeys();
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  // What a rebuild must leave as it is of order NAME: its file, or its
  // tag's pages.
  std::string NamePages() const {
    return ntx() ? DisagreeFileBytes(NameFile()) : TagPages(NameFile(), "NAME");
  }

  std::vector<std::string> OurKeys() const {
    std::vector<std::string> keys;
    for (const std::string& n : names_) keys.push_back(GermanUpper(CodePage::k1252, n));
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  // Order NAME kept by the last rebuild, named with the count.
  void ExpectKeptWithCount(WorkArea& area) const {
    ASSERT_EQ(area.KeptOrders().size(), 1u);
    const KeptOrder& k = area.KeptOrders().front();
    EXPECT_EQ(k.file, NameFile());
    EXPECT_TRUE(text::EqualIgnoringCase1252(k.name, "NAME")) << k.name;
    EXPECT_EQ(k.differing, differing_);
    EXPECT_NE(k.why.find("gebildeten: " + std::to_string(differing_)), std::string::npos) << k.why;
    ExpectHeldReadOnly(area, NameFile(), "NAME", std::to_string(differing_));
    // Order NR, which agrees, is followed still, in its place.
    EXPECT_EQ(area.KeptOrderAt(2), nullptr);
    EXPECT_EQ(area.KeptOrderAt(1), &k);
  }

  TestTempDir dir_;
  std::vector<std::string> names_;
  uint64_t differing_ = 0;
};

TEST_P(RebuildDisagreeTest, ReindexKeepsTheOrderAsItStandsAndNamesIt) {
  OtherWriter();
  const std::string before = NamePages();
  auto a = Open(GetParam().mode);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  EXPECT_TRUE((*a)->KeptOrders().empty());  // nothing is compared at the open
  ASSERT_TRUE((*a)->Reindex().ok());
  ExpectKeptWithCount(**a);
  // The agreeing order was rebuilt and finds every record.
  Result<uint64_t> nr = (*a)->OrderAt(2).index->Count();
  ASSERT_TRUE(nr.ok());
  EXPECT_EQ(*nr, kDisagreeRecords);
  ASSERT_TRUE((*a)->Close().ok());
  EXPECT_TRUE(NamePages() == before) << "the pages of order NAME changed";
}

// The open repairs a marked order and leaves the other one's pages alone.
TEST_P(RebuildDisagreeTest, RepairAtOpenLeavesTheOrderAsItStands) {
  OtherWriter();
  const std::string before = NamePages();
  {
    auto a = Open(ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->OrderAt(2).index->MarkStale().ok());
    (void)(*a)->Close();  // the marked NTX refuses its flush
  }
  auto a = Open(GetParam().mode);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  EXPECT_TRUE((*a)->OrderAt(2).index->interruption().ok());
  ASSERT_TRUE((*a)->Close().ok());
  EXPECT_TRUE(NamePages() == before) << "the pages of order NAME changed";
}

TEST_P(RebuildDisagreeTest, PackAndZapAreRefusedWithNothingWritten) {
  if (GetParam().mode != ShareMode::kExclusive) GTEST_SKIP() << "pack and zap need EXCLUSIVE";
  OtherWriter();
  {
    auto a = Open(ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->Goto(3).ok());
    ASSERT_TRUE((*a)->Delete().ok());
    ASSERT_TRUE((*a)->Close().ok());
  }
  const std::string table = DisagreeFileBytes(Table());
  std::vector<std::string> indexes;
  for (const auto& f : {NameFile(), dir_ / "NR.ntx"}) indexes.push_back(DisagreeFileBytes(f));
  for (const char* what : {"pack", "zap"}) {
    SCOPED_TRACE(what);
    auto a = Open(ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    const Status s = std::string(what) == "pack" ? (*a)->Pack() : (*a)->Zap();
    EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
    EXPECT_NE(s.message().find(NameFile().string()), std::string::npos) << s.message();
    ExpectKeptWithCount(**a);
    ASSERT_TRUE((*a)->Close().ok());
    EXPECT_EQ(DisagreeFileBytes(Table()), table);
    size_t i = 0;
    for (const auto& f : {NameFile(), dir_ / "NR.ntx"})
      EXPECT_EQ(DisagreeFileBytes(f), indexes[i++]);
  }
}

TEST_P(RebuildDisagreeTest, AgreeingOrdersAreRebuiltAsBefore) {
  auto a = Open(GetParam().mode);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE((*a)->Reindex().ok());
  EXPECT_TRUE((*a)->KeptOrders().empty());
  EXPECT_TRUE((*a)->WriteRefusal().ok());
  if (GetParam().mode == ShareMode::kExclusive) {
    ASSERT_TRUE((*a)->Goto(5).ok());
    ASSERT_TRUE((*a)->Delete().ok());
    ASSERT_TRUE((*a)->Pack().ok());
    Result<uint32_t> count = (*a)->RecordCount();
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, kDisagreeRecords - 1);
    EXPECT_TRUE((*a)->KeptOrders().empty());
  }
  ASSERT_TRUE((*a)->Close().ok());
}

// Our change mark says the order may lack a change: the open that may
// rebuild it does, in our form, as before; and so does Reindex.
TEST_P(RebuildDisagreeTest, MarkedOrderIsRebuiltAsBefore) {
  OtherWriter(/*mark=*/true);
  {
    auto a = Open(GetParam().mode);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_TRUE((*a)->KeptOrders().empty());
    ASSERT_TRUE((*a)->Close().ok());
  }
  EXPECT_EQ(NameKeys(), OurKeys());
}

// Every file of the table, byte for byte.
std::vector<std::string> DisagreeAllBytes(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(DisagreeFileBytes(f));
  return out;
}

// The other program's order NAME holds our keys, every record's, but two
// entries stand the other way round: a sequence we do not make. A rebuild,
// a pack and a change keep it as it stands and name it; nothing is written.
TEST_P(RebuildDisagreeTest, OrderInAnotherSequenceIsKeptAsItStands) {
  if (!ntx()) GTEST_SKIP() << "CDX keys are compressed: no entries to swap in place (SORTIERT)";
  // Two of the greatest keys, first in the descending order, swapped with
  // their record numbers (the 4 bytes before each key).
  std::string bytes = DisagreeFileBytes(NameFile());
  const std::vector<std::string> held = VisitedKeys();
  ASSERT_GE(held.size(), 2u);
  // Keys met once in the file's bytes only: a drawn key may be held twice.
  auto once = [&](const std::string& k) {
    const size_t at = bytes.find(k);
    return at != std::string::npos && at == bytes.rfind(k);
  };
  size_t i = 0;
  while (i < held.size() && !once(held[i])) ++i;
  size_t j = i + 1;
  while (j < held.size() && (held[j] == held[i] || !once(held[j]))) ++j;
  ASSERT_LT(j, held.size());
  const size_t a = bytes.find(held[i]), b = bytes.find(held[j]);
  const size_t item = held[0].size() + 4;
  const std::string first = bytes.substr(a - 4, item), second = bytes.substr(b - 4, item);
  bytes.replace(a - 4, item, second);
  bytes.replace(b - 4, item, first);
  {
    std::ofstream out(NameFile(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::vector<std::filesystem::path> files = {Table(), dir_ / "NAME.ntx", dir_ / "NR.ntx"};
  const std::vector<std::string> before = DisagreeAllBytes(files);
  const auto expect_kept = [&](WorkArea& area) {
    ASSERT_EQ(area.KeptOrders().size(), 1u);
    EXPECT_EQ(area.KeptOrders().front().file, NameFile());
    ExpectHeldReadOnly(area, NameFile(), "NAME", "Sätze in einer anderen Sortierfolge");
  };
  {
    auto area = Open(GetParam().mode);
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    ASSERT_TRUE((*area)->Reindex().ok());
    expect_kept(**area);
    ASSERT_TRUE((*area)->Close().ok());
  }
  // The NR order was rebuilt as before; NAME and the table stand as they were.
  EXPECT_TRUE(DisagreeFileBytes(Table()) == before[0]);
  EXPECT_TRUE(DisagreeFileBytes(NameFile()) == before[1]) << "order NAME was rebuilt";
  if (GetParam().mode == ShareMode::kExclusive) {
    const std::vector<std::string> now = DisagreeAllBytes(files);
    auto area = Open(ShareMode::kExclusive);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(3).ok());
    const Status packed = (*area)->Pack();
    EXPECT_EQ(packed.kind(), Status::Kind::kAccessDenied) << packed.ToString();
    expect_kept(**area);
    ASSERT_TRUE((*area)->Close().ok());
    EXPECT_TRUE(DisagreeAllBytes(files) == now) << "the pack wrote";
  }
  // A change whose key goes first, beside the two, is refused whole.
  {
    const std::vector<std::string> now = DisagreeAllBytes(files);
    auto area = Open(GetParam().mode);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(5).ok());
    if (GetParam().mode == ShareMode::kShared) {
      ASSERT_TRUE((*area)->LockRecord().value_or(false));
    }
    ASSERT_TRUE((*area)->Put("NAME", Value(std::string(kNameLength, '\xFC'))).ok());
    const Status s = GetParam().mode == ShareMode::kShared ? (*area)->Unlock() : (*area)->Commit();
    EXPECT_EQ(s.kind(), Status::Kind::kAccessDenied) << s.ToString();
    EXPECT_NE(s.message().find("Sortierfolge"), std::string::npos) << s.message();
    expect_kept(**area);
    (void)(*area)->Close();
    EXPECT_TRUE(DisagreeAllBytes(files) == now) << "the change wrote";
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RebuildDisagreeTest,
                         ::testing::Values(Case{TableEngine::kDbfNtx, ShareMode::kExclusive},
                                           Case{TableEngine::kDbfNtx, ShareMode::kShared},
                                           Case{TableEngine::kFoxCdx, ShareMode::kExclusive},
                                           Case{TableEngine::kFoxCdx, ShareMode::kShared}),
                         [](const auto& info) {
                           return std::string(info.param.engine == TableEngine::kDbfNtx ? "Ntx"
                                                                                        : "Cdx") +
                                  (info.param.mode == ShareMode::kExclusive ? "Exclusive"
                                                                            : "Shared");
                         });

}  // namespace
}  // namespace plat::table
