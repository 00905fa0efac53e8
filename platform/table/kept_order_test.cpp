// Orders another program keeps over functions or key forms of its own. Those
// this program can evaluate (STRTRAN, REPLICATE, PADL, STUFF) are read,
// maintained and rebuilt exactly as the other engine made them; one it
// cannot follow is kept as it stands and named, the table opens for reading
// only, readers go on in the orders it can follow, and a rebuild of those
// leaves the kept one's pages as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/table/cdx_index.h"
#include "platform/table/dbf_file.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_dump.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_data.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

std::string KeptBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "seq" lines of a dump: the record sequence of every order.
std::string Sequences(const std::string& dump) {
  std::string out;
  size_t at = 0;
  while (at < dump.size()) {
    const size_t end = std::min(dump.find('\n', at), dump.size());
    if (dump.compare(at, 4, "seq ") == 0) out += dump.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

struct Fixture {
  const char* dbf;
  std::vector<const char*> files;  // memo and index files beside it
  std::vector<const char*> ntx;    // the NTX files among them, in order
  const char* expected;
  TableEngine engine;
};

const Fixture kFixturesForeign[] = {
    {"FREMD.dbf", {"FREMD.fpt", "FREMD.cdx"}, {}, "FREMD.expected.txt", TableEngine::kFoxCdx},
    {"FREMDN.dbf",
     {"FREMDN1.ntx", "FREMDN2.ntx"},
     {"FREMDN1.ntx", "FREMDN2.ntx"},
     "FREMDN.expected.txt",
     TableEngine::kDbfNtx},
};

// Copies of the fixture's files in `dir`, writable; answers the NTX paths.
std::vector<fs::path> CopyFixture(const Fixture& f, const fs::path& dir) {
  std::vector<const char*> names = f.files;
  names.push_back(f.dbf);
  for (const char* name : names) {
    fs::copy_file(kTestData / name, dir / name);
    fs::permissions(dir / name, fs::perms::owner_write, fs::perm_options::add);
  }
  std::vector<fs::path> ntx;
  for (const char* name : f.ntx) ntx.push_back(dir / name);
  return ntx;
}

Result<std::unique_ptr<WorkArea>> OpenFixture(const Fixture& f, const fs::path& dir,
                                              ShareMode mode) {
  std::vector<fs::path> ntx;
  for (const char* name : f.ntx) ntx.push_back(dir / name);
  return WorkArea::Open({dir / f.dbf, "", mode, f.engine, ntx});
}

TEST(ForeignFunctionsTest, OrdersReadAndRebuiltAsTheOtherEngineSawThem) {
  ASSERT_TRUE(RequireTestData({"FREMD.dbf", "FREMD.fpt", "FREMD.cdx", "FREMD.expected.txt",
                               "FREMDN.dbf", "FREMDN1.ntx", "FREMDN2.ntx",
                               "FREMDN.expected.txt"}));
  for (const Fixture& f : kFixturesForeign) {
    SCOPED_TRACE(f.dbf);
    TestTempDir dir;
    const std::vector<fs::path> ntx = CopyFixture(f, dir.path());
    const std::string expected = ReadTestData(f.expected);
    Result<std::string> dump = DumpTable(dir / f.dbf, ntx);
    ASSERT_TRUE(dump.ok()) << dump.status().ToString();
    EXPECT_TRUE(*dump == expected) << *dump;
    {
      Result<std::unique_ptr<WorkArea>> a = OpenFixture(f, dir.path(), ShareMode::kExclusive);
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      EXPECT_TRUE((*a)->KeptOrders().empty());
      EXPECT_TRUE((*a)->WriteRefusal().ok());
      ASSERT_TRUE((*a)->Reindex().ok());
      EXPECT_TRUE((*a)->LeftOut().empty());
      ASSERT_TRUE((*a)->Close().ok());
    }
    dump = DumpTable(dir / f.dbf, ntx);
    ASSERT_TRUE(dump.ok()) << dump.status().ToString();
    EXPECT_TRUE(*dump == expected) << *dump;
  }
}

// Appends and changes through the other engine's orders keep them as a
// rebuild from the records makes them.
TEST(ForeignFunctionsTest, WritesKeepTheForeignOrdersInStep) {
  ASSERT_TRUE(RequireTestData({"FREMD.dbf", "FREMD.fpt", "FREMD.cdx", "FREMDN.dbf",
                               "FREMDN1.ntx", "FREMDN2.ntx"}));
  for (const Fixture& f : kFixturesForeign) {
    SCOPED_TRACE(f.dbf);
    TestTempDir dir;
    const std::vector<fs::path> ntx = CopyFixture(f, dir.path());
    {
      Result<std::unique_ptr<WorkArea>> a = OpenFixture(f, dir.path(), ShareMode::kShared);
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      const char* names[] = {"  Zora  Alt", "Anna Berg 0", "A B C D", "Bernd  Kurz 10"};
      for (const char* name : names) {
        ASSERT_TRUE((*a)->AppendBlank().ok());
        ASSERT_TRUE((*a)->Put("NR", Value(std::string(" 7") + name[3])).ok());
        ASSERT_TRUE((*a)->Put("NAME", Value(name)).ok());
      }
      for (RecNo recno : {5u, 17u, 64u}) {
        ASSERT_TRUE((*a)->Goto(recno).ok());
        ASSERT_TRUE((*a)->LockRecord().value_or(false));
        ASSERT_TRUE((*a)->Put("NAME", Value("Ottilie  Sand " + std::to_string(recno))).ok());
        ASSERT_TRUE((*a)->Put("NR", Value(std::to_string(recno))).ok());
      }
      ASSERT_TRUE((*a)->Close().ok());
    }
    Result<std::string> kept = DumpTable(dir / f.dbf, ntx);
    ASSERT_TRUE(kept.ok()) << kept.status().ToString();
    {
      Result<std::unique_ptr<WorkArea>> a = OpenFixture(f, dir.path(), ShareMode::kExclusive);
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      ASSERT_TRUE((*a)->Reindex().ok());
    }
    Result<std::string> rebuilt = DumpTable(dir / f.dbf, ntx);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.status().ToString();
    EXPECT_EQ(Sequences(*kept), Sequences(*rebuilt));
    EXPECT_NE(kept->find("Zora"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// An order this program cannot follow, written by another program beside a
// sound one.

struct KeptCase {
  const char* name;
  TableEngine engine;
  const char* key;  // of the order that cannot be followed
  char key_type;
  int key_length;
  const char* why;
};

const KeptCase kKept[] = {
    {"CdxUnknownFunction", TableEngine::kFoxCdx, "SOUNDEX(NAME)", 'C', 4,
     "unbekannte Funktion SOUNDEX()"},
    {"CdxNumberOfNineBytes", TableEngine::kFoxCdx, "BETRAG*2", 'N', 9,
     "Schlüssellänge 9 statt 8 für Zahlen"},
    {"NtxUnknownFunction", TableEngine::kDbfNtx, "SOUNDEX(NAME)", 'C', 4,
     "unbekannte Funktion SOUNDEX()"},
};

const char* const kNames[] = {"Dora von Ost", "Anna Berg", "Emil Zorn", "Carla Maier",
                              "Bernd  Kurz",  "Frieda Alt", "Dieter Hain", "Anton Zeh"};
constexpr int kKeptRecords = 24;

class KeptOrderTest : public ::testing::TestWithParam<KeptCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(Table(),
                                 {{"NR", 'C', 6, 0}, {"NAME", 'C', 30, 0}, {"BETRAG", 'N', 10, 2}},
                                 engine())
                    .ok());
    auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, engine(), {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kKeptRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NR", Value(std::to_string(100000 + i))).ok());
      ASSERT_TRUE(
          (*a)->Put("NAME", Value(std::string(kNames[i % 8]) + " " + std::to_string(i))).ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(1.5 * i)).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
    // Another program makes its orders: the sound one, and the one this
    // program cannot follow, each holding every record.
    ASSERT_EQ(RunChild([&] { return WriteOrders() ? 0 : 1; }), 0);
  }

  TableEngine engine() const { return GetParam().engine; }
  bool cdx() const { return engine() == TableEngine::kFoxCdx; }
  fs::path Table() const { return dir_ / "kunden.dbf"; }
  fs::path Cdx() const { return dir_ / "kunden.cdx"; }
  fs::path SoundNtx() const { return dir_ / "kunden1.ntx"; }
  fs::path OtherNtx() const { return dir_ / "kunden2.ntx"; }
  fs::path KeptFile() const { return cdx() ? Cdx() : OtherNtx(); }
  std::string KeptName() const { return cdx() ? "KLANG" : "kunden2"; }
  std::vector<fs::path> Indexes() const {
    return cdx() ? std::vector<fs::path>{} : std::vector<fs::path>{SoundNtx(), OtherNtx()};
  }
  Result<std::unique_ptr<WorkArea>> Open(ShareMode mode) {
    return WorkArea::Open({Table(), "", mode, engine(), Indexes()});
  }

  // The other program's key of a record for the order this one cannot
  // follow: the first letter and blanks, or a number in 9 bytes.
  std::string OtherKey(std::string_view name, double betrag) const {
    if (GetParam().key_type == 'N') return CdxNumericKey(betrag * 2) + std::string(1, '\0');
    return std::string(1, name[0]) + "000";
  }

  // As the other program: keys made from the records, written in its files.
  bool WriteOrders() {
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(Table(), ShareMode::kReadOnly);
    if (!dbf.ok()) return false;
    std::vector<IndexEntry> names, others;
    std::string record;
    for (RecNo r = 1; r <= (*dbf)->record_count(); ++r) {
      if (!(*dbf)->ReadRecord(r, record).ok()) return false;
      const std::string name = record.substr(7, 30);
      names.push_back({name, r});
      others.push_back({OtherKey(name, std::stod(record.substr(37, 10))), r});
    }
    if (!cdx()) {
      NtxCreateOptions sound{.key_expression = "NAME", .key_length = 30};
      NtxCreateOptions other{.key_expression = GetParam().key,
                             .key_length = GetParam().key_length};
      return CreateNtx(SoundNtx(), sound, names).ok() && CreateNtx(OtherNtx(), other, others).ok();
    }
    Result<std::unique_ptr<CdxFile>> file = CdxFile::Create(Cdx());
    if (!file.ok()) return false;
    CdxTagOptions other{"KLANG", GetParam().key, "", GetParam().key_length};
    other.key_type = GetParam().key_type;
    return (*file)->AddTag({"FREMD", "NAME", "", 30}, names).ok() &&
           (*file)->AddTag(other, others).ok() && (*file)->Sync().ok();
  }

  // As the other program, while this one has the table open: a new record,
  // with its keys in both orders.
  bool AppendAsTheOtherProgram(const std::string& name) {
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(Table(), ShareMode::kShared);
    if (!dbf.ok()) return false;
    std::string padded = name;
    padded.resize(30, ' ');
    const std::string record = " 999999" + padded + "     99.00";
    if (record.size() != (*dbf)->header().record_length) return false;
    Result<RecNo> recno = (*dbf)->Append(record);
    if (!recno.ok() || !(*dbf)->Flush().ok()) return false;
    std::string key = name;
    key.resize(30, ' ');
    if (!cdx()) {
      Result<std::unique_ptr<IndexOrder>> sound = OpenNtx(SoundNtx(), ShareMode::kShared);
      Result<std::unique_ptr<IndexOrder>> other = OpenNtx(OtherNtx(), ShareMode::kShared);
      return sound.ok() && other.ok() && (*sound)->Insert(key, *recno).ok() &&
             (*other)->Insert(OtherKey(name, 99), *recno).ok() && (*sound)->Flush().ok() &&
             (*other)->Flush().ok();
    }
    Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(Cdx(), ShareMode::kShared);
    return file.ok() && (*file)->Tag("FREMD")->Insert(key, *recno).ok() &&
           (*file)->Tag("KLANG")->Insert(OtherKey(name, 99), *recno).ok() && (*file)->Sync().ok();
  }

  // The record numbers of the area's order, walked from the top.
  std::vector<RecNo> Walk(WorkArea& a) {
    std::vector<RecNo> out;
    EXPECT_TRUE(a.GoTop().ok());
    while (!a.eof()) {
      out.push_back(a.recno());
      if (!a.Skip(1).ok()) break;
    }
    return out;
  }

  TestTempDir dir_;
};

TEST_P(KeptOrderTest, TableOpensReadOnlyNamingTheOrderAndReadersGoOn) {
  const std::string table_bytes = KeptBytes(Table()), kept_bytes = KeptBytes(KeptFile());
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(mode == ShareMode::kShared ? "shared" : "exclusive");
    Result<std::unique_ptr<WorkArea>> a = Open(mode);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    // The sound order first, the kept one in its place after it.
    ASSERT_EQ((*a)->order_count(), 2);
    EXPECT_EQ((*a)->KeptOrderAt(1), nullptr);
    ASSERT_NE((*a)->KeptOrderAt(2), nullptr);
    EXPECT_EQ((*a)->KeptOrderAt(2)->name, KeptName());
    ASSERT_EQ((*a)->KeptOrders().size(), 1u);
    EXPECT_EQ((*a)->KeptOrders()[0].key_expression, GetParam().key);
    EXPECT_EQ((*a)->KeptOrders()[0].name, KeptName());
    const Status focus = (*a)->SetOrder(KeptName());
    EXPECT_EQ(focus.kind(), Status::Kind::kNotSupported);
    EXPECT_NE(focus.message().find(GetParam().why), std::string::npos) << focus.message();
    // Selected all the same: no seek answers in the order left before.
    EXPECT_EQ((*a)->Seek(Value("Emil Zorn 10")).status().kind(), Status::Kind::kNotSupported);
    ASSERT_TRUE((*a)->SetOrder(1).ok());
    // Seek, walk and scopes in the order that can be followed.
    Result<bool> found = (*a)->Seek(Value("Emil Zorn 10"));
    ASSERT_TRUE(found.ok() && *found);
    EXPECT_EQ((*a)->recno(), 10u);
    std::vector<RecNo> walked = Walk(**a);
    ASSERT_EQ(walked.size(), static_cast<size_t>(kKeptRecords));
    for (size_t i = 1; i < walked.size(); ++i) {
      ASSERT_TRUE((*a)->Goto(walked[i - 1]).ok());
      const std::string before = (*a)->Get("NAME")->AsString();
      ASSERT_TRUE((*a)->Goto(walked[i]).ok());
      EXPECT_LE(before, (*a)->Get("NAME")->AsString());
    }
    ASSERT_TRUE((*a)->SetScope(Value("D"), Value("E")).ok());
    std::vector<RecNo> scoped = Walk(**a);
    EXPECT_EQ(scoped.size(), 9u);  // Dora, Dieter and Emil, three each
    ASSERT_TRUE((*a)->SetScope(std::nullopt, std::nullopt).ok());
    // No writer gets through, and each says why.
    ExpectHeldReadOnly(**a, KeptFile(), KeptName(), GetParam().why);
    ASSERT_TRUE((*a)->Goto(3).ok());
    ASSERT_TRUE((*a)->LockRecord().value_or(false));
    EXPECT_EQ((*a)->Put("NAME", Value("Neu")).kind(), Status::Kind::kAccessDenied);
    EXPECT_EQ((*a)->PutBytes(1, "000000").kind(), Status::Kind::kAccessDenied);
    EXPECT_EQ((*a)->Delete().kind(), Status::Kind::kAccessDenied);
    EXPECT_EQ((*a)->Recall().kind(), Status::Kind::kAccessDenied);
    if (mode == ShareMode::kExclusive) {
      EXPECT_EQ((*a)->Pack().kind(), Status::Kind::kAccessDenied);
      EXPECT_EQ((*a)->Zap().kind(), Status::Kind::kAccessDenied);
    }
    // Nor is the order made over by a new one of its name.
    IndexCreateOptions over;
    over.file = cdx() ? fs::path() : OtherNtx();
    over.tag = "KLANG";
    over.key_expression = "NAME";
    EXPECT_EQ((*a)->CreateIndex(over).status().kind(), Status::Kind::kAccessDenied);
    ASSERT_TRUE((*a)->Close().ok());
  }
  EXPECT_EQ(KeptBytes(Table()), table_bytes);
  EXPECT_EQ(KeptBytes(KeptFile()), kept_bytes);
}

// The other program goes on writing while this one reads: its new record is
// found in the order this program follows.
TEST_P(KeptOrderTest, OtherProgramsWritesAreSeen) {
  Result<std::unique_ptr<WorkArea>> a = Open(ShareMode::kShared);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_EQ(RunChild([&] { return AppendAsTheOtherProgram("Berta Neu") ? 0 : 1; }), 0);
  Result<bool> found = (*a)->Seek(Value("Berta Neu"));
  ASSERT_TRUE(found.ok() && *found) << found.status().ToString();
  EXPECT_EQ((*a)->recno(), static_cast<RecNo>(kKeptRecords + 1));
  EXPECT_EQ(Walk(**a).size(), static_cast<size_t>(kKeptRecords + 1));
}

// A rebuild makes the sound order anew from the records and leaves the
// kept one's pages (or file) as they were.
TEST_P(KeptOrderTest, RebuildLeavesTheKeptOrderAsItIs) {
  // The sound order lacks record 7: the rebuild puts it back.
  ASSERT_EQ(RunChild([&] {
              if (!cdx()) {
                Result<std::unique_ptr<IndexOrder>> sound =
                    OpenNtx(SoundNtx(), ShareMode::kExclusive);
                std::string key = std::string(kNames[7]) + " 7";
                key.resize(30, ' ');
                return sound.ok() && (*sound)->Remove(key, 7).ok() && (*sound)->Flush().ok() ? 0
                                                                                             : 1;
              }
              Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(Cdx(), ShareMode::kExclusive);
              std::string key = std::string(kNames[7]) + " 7";
              key.resize(30, ' ');
              return file.ok() && (*file)->Tag("FREMD")->Remove(key, 7).ok() &&
                             (*file)->Sync().ok()
                         ? 0
                         : 1;
            }),
            0);
  const std::string kept = cdx() ? TagPages(Cdx(), "KLANG") : KeptBytes(OtherNtx());
  for (ShareMode mode : {ShareMode::kExclusive, ShareMode::kShared}) {
    {
      Result<std::unique_ptr<WorkArea>> a = Open(mode);
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      EXPECT_FALSE((*a)->Seek(Value(std::string(kNames[7]) + " 7")).value_or(true));
      ASSERT_TRUE((*a)->Reindex().ok());
      EXPECT_TRUE((*a)->Seek(Value(std::string(kNames[7]) + " 7")).value_or(false));
      EXPECT_EQ((*a)->recno(), 7u);
      EXPECT_FALSE((*a)->WriteRefusal().ok());
      ASSERT_TRUE((*a)->Close().ok());
    }
    EXPECT_EQ(cdx() ? TagPages(Cdx(), "KLANG") : KeptBytes(OtherNtx()), kept);
    if (cdx()) {
      Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(Cdx(), ShareMode::kReadOnly);
      ASSERT_TRUE(file.ok());
      EXPECT_TRUE((*file)->Verify().ok());
      EXPECT_EQ((*file)->Tags().size(), 2u);
    }
    // Remove it again for the shared round.
    if (mode == ShareMode::kExclusive && cdx()) {
      Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(Cdx(), ShareMode::kExclusive);
      std::string key = std::string(kNames[7]) + " 7";
      key.resize(30, ' ');
      ASSERT_TRUE(file.ok() && (*file)->Tag("FREMD")->Remove(key, 7).ok());
    } else if (mode == ShareMode::kExclusive) {
      Result<std::unique_ptr<IndexOrder>> sound = OpenNtx(SoundNtx(), ShareMode::kExclusive);
      std::string key = std::string(kNames[7]) + " 7";
      key.resize(30, ' ');
      ASSERT_TRUE(sound.ok() && (*sound)->Remove(key, 7).ok() && (*sound)->Flush().ok());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, KeptOrderTest, ::testing::ValuesIn(kKept),
                         [](const ::testing::TestParamInfo<KeptCase>& info) {
                           return std::string(info.param.name);
                         });

// An NTX of a variant this program does not read is another program's when
// the rest of its header holds together: kept and named, the table read-only.
// With a header that does not, the file is damaged and the table refused.
TEST(KeptNtxVariantTest, UnknownVariantIsKeptDamageIsRefused) {
  TestTempDir dir;
  const fs::path table = dir / "kunden.dbf";
  ASSERT_TRUE(WorkArea::Create(table, {{"NAME", 'C', 10, 0}}, TableEngine::kDbfNtx).ok());
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "variant");
    const fs::path ntx = dir / "name.ntx";
    ASSERT_TRUE(CreateNtx(ntx, {.key_expression = "NAME", .key_length = 10}, {}).ok());
    {
      std::fstream f(ntx, std::ios::in | std::ios::out | std::ios::binary);
      const char variant[2] = {0x06, 0x01};  // a bit of its own above the known ones
      f.seekp(ntx::kOffSignature);
      f.write(variant, 2);
      if (damaged) {
        const char key_size[2] = {0x7f, 0x7f};
        f.seekp(ntx::kOffKeySize);
        f.write(key_size, 2);
      }
    }
    const std::string bytes = KeptBytes(ntx);
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kShared, TableEngine::kDbfNtx, {ntx}});
    if (damaged) {
      ASSERT_FALSE(a.ok());
      EXPECT_EQ(a.status().kind(), Status::Kind::kCorruption) << a.status().ToString();
    } else {
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      EXPECT_EQ((*a)->order_count(), 1);  // the kept one's place
      ExpectHeldReadOnly(**a, ntx, "name", "NTX-Variante 262");
      ASSERT_TRUE((*a)->Close().ok());
    }
    EXPECT_EQ(KeptBytes(ntx), bytes);
  }
}

// A FOXCDX table opened without its own CDX takes no write until the CDX is
// made anew; the repair that opens it so still makes one.
TEST(SkippedStructuralCdxTest, TakesNoWriteButANewIndexCanBeMade) {
  TestTempDir dir;
  const fs::path table = dir / "konten.dbf";
  ASSERT_TRUE(WorkArea::Create(table, {{"KONTO", 'C', 7, 0}}, TableEngine::kFoxCdx).ok());
  {
    auto a = WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put(1, Value(std::to_string(1000000 + i))).ok());
    }
    ASSERT_TRUE((*a)->CreateIndex({{}, "KONTO", "KONTO", "", false}).ok());
  }
  const std::string cdx_bytes = KeptBytes(dir / "konten.cdx"), table_bytes = KeptBytes(table);
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    OpenOptions o{table, "", mode, TableEngine::kFoxCdx, {}};
    o.open_structural = false;
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(o);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ((*a)->order_count(), 0);
    const Status refused = (*a)->WriteRefusal();
    EXPECT_EQ(refused.kind(), Status::Kind::kAccessDenied);
    EXPECT_NE(refused.message().find((dir / "konten.cdx").string()), std::string::npos)
        << refused.message();
    EXPECT_EQ((*a)->AppendBlank().kind(), Status::Kind::kAccessDenied);
    ASSERT_TRUE((*a)->Goto(2).ok());
    ASSERT_TRUE((*a)->LockRecord().value_or(false));
    EXPECT_EQ((*a)->Put(1, Value("9999999")).kind(), Status::Kind::kAccessDenied);
    EXPECT_EQ((*a)->Delete().kind(), Status::Kind::kAccessDenied);
    if (mode == ShareMode::kExclusive) {
      EXPECT_EQ((*a)->Pack().kind(), Status::Kind::kAccessDenied);
      EXPECT_EQ((*a)->Zap().kind(), Status::Kind::kAccessDenied);
      // The repair's way: a new file beside the old one.
      IndexCreateOptions made;
      made.file = dir / "konten.cdx_NEU";
      made.tag = "KONTO";
      made.key_expression = "KONTO";
      ASSERT_TRUE((*a)->CreateIndex(made).ok());
      ASSERT_TRUE((*a)->Commit().ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
    EXPECT_EQ(KeptBytes(table), table_bytes);
    EXPECT_EQ(KeptBytes(dir / "konten.cdx"), cdx_bytes);
  }
  // Renamed over the old one, the new CDX opens with the table, which takes
  // writes again.
  fs::rename(dir / "konten.cdx_NEU", dir / "konten.cdx");
  auto a = WorkArea::Open({table, "", ShareMode::kShared, TableEngine::kFoxCdx, {}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  EXPECT_TRUE((*a)->WriteRefusal().ok());
  ASSERT_TRUE((*a)->AppendBlank().ok());
  ASSERT_TRUE((*a)->Put(1, Value("2000000")).ok());
  ASSERT_TRUE((*a)->Commit().ok());
  EXPECT_TRUE((*a)->Seek(Value("2000000")).value_or(false));
  EXPECT_TRUE((*a)->Seek(Value("1000003")).value_or(false));
}

}  // namespace
}  // namespace plat::table
