// Orders another xBase program wrote (testdata/foreign-keys-2,
// foreign-keys-3): computed widths, long numbers, a modulus, halves, date
// keys made with the century off and name orders sorted by a code page's
// rule. Each table opens; each order is either followed, holding for every
// record exactly the key we make in the sequence the other program saw, or
// kept as it stands and named. For foreign-keys-2 which orders are followed
// is read from the files: an order is followed only where every key agrees.
// For foreign-keys-3 the tests name each order's fate, and seek every
// record through every order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/expression.h"
#include "platform/table/record_view.h"
#include "platform/table/collation.h"
#include "platform/table/test_data.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_standing_record.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

const fs::path kForeignOrders = kTestData / "foreign-keys-2";

struct ForeignTable {
  const char* set;  // the folder under testdata, "" for the older sets
  const char* dbf;
  std::vector<const char*> files;  // beside the DBF: memo, CDX
  std::vector<const char*> ntx;    // opened as the orders in turn
  TableEngine engine;
  // Orders this program cannot follow, whatever else the files show.
  std::vector<const char*> never_followed;
};

const ForeignTable kForeignTables[] = {
    {"foreign-keys-2",
     "SCHLUE2.dbf",
     {"SCHLUE2.fpt", "SCHLUE2.cdx"},
     {},
     TableEngine::kFoxCdx,
     {"DAT8"}},
    {"foreign-keys-2",
     "SCHLUE2N.dbf",
     {"SCHLUE2N.dbt"},
     {"SCHL2N1.ntx", "SCHL2N2.ntx", "SCHL2N3.ntx"},
     TableEngine::kDbfNtx,
     {}},
    {"foreign-keys-2",
     "SORTIERT.dbf",
     {"SORTIERT.fpt", "SORTIERT.cdx"},
     {},
     TableEngine::kFoxCdx,
     {}},  // NAME in the German sequence, followed in it
    {"", "SCHLUES.dbf", {"SCHLUES.fpt", "SCHLUES.cdx"}, {}, TableEngine::kFoxCdx, {}},
    {"",
     "SCHLUESN.dbf",
     {"SCHLUESN.dbt"},
     {"SCHLN1.ntx", "SCHLN2.ntx", "SCHLN3.ntx", "SCHLN4.ntx", "SCHLN5.ntx"},
     TableEngine::kDbfNtx,
     {}},
    {"",
     "KUNDEN.dbf",
     {"KUNDEN.dbt"},
     {"KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx"},
     TableEngine::kDbfNtx,
     {}},
    {"", "WERKE.dbf", {"WERKE.fpt", "WERKE.cdx"}, {}, TableEngine::kFoxCdx, {}},
    {"", "FREMD.dbf", {"FREMD.fpt", "FREMD.cdx"}, {}, TableEngine::kFoxCdx, {}},
    {"", "FREMDN.dbf", {}, {"FREMDN1.ntx", "FREMDN2.ntx"}, TableEngine::kDbfNtx, {}},
};

std::string ForeignBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record sequence the other program saw per order name
// ("seq N: R R ..." after "order N NAME ...").
std::map<std::string, std::vector<RecNo>> ExpectedSequences(const fs::path& expected) {
  std::map<int, std::string> names;
  std::map<std::string, std::vector<RecNo>> out;
  std::istringstream lines(ForeignBytes(expected));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, number;
    words >> word >> number;
    if (word == "order") {
      std::string name;
      words >> name;
      names[std::stoi(number)] = name;
    } else if (word == "seq") {
      std::vector<RecNo>& seq = out[names[std::stoi(number)]];
      for (RecNo r; words >> r;) seq.push_back(r);
    }
  }
  return out;
}

// Copies table `dbf` of testdata/`set` and the `files` and `ntx` beside it
// into `to`, writable, adding the copies' paths to `copied`.
::testing::AssertionResult CopyForeignTable(const char* set, const char* dbf,
                                            const std::vector<const char*>& files,
                                            const std::vector<const char*>& ntx, const fs::path& to,
                                            std::vector<fs::path>& copied) {
  std::vector<const char*> names = files;
  names.insert(names.end(), ntx.begin(), ntx.end());
  names.push_back(dbf);
  const fs::path from = kTestData / set;
  for (const char* name : names) {
    if (!fs::is_regular_file(from / name)) {
      return ::testing::AssertionFailure() << "reference file missing: " << (from / name);
    }
    fs::copy_file(from / name, to / name);
    fs::permissions(to / name, fs::perms::owner_write, fs::perm_options::add);
    copied.push_back(to / name);
  }
  return ::testing::AssertionSuccess();
}

Result<std::unique_ptr<WorkArea>> OpenForeignTable(const fs::path& dir, const char* dbf,
                                                   const std::vector<const char*>& ntx,
                                                   TableEngine engine, ShareMode mode) {
  OpenOptions o{dir / dbf, "", mode, engine, {}};
  for (const char* name : ntx) o.indexes.push_back(dir / name);
  return WorkArea::Open(o);
}

std::vector<std::string> ForeignAllBytes(const std::vector<fs::path>& files) {
  std::vector<std::string> out;
  for (const fs::path& f : files) out.push_back(ForeignBytes(f));
  return out;
}

class ForeignOrderTest : public ::testing::TestWithParam<ForeignTable> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    const ForeignTable& t = GetParam();
    ASSERT_TRUE(CopyForeignTable(t.set, t.dbf, t.files, t.ntx, dir_.path(), files_));
    const std::string base = std::string(t.dbf).substr(0, std::string(t.dbf).find('.'));
    expected_ = ExpectedSequences(kTestData / t.set / (base + ".expected.txt"));
    ASSERT_FALSE(expected_.empty());
  }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }

  Result<std::unique_ptr<WorkArea>> Open(ShareMode mode) {
    return OpenForeignTable(dir_.path(), GetParam().dbf, GetParam().ntx, GetParam().engine, mode);
  }
  std::vector<std::string> AllBytes() const { return ForeignAllBytes(files_); }
  bool NeverFollowed(const std::string& name) const {
    for (const char* n : GetParam().never_followed) {
      if (text::EqualIgnoringCase1252(n, name)) return true;
    }
    return false;
  }

  TestTempDir dir_;
  std::vector<fs::path> files_;
  std::map<std::string, std::vector<RecNo>> expected_;
};

// Every mode opens the table; what cannot be followed from the files'
// headers alone (a key of another length) is kept at the open already.
TEST_P(ForeignOrderTest, TableOpensInEveryMode) {
  for (const ShareMode mode : {ShareMode::kReadOnly, ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Result<std::unique_ptr<WorkArea>> a = Open(mode);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ((*a)->order_count(), static_cast<int>(expected_.size()));
    for (const KeptOrder& k : (*a)->KeptOrders()) {
      EXPECT_FALSE(k.why.empty()) << k.name;
      EXPECT_TRUE(NeverFollowed(k.name)) << k.name << " kept at the open: " << k.why;
    }
    ASSERT_TRUE((*a)->Close().ok());
  }
}

// The rebuild's comparison decides: every order it leaves followed holds our
// key for every record and the other program's sequence; every other one is
// kept and named, and nothing is written.
TEST_P(ForeignOrderTest, FollowedOrdersHoldOurKeysInTheirSequence) {
  const std::vector<std::string> before = AllBytes();
  Result<std::unique_ptr<WorkArea>> opened = Open(ShareMode::kExclusive);
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  ASSERT_TRUE(a.CompareOrders().ok());
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  std::string followed, kept;
  for (int number = 1; number <= a.order_count(); ++number) {
    if (const KeptOrder* k = a.KeptOrderAt(number)) {
      kept += " " + k->name + " (" + k->why + ")";
      EXPECT_FALSE(k->why.empty());
      continue;
    }
    IndexOrder& index = *a.OrderAt(number).index;
    SCOPED_TRACE("order " + index.name() + " (" + index.key_expression() + ")");
    followed += " " + index.name();
    EXPECT_FALSE(NeverFollowed(index.name())) << "followed, though it cannot be";
    ASSERT_TRUE(a.SetOrder(number).ok());
    for (RecNo recno = 1; recno <= *count; ++recno) {
      ASSERT_TRUE(a.Goto(recno).ok());
      Result<std::string> ours = a.KeyValue();
      ASSERT_TRUE(ours.ok()) << ours.status().ToString();
      Result<std::optional<std::string>> theirs = index.EntryOf(recno);
      ASSERT_TRUE(theirs.ok()) << theirs.status().ToString();
      if (theirs->has_value()) {
        EXPECT_EQ(**theirs, *ours) << "record " << recno;
        continue;
      }
      if (ours->empty()) continue;  // left out by the FOR condition, by both
      // A UNIQUE order holds the first record of each key only.
      ASSERT_TRUE(index.unique()) << "record " << recno << " has no entry";
      Result<SeekResult> held = index.Seek(*ours, false);
      ASSERT_TRUE(held.ok());
      EXPECT_TRUE(held->found) << "record " << recno;
    }
    std::vector<RecNo> sequence;
    for (Result<RecNo> r = index.First(); r.ok() && *r != 0; r = index.Next()) {
      sequence.push_back(*r);
    }
    EXPECT_EQ(sequence, expected_[index.name()]);
  }
  for (const char* name : GetParam().never_followed) {
    bool named = false;
    for (int number = 1; number <= a.order_count(); ++number) {
      const KeptOrder* k = a.KeptOrderAt(number);
      named = named || (k != nullptr && text::EqualIgnoringCase1252(k->name, name));
    }
    EXPECT_TRUE(named) << name << " is not kept";
  }
  std::printf("%s followed:%s\n%s kept:%s\n", GetParam().dbf, followed.c_str(), GetParam().dbf,
              kept.c_str());
  EXPECT_TRUE(a.WriteRefusal().kind() == Status::Kind::kAccessDenied || kept.empty());
  ASSERT_TRUE(a.Close().ok());
  EXPECT_TRUE(AllBytes() == before) << "the comparison wrote";
}

INSTANTIATE_TEST_SUITE_P(OtherProgramsOrders, ForeignOrderTest, ::testing::ValuesIn(kForeignTables),
                         [](const ::testing::TestParamInfo<ForeignTable>& info) {
                           const std::string dbf = info.param.dbf;
                           return dbf.substr(0, dbf.find('.'));
                         });

// The other program's tables of foreign-keys-2, opened in either mode.
class ForeignWriteTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  void SetUp() override { CurrentSettings() = ThreadSettings(); }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }

  void Copy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      ASSERT_TRUE(fs::is_regular_file(kForeignOrders / name)) << name;
      fs::copy_file(kForeignOrders / name, dir_ / name, fs::copy_options::overwrite_existing);
      fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::add);
      if (std::find(files_.begin(), files_.end(), dir_ / name) == files_.end()) {
        files_.push_back(dir_ / name);
      }
    }
  }
  Result<std::unique_ptr<WorkArea>> OpenCdx(const char* dbf, ShareMode mode) {
    return WorkArea::Open({dir_ / dbf, "", mode, TableEngine::kFoxCdx, {}});
  }
  std::vector<std::string> AllBytes() const {
    std::vector<std::string> out;
    for (const fs::path& f : files_) out.push_back(ForeignBytes(f));
    return out;
  }
  void ExpectAsBefore(const std::vector<std::string>& before) const {
    const std::vector<std::string> now = AllBytes();
    for (size_t i = 0; i < files_.size(); ++i) {
      EXPECT_TRUE(now[i] == before[i]) << files_[i] << " changed";
    }
  }
  // Order `name` of `area` kept, naming `why`, and no write goes through.
  static void ExpectKept(WorkArea& area, const std::string& name, const std::string& why) {
    bool named = false;
    for (const KeptOrder& k : area.KeptOrders()) {
      if (!text::EqualIgnoringCase1252(k.name, name)) continue;
      named = true;
      EXPECT_NE(k.why.find(why), std::string::npos) << k.why;
    }
    EXPECT_TRUE(named) << name << " is not kept";
    EXPECT_EQ(area.WriteRefusal().kind(), Status::Kind::kAccessDenied);
  }
  Status Write(WorkArea& area) {
    return GetParam() == ShareMode::kShared ? area.Unlock() : area.Commit();
  }

  TestTempDir dir_;
  std::vector<fs::path> files_;
};

const char kOtherSequenceText[] = "Sätze in einer anderen Sortierfolge als der hier gebildeten";

// Order `number` of `a` whole: its records from top to bottom with their
// `field` in the German sequence of code page 1252, and each found by a
// seek of it.
void ExpectInGermanSequence(WorkArea& a, int number, const char* field) {
  ASSERT_TRUE(a.SetOrder(number).ok());
  ASSERT_TRUE(a.GoTop().ok());
  std::vector<std::string> names;
  while (!a.eof()) {
    names.push_back(a.Get(field)->AsString());
    ASSERT_TRUE(a.Skip(1).ok());
  }
  const GermanSequence& german = German(CodePage::k1252);
  for (size_t i = 1; i < names.size(); ++i) {
    EXPECT_LE(CompareGerman(german, names[i - 1], names[i]), 0)
        << "\"" << names[i - 1] << "\" before \"" << names[i] << "\"";
  }
  for (const std::string& name : names) {
    Result<bool> found = a.Seek(Value(name), {.soft = false});
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    EXPECT_TRUE(*found) << name;
  }
}

// The rebuild of all indexes and a pack rebuild NAME in the German sequence
// its entries show, not in the bytes' order: nothing is kept, and every
// record is found after each.
TEST_P(ForeignWriteTest, RebuildAndPackKeepAnOrderInItsOwnSequence) {
  Copy({"SORTIERT.dbf", "SORTIERT.fpt", "SORTIERT.cdx"});
  {
    Result<std::unique_ptr<WorkArea>> a = OpenCdx("SORTIERT.dbf", GetParam());
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_TRUE((*a)->KeptOrders().empty());  // the open compares nothing
    const Status rebuilt = (*a)->Reindex();
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.ToString();
    EXPECT_TRUE((*a)->KeptOrders().empty());
    ExpectInGermanSequence(**a, 1, "NAME");
    ASSERT_TRUE((*a)->Close().ok());
  }
  if (GetParam() != ShareMode::kExclusive) return;
  Result<std::unique_ptr<WorkArea>> a = OpenCdx("SORTIERT.dbf", ShareMode::kExclusive);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  const Status packed = (*a)->Pack();
  ASSERT_TRUE(packed.ok()) << packed.ToString();
  EXPECT_TRUE((*a)->KeptOrders().empty());
  ExpectInGermanSequence(**a, 1, "NAME");
  ASSERT_TRUE((*a)->Close().ok());
}


// A change whose new key goes among NAME's entries, which follow the German
// sequence: the key goes where that sequence puts it, and every record is
// found after it.
TEST_P(ForeignWriteTest, ChangeAmongEntriesInTheGermanSequenceGoesWhereItPutsIt) {
  for (const char* name : {"Anna Bergmann", "\xC4rger", "zz", "\xC4", "A\xDF"}) {
    SCOPED_TRACE(name);
    Copy({"SORTIERT.dbf", "SORTIERT.fpt", "SORTIERT.cdx"});
    Result<std::unique_ptr<WorkArea>> a = OpenCdx("SORTIERT.dbf", GetParam());
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    ASSERT_TRUE((*a)->Goto(5).ok());
    if (GetParam() == ShareMode::kShared) {
      ASSERT_TRUE((*a)->LockRecord().value_or(false));
    }
    ASSERT_TRUE((*a)->Put("NAME", Value(std::string(name))).ok());
    const Status s = Write(**a);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_TRUE((*a)->KeptOrders().empty());
    ASSERT_TRUE((*a)->AppendBlank().ok());
    ASSERT_TRUE((*a)->Put("NAME", Value(std::string(name) + "x")).ok());
    ASSERT_TRUE(Write(**a).ok());
    if (GetParam() == ShareMode::kShared) (void)(*a)->Unlock();
    ExpectInGermanSequence(**a, 1, "NAME");
    ASSERT_TRUE((*a)->Close().ok());
    // Opened anew, the order shows its sequence again.
    a = OpenCdx("SORTIERT.dbf", GetParam());
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    ExpectInGermanSequence(**a, 1, "NAME");
    EXPECT_TRUE((*a)->KeptOrders().empty());
    ASSERT_TRUE((*a)->Close().ok());
  }
}

// A seek by bytes in NAME would miss records: the order's entries show the
// German sequence, which the seek follows; NR seeks as ever, and nothing is
// written.
TEST_P(ForeignWriteTest, SeekAmongEntriesInTheGermanSequenceFollowsIt) {
  Copy({"SORTIERT.dbf", "SORTIERT.fpt", "SORTIERT.cdx"});
  const std::vector<std::string> before = AllBytes();
  Result<std::unique_ptr<WorkArea>> a = OpenCdx("SORTIERT.dbf", GetParam());
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->SetOrder(1).ok());
  Result<bool> found = (*a)->Seek(Value(std::string("Anna")));
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  EXPECT_TRUE((*a)->KeptOrders().empty());
  ExpectInGermanSequence(**a, 1, "NAME");
  ASSERT_TRUE((*a)->SetOrder(2).ok());
  found = (*a)->Seek(Value(std::string("000074")));
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  EXPECT_TRUE(*found);
  EXPECT_EQ((*a)->recno(), 2u);
  ASSERT_TRUE((*a)->Close().ok());
  ExpectAsBefore(before);
}

// DAT8, DTOC(DATUM) made with the century off, has 8-byte keys where ours
// are 10: the table opens, the tag is kept and named, and writes are
// refused with nothing written. The other tags are read as ever.
TEST_P(ForeignWriteTest, DateTagOfAnotherLengthIsKeptAndTheTableOpens) {
  Copy({"SCHLUE2.dbf", "SCHLUE2.fpt", "SCHLUE2.cdx"});
  const std::vector<std::string> before = AllBytes();
  Result<std::unique_ptr<WorkArea>> a = OpenCdx("SCHLUE2.dbf", GetParam());
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_EQ((*a)->order_count(), 5);
  const KeptOrder* k = (*a)->KeptOrderAt(5);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->name, "DAT8");
  EXPECT_NE(k->why.find("Schlüssellänge 8 statt 10"), std::string::npos) << k->why;
  EXPECT_EQ((*a)->KeptOrders().size(), 1u);
  EXPECT_EQ((*a)->SetOrder(5).kind(), Status::Kind::kNotSupported);
  ASSERT_TRUE((*a)->SetOrder(2).ok());
  ASSERT_TRUE((*a)->GoTop().ok());
  EXPECT_FALSE((*a)->eof());
  EXPECT_EQ((*a)->AppendBlank().kind(), Status::Kind::kAccessDenied);
  ASSERT_TRUE((*a)->Goto(1).ok());
  EXPECT_EQ((*a)->Put("MENGE", Value(1.0)).kind(), Status::Kind::kAccessDenied);
  ASSERT_TRUE((*a)->Close().ok());
  ExpectAsBefore(before);
  // With the century off here too, the tag is ours to follow.
  CurrentSettings().century = false;
  Result<std::unique_ptr<WorkArea>> off = OpenCdx("SCHLUE2.dbf", GetParam());
  ASSERT_TRUE(off.ok()) << off.status().ToString();
  EXPECT_EQ((*off)->KeptOrderAt(5), nullptr);
  ASSERT_TRUE((*off)->Close().ok());
}

INSTANTIATE_TEST_SUITE_P(Modes, ForeignWriteTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return info.param == ShareMode::kShared ? "Shared" : "Exclusive";
                         });

// ---- foreign-keys-3 ------------------------------------------------------
// Whole numbers beyond a double, a modulus, halves, VAL() of odd texts,
// STR(x,0) of an N20.4 field, a date key made with the century off, and
// orders of 3 000 records in a code page's sort order. Each order is read
// as another workstation relies on it: followed, it holds for every record
// the key we make, byte for byte, in our sequence and in the sequence the
// other program saw, and a seek with each record's key finds the record;
// kept, it is named and every seek through it is refused, never answered
// "not found".

struct Foreign3Order {
  const char* name;
  const char* kept_why = nullptr;  // kept at the open, the reason naming this
  bool other_sequence = false;     // sorted in the German sequence, which is followed
};

struct Foreign3Table {
  const char* dbf;
  std::vector<const char*> files;  // beside the DBF: memo, CDX
  std::vector<const char*> ntx;    // opened as the orders in turn
  TableEngine engine;
  std::vector<Foreign3Order> orders;  // in the order list's sequence
};

constexpr char kForeign3[] = "foreign-keys-3";

const Foreign3Table kForeign3Tables[] = {
    {"ZAHLEN3.dbf",
     {"ZAHLEN3.fpt", "ZAHLEN3.cdx"},
     {},
     TableEngine::kFoxCdx,
     {{"GANZ"}, {"GANZS"}, {"REST"}, {"HALB"}, {"VALM"}, {"NULLB"}}},
    {"ZAHLEN3N.dbf",
     {"ZAHLEN3N.dbt"},
     {"Z3N1.ntx", "Z3N2.ntx", "Z3N3.ntx", "Z3N4.ntx", "Z3N5.ntx"},
     TableEngine::kDbfNtx,
     {{"Z3N1"},
      {"Z3N2"},
      {"Z3N3"},
      {"Z3N4", "Schlüssellänge 8 statt 10, wie eine andere Datumseinstellung sie bildet"},
      {"Z3N5"}}},
    {"SORTGR.dbf", {"SORTGR.cdx"}, {}, TableEngine::kFoxCdx, {{"NAME", nullptr, true}, {"NR"}}},
    {"SORTGRN.dbf", {}, {"SORTGRN1.ntx"}, TableEngine::kDbfNtx, {{"SORTGRN1", nullptr, true}}},
};

class Foreign3OrderTest : public ::testing::TestWithParam<Foreign3Table> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    const Foreign3Table& t = GetParam();
    table_ = std::string(t.dbf).substr(0, std::string(t.dbf).find('.'));
    ASSERT_TRUE(CopyForeignTable(kForeign3, t.dbf, t.files, t.ntx, dir_.path(), files_));
    expected_ = ExpectedSequences(kTestData / kForeign3 / (table_ + ".expected.txt"));
    ASSERT_EQ(expected_.size(), t.orders.size());
  }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }

  Result<std::unique_ptr<WorkArea>> Open(ShareMode mode) {
    return OpenForeignTable(dir_.path(), GetParam().dbf, GetParam().ntx, GetParam().engine, mode);
  }
  std::vector<std::string> AllBytes() const { return ForeignAllBytes(files_); }
  // Seeks every record's key through order `number`, `expression` made for
  // the record: how many seeks were refused (NotSupported, the order named),
  // how many answered.
  struct Seeks {
    int refused = 0;
    int answered = 0;
  };
  Seeks SeekThrough(WorkArea& a, int number, const std::string& expression, uint32_t count) {
    Seeks out;
    Result<Expression> key = Expression::Compile(expression, FieldResolver(a.header(), ""));
    EXPECT_TRUE(key.ok()) << key.status().ToString();
    if (!key.ok()) return out;
    for (RecNo recno = 1; recno <= count; ++recno) {
      EXPECT_TRUE(a.Goto(recno).ok());
      Result<Value> value = key->Evaluate(StandingRecord(a));
      EXPECT_TRUE(value.ok()) << value.status().ToString();
      if (!value.ok()) continue;
      (void)a.SetOrder(number);  // refused for a kept order, which controls all the same
      Result<bool> hit = a.Seek(*value, {.soft = false});
      if (hit.ok()) {
        ++out.answered;
        continue;
      }
      EXPECT_EQ(hit.status().kind(), Status::Kind::kNotSupported) << hit.status().ToString();
      ++out.refused;
    }
    return out;
  }

  TestTempDir dir_;
  std::string table_;
  std::vector<fs::path> files_;
  std::map<std::string, std::vector<RecNo>> expected_;
};

TEST_P(Foreign3OrderTest, EveryOrderIsFollowedByteForByteOrKeptAndRefusesSeeks) {
  const std::vector<std::string> before = AllBytes();
  Result<std::unique_ptr<WorkArea>> opened = Open(ShareMode::kShared);
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  const std::vector<Foreign3Order>& orders = GetParam().orders;
  ASSERT_EQ(a.order_count(), static_cast<int>(orders.size()));
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  std::vector<std::string> must_be_kept;
  for (int number = 1; number <= a.order_count(); ++number) {
    const Foreign3Order& want = orders[static_cast<size_t>(number - 1)];
    SCOPED_TRACE(table_ + " order " + want.name);
    const KeptOrder* kept = a.KeptOrderAt(number);
    if (want.kept_why != nullptr) {
      ASSERT_NE(kept, nullptr) << "followed, though the file's keys are of another length";
      EXPECT_EQ(kept->name, want.name);
      EXPECT_NE(kept->why.find(want.kept_why), std::string::npos) << kept->why;
      must_be_kept.push_back(want.name);
      const Seeks seeks = SeekThrough(a, number, kept->key_expression, *count);
      EXPECT_EQ(seeks.answered, 0);
      EXPECT_EQ(seeks.refused, static_cast<int>(*count));
      continue;
    }
    ASSERT_EQ(kept, nullptr) << kept->why;
    if (want.other_sequence) {
      // Sorted in the German sequence: a seek by bytes that finds nothing
      // has the order's entries show it, and the order follows it from then
      // on, as the other program does.
      ASSERT_TRUE(a.SetOrder(number).ok());
      Result<bool> none = a.Seek(Value(std::string("\x01")), {.soft = false});
      ASSERT_TRUE(none.ok()) << none.status().ToString();
      EXPECT_FALSE(*none);
    }
    IndexOrder& index = *a.OrderAt(number).index;
    ASSERT_EQ(index.name(), want.name);
    const std::string expression = index.key_expression();
    // The stored keys, in one walk of the pages.
    std::map<RecNo, std::string> stored;
    std::vector<RecNo> sequence;
    const Status walked = index.VisitEntries([&](std::string_view key, RecNo recno) {
      stored.emplace(recno, std::string(key));
      sequence.push_back(recno);
      return true;
    });
    ASSERT_TRUE(walked.ok()) << walked.ToString();
    EXPECT_EQ(sequence, expected_[want.name]) << "not the other program's sequence";
    ASSERT_TRUE(a.SetOrder(number).ok());
    for (RecNo recno = 1; recno <= *count; ++recno) {
      ASSERT_TRUE(a.Goto(recno).ok());
      Result<std::string> ours = a.KeyValue();
      ASSERT_TRUE(ours.ok()) << ours.status().ToString();
      const auto theirs = stored.find(recno);
      ASSERT_NE(theirs, stored.end()) << "record " << recno << " has no entry";
      if (theirs->second != *ours) {
        ADD_FAILURE() << "record " << recno << ": file holds \"" << theirs->second
                      << "\", we make \"" << *ours << "\"";
        continue;
      }
      // A seek with the record's key finds it among the entries of that key.
      Result<Value> value = a.OrderAt(number).key.Evaluate(StandingRecord(a));
      ASSERT_TRUE(value.ok()) << value.status().ToString();
      Result<bool> hit = a.Seek(*value, {.soft = false});
      ASSERT_TRUE(hit.ok()) << hit.status().ToString();
      bool reached = false;
      for (int steps = 0; *hit && !a.eof() && steps <= static_cast<int>(*count); ++steps) {
        if (a.recno() == recno) {
          reached = true;
          break;
        }
        Result<std::string> here = a.KeyValue();
        if (!here.ok() || *here != *ours) break;
        ASSERT_TRUE(a.Skip(1).ok());
      }
      EXPECT_TRUE(reached) << "record " << recno << " not found under \"" << *ours << "\"";
    }
  }
  std::vector<std::string> named;
  for (const KeptOrder& k : a.KeptOrders()) named.push_back(k.name);
  for (const std::string& name : must_be_kept) {
    EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name << " not kept";
  }
  EXPECT_EQ(a.WriteRefusal().kind() == Status::Kind::kAccessDenied, !named.empty());
  ASSERT_TRUE(a.Close().ok());
  EXPECT_TRUE(AllBytes() == before) << "a read wrote";
}

INSTANTIATE_TEST_SUITE_P(OtherProgramsOrders, Foreign3OrderTest,
                         ::testing::ValuesIn(kForeign3Tables),
                         [](const ::testing::TestParamInfo<Foreign3Table>& info) {
                           const std::string dbf = info.param.dbf;
                           return dbf.substr(0, dbf.find('.'));
                         });

// With the century off here as well, Z3N4's 8-byte DTOC() keys are the
// ones we make: followed, byte for byte, each record found by its date.
TEST(Foreign3DateKeyTest, DateKeyOfTheCenturyOffIsFollowedWithItOff) {
  CurrentSettings() = ThreadSettings();
  CurrentSettings().century = false;
  TestTempDir dir;
  std::vector<fs::path> copied;
  ASSERT_TRUE(CopyForeignTable(kForeign3, "ZAHLEN3N.dbf", {"ZAHLEN3N.dbt"}, {"Z3N4.ntx"},
                               dir.path(), copied));
  Result<std::unique_ptr<WorkArea>> a = OpenForeignTable(
      dir.path(), "ZAHLEN3N.dbf", {"Z3N4.ntx"}, TableEngine::kDbfNtx, ShareMode::kReadOnly);
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->KeptOrders().empty()) << (*a)->KeptOrders().front().why;
  ASSERT_TRUE((*a)->SetOrder(1).ok());
  Result<uint32_t> count = (*a)->RecordCount();
  ASSERT_TRUE(count.ok());
  for (RecNo recno = 1; recno <= *count; ++recno) {
    ASSERT_TRUE((*a)->Goto(recno).ok());
    Result<std::string> ours = (*a)->KeyValue();
    ASSERT_TRUE(ours.ok());
    ASSERT_EQ(ours->size(), 8u);
    Result<bool> held = (*a)->OrderAt(1).index->Locate(*ours, recno);
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(*held) << "record " << recno << " not under \"" << *ours << "\"";
  }
  ASSERT_TRUE((*a)->Close().ok());
  CurrentSettings() = ThreadSettings();
}

}  // namespace
}  // namespace plat::table
