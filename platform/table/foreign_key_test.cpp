// A record another program wrote and keyed: a memo far longer than any text
// an expression makes of its own, under a key that joins it with a field; or
// a key this evaluator cannot make at all, which the other program made.
// Changing such a record keeps the order true: the record stands in it
// exactly once, under its new key, or the change is refused with nothing
// written. Never is the old entry taken to be absent.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "platform/base/thread_settings.h"
#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

constexpr size_t kForeignLongMemo = 70000;
constexpr RecNo kForeign = 4;  // the record the other program writes

std::string ForeignKeyFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

class ForeignKeyTest : public ::testing::TestWithParam<std::tuple<TableEngine, ShareMode>> {
 protected:
  void SetUp() override { CurrentSettings() = ThreadSettings(); }

  TableEngine engine() const { return std::get<0>(GetParam()); }
  ShareMode mode() const { return std::get<1>(GetParam()); }
  bool shared() const { return mode() == ShareMode::kShared; }
  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  std::filesystem::path Index() const {
    return engine() == TableEngine::kDbfNtx ? dir_ / "konto.ntx" : dir_ / "konten.cdx";
  }
  OpenOptions Options(ShareMode mode, bool with_index = true) const {
    OpenOptions o{Table(), "", mode, engine(), {}};
    if (engine() == TableEngine::kDbfNtx && with_index) o.indexes = {Index()};
    o.open_structural = with_index;
    return o;
  }

  // Three records of our own, under `key`.
  void Make(const char* key) {
    ASSERT_TRUE(
        WorkArea::Create(
            Table(), {{"KONTO", 'C', 7, 0}, {"NAME", 'C', 20, 0}, {"NOTIZ", 'M', 10, 0}}, engine())
            .ok());
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kExclusive, false));
    ASSERT_TRUE(a.ok()) << a.status().message();
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("KONTO", Value("000000" + std::to_string(i))).ok());
      ASSERT_TRUE((*a)->Put("NAME", Value("name " + std::to_string(i))).ok());
      ASSERT_TRUE((*a)->Put("NOTIZ", Value("notiz " + std::to_string(i))).ok());
    }
    IndexCreateOptions index;
    if (engine() == TableEngine::kDbfNtx) index.file = Index();
    index.tag = "KONTO";
    index.key_expression = key;
    Result<int> made = (*a)->CreateIndex(index);
    ASSERT_TRUE(made.ok()) << made.status().message();
    ASSERT_TRUE((*a)->Close().ok());
  }

  // Another program, in a process of its own, appends record 4 and puts it
  // into the order under `key`, as its own evaluator made it.
  void ForeignAppend(const std::string& konto, const std::string& name, const std::string& notiz,
                     const std::string& key) {
    ASSERT_EQ(RunChild([&] {
                // That program's own writer knows no index: the CDX is out of
                // its way while it writes (a table left without its CDX takes
                // no write here).
                const std::filesystem::path aside = Index().string() + ".weg";
                if (engine() == TableEngine::kFoxCdx) std::filesystem::rename(Index(), aside);
                {
                  Result<std::unique_ptr<WorkArea>> a =
                      WorkArea::Open(Options(ShareMode::kShared, false));
                  if (!a.ok() || !(*a)->AppendBlank().ok()) return 1;
                  if ((*a)->recno() != kForeign) return 2;
                  if (!(*a)->Put("KONTO", Value(konto)).ok()) return 3;
                  if (!(*a)->Put("NAME", Value(name)).ok()) return 4;
                  if (!(*a)->Put("NOTIZ", Value::MakeMemo(notiz)).ok()) return 5;
                  if (!(*a)->Close().ok()) return 6;
                }
                if (engine() == TableEngine::kFoxCdx) std::filesystem::rename(aside, Index());
                if (engine() == TableEngine::kDbfNtx) {
                  Result<std::unique_ptr<IndexOrder>> ntx = OpenNtx(Index(), ShareMode::kShared);
                  if (!ntx.ok() || !(*ntx)->Insert(key, kForeign).ok()) return 7;
                  return 0;
                }
                Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(Index(), ShareMode::kShared);
                if (!cdx.ok() || (*cdx)->Tag("KONTO") == nullptr) return 8;
                if (!(*cdx)->Tag("KONTO")->Insert(key, kForeign).ok()) return 9;
                return (*cdx)->Flush().ok() ? 0 : 10;
              }),
              0);
  }

  // How many entries of record `recno` the order holds.
  static int EntriesOf(WorkArea& a, RecNo recno) {
    int n = 0;
    IndexOrder& index = *a.OrderAt(1).index;
    for (Result<RecNo> r = index.First(); r.ok() && *r != 0; r = index.Next()) n += *r == recno;
    return n;
  }

  // A change of record 4's fields, written.
  Status Change(WorkArea& a, const std::vector<std::pair<const char*, Value>>& values) {
    Status s = a.Goto(kForeign);
    if (s.ok() && shared() && !a.LockRecord().value_or(false)) s = Status::Locked("record 4");
    for (const auto& [field, value] : values) {
      if (s.ok()) s = a.Put(field, value);
    }
    if (s.ok()) s = a.Commit();
    if (shared()) (void)a.Unlock();
    return s;
  }

  // A seek for `key` lands on record 4, and the order holds it once.
  static void ExpectFoundOnce(WorkArea& a, const std::string& key) {
    SCOPED_TRACE("key " + key.substr(0, 12));
    ASSERT_TRUE(a.SetOrder(1).ok());
    Result<bool> found = a.Seek(Value(key));
    ASSERT_TRUE(found.ok()) << found.status().message();
    EXPECT_TRUE(*found);
    EXPECT_EQ(a.recno(), kForeign);
    EXPECT_EQ(EntriesOf(a, kForeign), 1);
  }

  // Another workstation finds every record once under the key it makes,
  // nothing else in the order, and (CDX) a tree that holds together.
  void ExpectSound(const std::function<std::string(RecNo)>& key_of) {
    EXPECT_EQ(
        RunChild([&] {
          {
            Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kReadOnly));
            if (!a.ok()) return 1;
            IndexOrder& index = *(*a)->OrderAt(1).index;
            const uint32_t count = (*a)->RecordCount().value_or(0);
            if (count != kForeign) return 2;
            std::set<RecNo> walked;
            for (Result<RecNo> r = index.First(); r.ok() && *r != 0; r = index.Next()) {
              if (!walked.insert(*r).second) return 3;  // twice
            }
            if (walked.size() != count) return 4;
            for (RecNo recno = 1; recno <= count; ++recno) {
              if (!index.Locate(key_of(recno), recno).value_or(false)) return 5;
            }
          }
          if (engine() == TableEngine::kFoxCdx) {
            Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(Index(), ShareMode::kReadOnly);
            if (!cdx.ok() || !(*cdx)->Verify().ok()) return 6;
          }
          return 0;
        }),
        0);
  }

  TestTempDir dir_;
};

// A key over a memo the other program wrote with 70 000 bytes: long to
// long, long to short, short to long; each time the record stands in the
// order once, under the key of what it now holds.
TEST_P(ForeignKeyTest, KeyOverALongMemoFollowsEveryChange) {
  Make("LEFT(NOTIZ+NAME,10)");
  ForeignAppend("0000004", "fremd", std::string(kForeignLongMemo, 'n'), std::string(10, 'n'));
  std::string notiz[kForeign + 1] = {"", "notiz 1", "notiz 2", "notiz 3", ""};
  const auto key_of = [&](RecNo r) {
    return (notiz[r] + (r == kForeign ? Pad("fremd", 20) : Pad("name " + std::to_string(r), 20)))
        .substr(0, 10);
  };
  struct Step {
    const char* what;
    std::string memo;
  };
  const Step steps[] = {
      {"long to long", std::string(kForeignLongMemo + 5, 'm')},
      {"long to short", "kurz"},
      {"short to long", std::string(kForeignLongMemo, 'x')},
  };
  {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& a = **opened;
    notiz[kForeign] = std::string(kForeignLongMemo, 'n');
    ExpectFoundOnce(a, key_of(kForeign));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const std::string old_key = key_of(kForeign);
      Status s = Change(a, {{"NOTIZ", Value::MakeMemo(step.memo)}});
      ASSERT_TRUE(s.ok()) << s.message();
      notiz[kForeign] = step.memo;
      ExpectFoundOnce(a, key_of(kForeign));
      Result<bool> old = a.Seek(Value(old_key));
      ASSERT_TRUE(old.ok());
      EXPECT_FALSE(*old) << "the old key stayed";
      // Another workstation sees it so at once (an exclusive table after
      // its close).
      if (shared()) ExpectSound(key_of);
    }
    ASSERT_TRUE(a.Close().ok());
  }
  ExpectSound(key_of);
}

// A key this evaluator cannot make (the PADR() width comes from KONTO and
// goes past any text it makes), which the other program made. Changing the
// record to what can be keyed finds the old entry by the record's number
// and replaces it; a change that still cannot be keyed is refused whole,
// and the other program's entry stays as it was.
// Legitimate values at the bounds: a memo of 16 MiB under a key that joins
// it with a field, and a key of the engine's full width made of it.
TEST_P(ForeignKeyTest, KeysAtTheirBoundsAreMade) {
  // The widest key either engine builds here.
  const size_t width = cdx::kMaxKeyLength;
  for (const std::string& key : {std::string("LEFT(NOTIZ+NAME,10)"),
                                "PADR(NOTIZ+NAME," + std::to_string(width) + ")"}) {
    SCOPED_TRACE(key);
    for (const auto& file : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove(file.path());
    }
    Make(key.c_str());
    const size_t length = key.find("10)") != std::string::npos ? 10 : width;
    std::string notiz[kForeign + 1] = {"", "notiz 1", "notiz 2", "notiz 3", ""};
    const auto key_of = [&](RecNo r) {
      return (notiz[r] + Pad(r == kForeign ? "fremd" : "name " + std::to_string(r), 20) +
              std::string(width, ' '))
          .substr(0, length);
    };
    notiz[kForeign] = std::string(16 << 20, 'n');
    ForeignAppend("0000004", "fremd", notiz[kForeign], key_of(kForeign));
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& a = **opened;
    ExpectFoundOnce(a, key_of(kForeign));
    std::string memo(16 << 20, 'm');
    memo[3] = 'x';
    Status s = Change(a, {{"NOTIZ", Value::MakeMemo(memo)}});
    ASSERT_TRUE(s.ok()) << s.message();
    notiz[kForeign] = memo;
    ExpectFoundOnce(a, key_of(kForeign));
    ASSERT_TRUE(a.Close().ok());
    ExpectSound(key_of);
  }
}

TEST_P(ForeignKeyTest, EntryOfAKeyWeCannotMakeIsFoundByItsRecord) {
  Make("LEFT(PADR(NAME, 10 + VAL(KONTO)), 10)");
  ForeignAppend("0070000", "fremd", "", Pad("fremd", 10));
  std::string name[kForeign + 1] = {"", "name 1", "name 2", "name 3", "fremd"};
  const auto key_of = [&](RecNo r) { return Pad(name[r], 10); };
  {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& a = **opened;
    ExpectFoundOnce(a, key_of(kForeign));
    // Deleted and recalled: the key reads nothing that changed, the entry
    // stays as the other program made it.
    for (const bool deleted : {true, false}) {
      ASSERT_TRUE(a.Goto(kForeign).ok());
      if (shared()) {
        ASSERT_TRUE(a.LockRecord().value_or(false));
      }
      Status s = deleted ? a.Delete() : a.Recall();
      if (s.ok()) s = a.Commit();
      ASSERT_TRUE(s.ok()) << s.message();
      if (shared()) {
        ASSERT_TRUE(a.Unlock().ok());
      }
      EXPECT_EQ(a.deleted(), deleted);
      EXPECT_EQ(EntriesOf(a, kForeign), 1);
      EXPECT_TRUE(a.OrderAt(1).index->Locate(key_of(kForeign), kForeign).value_or(false));
    }
    ExpectFoundOnce(a, key_of(kForeign));
    // Still no key of ours: refused, the file untouched, the entry kept.
    const std::string before = ForeignKeyFileBytes(Table());
    Status s = Change(a, {{"NAME", Value(std::string("anders"))}});
    EXPECT_EQ(s.kind(), Status::Kind::kInvalidArgument) << s.message();
    EXPECT_NE(s.message().find("record 4"), std::string::npos) << s.message();
    EXPECT_EQ(ForeignKeyFileBytes(Table()), before) << "the DBF was written";
    ASSERT_TRUE(a.Goto(kForeign).ok());
    EXPECT_EQ(a.Get("NAME")->AsString(), Pad("fremd", 20));
    ExpectFoundOnce(a, key_of(kForeign));
    // A key of ours: it takes the other program's entry's place.
    s = Change(a,
               {{"KONTO", Value(std::string("0000004"))}, {"NAME", Value(std::string("eigen"))}});
    ASSERT_TRUE(s.ok()) << s.message();
    name[kForeign] = "eigen";
    ExpectFoundOnce(a, key_of(kForeign));
    Result<bool> old = a.Seek(Value(Pad("fremd", 10)));
    ASSERT_TRUE(old.ok());
    EXPECT_FALSE(*old) << "the other program's entry stayed";
    ASSERT_TRUE(a.Close().ok());
  }
  ExpectSound(key_of);
}

// EntryOf walks every page of a tree several levels deep, inner pages
// (which hold entries in NTX) and leaves alike, and leaves the position
// where it was: the walk a change makes must not move a scan.
TEST(EntryOfTest, FindsEveryRecordsEntryAndKeepsThePosition) {
  std::mt19937_64 rng(std::random_device{}());
  const uint64_t seed = rng();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  rng.seed(seed);
  constexpr RecNo kRecords = 6000;
  std::vector<IndexEntry> entries;
  std::vector<std::string> key_of(kRecords + 1);
  for (RecNo r = 1; r <= kRecords; ++r) {
    if (r % 7 == 0) continue;  // not in the order
    std::string key(12, ' ');
    for (size_t i = 0; i < 8; ++i) key[i] = static_cast<char>('A' + rng() % 4);  // many alike
    key_of[r] = key;
    entries.push_back({key, r});
  }
  TestTempDir dir;
  for (const bool ntx : {true, false}) {
    SCOPED_TRACE(std::string(ntx ? "NTX" : "CDX") + ", seed " + std::to_string(seed));
    std::unique_ptr<CdxFile> cdx;
    std::unique_ptr<IndexOrder> own;
    IndexOrder* order = nullptr;
    if (ntx) {
      Result<std::unique_ptr<IndexOrder>> made =
          CreateNtx(dir / "k.ntx", {.key_expression = "K", .key_length = 12}, entries);
      ASSERT_TRUE(made.ok()) << made.status().message();
      own = std::move(*made);
      order = own.get();
    } else {
      Result<std::unique_ptr<CdxFile>> made = CdxFile::Create(dir / "k.cdx");
      ASSERT_TRUE(made.ok()) << made.status().message();
      cdx = std::move(*made);
      Result<IndexOrder*> tag =
          cdx->AddTag({.name = "K", .key_expression = "K", .key_length = 12}, entries);
      ASSERT_TRUE(tag.ok()) << tag.status().message();
      order = *tag;
    }
    Result<SeekResult> at = order->Seek("B", false);
    ASSERT_TRUE(at.ok() && at->found);
    for (int probe = 0; probe < 200; ++probe) {
      const RecNo r = probe < 2 ? (probe == 0 ? 1 : kRecords) : 1 + rng() % (kRecords + 10);
      Result<std::optional<std::string>> found = order->EntryOf(r);
      ASSERT_TRUE(found.ok()) << found.status().message();
      if (r <= kRecords && !key_of[r].empty()) {
        ASSERT_TRUE(found->has_value()) << "record " << r;
        EXPECT_EQ(**found, key_of[r]) << "record " << r;
      } else {
        EXPECT_FALSE(found->has_value()) << "record " << r;
      }
    }
    // The scan goes on from where the seek left it.
    RecNo previous = at->recno;
    Result<RecNo> next = order->Next();
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(key_of[*next] > key_of[previous] ||
                (key_of[*next] == key_of[previous] && *next > previous));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ForeignKeyTest,
    ::testing::Combine(::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                       ::testing::Values(ShareMode::kShared, ShareMode::kExclusive)),
    [](const ::testing::TestParamInfo<ForeignKeyTest::ParamType>& info) {
      return std::string(std::get<0>(info.param) == TableEngine::kDbfNtx ? "Ntx" : "Cdx") +
             (std::get<1>(info.param) == ShareMode::kShared ? "Shared" : "Exclusive");
    });

}  // namespace
}  // namespace plat::table
