#include "platform/table/collation.h"
#include "platform/table/work_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/base/thread_settings.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_context.h"
#include "platform/table/table_dump.h"
#include "platform/table/table_events.h"
#include "platform/table/table_file.h"
#include "platform/table/test_data.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/test_walk.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

const std::filesystem::path& kFixtures = kTestData;

std::vector<FieldDescriptor> AccountFields() {
  return {{"KONTO", 'C', 7, 0},
          {"NAME", 'C', 20, 0},
          {"BETRAG", 'N', 12, 2},
          {"DATUM", 'D', 8, 0},
          {"NOTIZ", 'M', 10, 0}};
}

class WorkAreaTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    ASSERT_TRUE(WorkArea::Create(Table(), AccountFields(), GetParam()).ok());
  }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }

  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  std::filesystem::path Ntx(const char* name) const { return dir_ / name; }

  std::unique_ptr<WorkArea> OpenArea(ShareMode mode, std::string alias = "",
                                     std::vector<std::filesystem::path> indexes = {}) {
    OpenOptions o{Table(), std::move(alias), mode, GetParam(), std::move(indexes)};
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(o);
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }

  IndexCreateOptions IndexOn(const char* key, const char* name, const char* cond = "") {
    IndexCreateOptions o;
    o.file = dir_ / (std::string(name) + ".ntx");
    o.tag = name;
    o.key_expression = key;
    o.for_expression = cond;
    if (GetParam() == TableEngine::kFoxCdx) o.file.clear();
    return o;
  }

  void AddAccount(WorkArea& a, const std::string& konto, const std::string& name, double betrag) {
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put("KONTO", Value(konto)).ok());
    ASSERT_TRUE(a.Put("NAME", Value(name)).ok());
    ASSERT_TRUE(a.Put("BETRAG", Value(betrag)).ok());
  }

  // Konten 1..n with names from a short list, amounts going down.
  std::unique_ptr<WorkArea> Accounts(ShareMode mode = ShareMode::kExclusive) {
    auto a = OpenArea(mode);
    const char* names[] = {"Maier", "m\xFCller", "Zebra", "abc", "ABC", "\xC4pfel", "Baum"};
    for (int i = 1; i <= 7; ++i) {
      AddAccount(*a, std::to_string(1000000 + i), names[i - 1], 100.0 - i);
    }
    EXPECT_TRUE(a->Unlock().ok());
    return a;
  }

  static std::vector<RecNo> Sequence(WorkArea& a) { return WalkedFromTop(a); }
  static std::vector<RecNo> BackwardSequence(WorkArea& a) {
    std::vector<RecNo> seq;
    EXPECT_TRUE(a.GoBottom().ok());
    while (!a.eof() && !a.bof()) {
      seq.push_back(a.recno());
      EXPECT_TRUE(a.Skip(-1).ok());
    }
    return seq;
  }

  TestTempDir dir_;
};

TEST_P(WorkAreaTest, FieldsRoundTripThroughTheFile) {
  {
    auto a = OpenArea(ShareMode::kExclusive);
    ASSERT_TRUE(a->AppendBlank().ok());
    ASSERT_TRUE(a->Put("konto", Value("1000001")).ok());
    ASSERT_TRUE(a->Put(2, Value("M\xFCller")).ok());
    ASSERT_TRUE(a->Put("BETRAG", Value(-866.3)).ok());
    ASSERT_TRUE(a->Put("DATUM", Value(Date::FromYmd(2024, 1, 4))).ok());
    ASSERT_TRUE(a->Put("NOTIZ", Value("Zeile 1\r\nZeile 2")).ok());
    // Refused values leave the field as it was.
    EXPECT_EQ(a->Put("BETRAG", Value(1e12)).kind(), Status::Kind::kInvalidArgument);
    EXPECT_EQ(a->Put("NAME", Value(5)).kind(), Status::Kind::kInvalidArgument);
    EXPECT_EQ(a->Put("NOSUCH", Value(5)).kind(), Status::Kind::kNotFound);
    ASSERT_TRUE(a->AppendBlank().ok());
    ASSERT_TRUE(a->Close().ok());
  }
  auto a = OpenArea(ShareMode::kReadOnly);
  EXPECT_EQ(*a->RecordCount(), 2u);
  ASSERT_TRUE(a->Goto(1).ok());
  EXPECT_EQ(a->Get("NAME")->AsString(), std::string("M\xFCller") + std::string(14, ' '));
  EXPECT_EQ(a->FieldBytes(2), a->Get("NAME")->AsString());
  EXPECT_EQ(a->FieldBytes(3), "     -866.30");
  EXPECT_EQ(a->FieldBytes(0), "");
  EXPECT_EQ(a->FieldBytes(6), "");
  EXPECT_EQ(a->Get("BETRAG")->AsNumber(), -866.3);
  EXPECT_EQ(a->Get("DATUM")->AsDate(), Date::FromYmd(2024, 1, 4));
  EXPECT_EQ(a->Get("NOTIZ")->AsString(), "Zeile 1\r\nZeile 2");
  EXPECT_EQ(a->Get("NOTIZ")->type(), 'M');
  ASSERT_TRUE(a->Goto(2).ok());
  EXPECT_TRUE(a->Get("DATUM")->AsDate().empty());
  EXPECT_EQ(a->FieldBytes(1), "       ");
  EXPECT_EQ(a->Get("NOTIZ")->AsString(), "");
  EXPECT_EQ(a->Put("NAME", Value("x")).kind(), Status::Kind::kAccessDenied);
}

// Copies that carry a field's stored text (the table text import) write its
// bytes as they are: 20 digits no double holds, a letter Put would change.
TEST_P(WorkAreaTest, PutBytesWritesTheFieldAsGiven) {
  {
    auto a = OpenArea(ShareMode::kExclusive);
    ASSERT_TRUE(a->AppendBlank().ok());
    ASSERT_TRUE(a->PutBytes(3, "999999999.99").ok());
    EXPECT_EQ(a->PutBytes(3, "1.5").kind(), Status::Kind::kInvalidArgument);  // not its width
    EXPECT_EQ(a->PutBytes(5, "x").kind(), Status::Kind::kInvalidArgument);    // the memo
    EXPECT_EQ(a->PutBytes(9, "x").kind(), Status::Kind::kNotFound);
    ASSERT_TRUE(a->Close().ok());
  }
  auto a = OpenArea(ShareMode::kReadOnly);
  ASSERT_TRUE(a->Goto(1).ok());
  EXPECT_EQ(a->FieldBytes(3), "999999999.99");
  EXPECT_EQ(a->PutBytes(3, "           1").kind(), Status::Kind::kAccessDenied);
}

TEST_P(WorkAreaTest, EmptyViewIsBothBofAndEof) {
  auto a = OpenArea(ShareMode::kShared);
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    if (order == 1) {
      a.reset();
      a = OpenArea(ShareMode::kExclusive);
      ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO")).ok());
    }
    ASSERT_TRUE(a->GoTop().ok());
    EXPECT_TRUE(a->bof());
    EXPECT_TRUE(a->eof());
    ASSERT_TRUE(a->GoBottom().ok());
    EXPECT_TRUE(a->bof() && a->eof());
    EXPECT_EQ(a->recno(), 1u);
  }
}

// Collected appends and index pages go to the files with WriteOut, so a
// failed write shows there and not only at the commit.
TEST_P(WorkAreaTest, WriteOutReportsAFailedWrite) {
  auto a = OpenArea(ShareMode::kExclusive);
  ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO")).ok());
  AddAccount(*a, "1000001", "Erster", 1);
  ASSERT_TRUE(a->WriteOut().ok());
  AddAccount(*a, "1000002", "Zweiter", 2);
  TableFile::FailNthWrite(1);
  const Status s = a->WriteOut();
  TableFile::FailNthWrite(0);
  EXPECT_FALSE(s.ok());
}

// Collected appends lost to a failed write (the records' write or the
// count's) leave no keys behind: after a close with the disk working again,
// the table opens with its order and the order holds just the records there.
TEST_P(WorkAreaTest, LostAppendsLeaveNoKeysBehind) {
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    ASSERT_TRUE(WorkArea::Create(Table(), AccountFields(), GetParam()).ok());
    const IndexCreateOptions index = IndexOn("KONTO", "KKONTO");
    {
      auto a = OpenArea(ShareMode::kExclusive);
      ASSERT_TRUE(a->CreateIndex(index).ok());
      AddAccount(*a, "1000002", "Erster", 1);
      ASSERT_TRUE(a->Commit().ok());
      AddAccount(*a, "1000001", "Zweiter", 2);
      AddAccount(*a, "1000003", "Dritter", 3);
      TableFile::FailNthWriteOnce(nth);
      EXPECT_FALSE(a->WriteOutRecords().ok());
      TableFile::FailNthWrite(0);
      (void)a->Close();
    }
    std::vector<std::filesystem::path> files;
    if (GetParam() == TableEngine::kDbfNtx) files.push_back(index.file);
    auto a = OpenArea(ShareMode::kExclusive, "", files);
    ASSERT_NE(a, nullptr);
    if (GetParam() == TableEngine::kDbfNtx) {
      ASSERT_TRUE(a->SetOrder(1).ok());
    }
    ASSERT_TRUE(a->SetOrder("KKONTO").ok());
    EXPECT_EQ(*a->RecordCount(), 1u);
    EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{1}));
  }
}

// A commit puts the table, its memo file and its index file on disk; the
// write-out leaves the flush to a later commit.
TEST_P(WorkAreaTest, CommitFlushesEveryFileAndWriteOutNone) {
  auto a = OpenArea(ShareMode::kExclusive);
  ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO")).ok());
  AddAccount(*a, "1000001", "Erster", 1);
  ASSERT_TRUE(a->Put("NOTIZ", Value("Text")).ok());
  const uint64_t before = TableFile::Syncs();
  ASSERT_TRUE(a->WriteOut().ok());
  EXPECT_EQ(TableFile::Syncs(), before);
  AddAccount(*a, "1000002", "Zweiter", 2);
  ASSERT_TRUE(a->Put("NOTIZ", Value("Text 2")).ok());
  ASSERT_TRUE(a->Commit().ok());
  EXPECT_GE(TableFile::Syncs() - before, 3u);  // table, memo, index
}

TEST_P(WorkAreaTest, UnchangedMemoKeepsItsBlocks) {
  auto a = OpenArea(ShareMode::kExclusive);
  ASSERT_TRUE(a->AppendBlank().ok());
  ASSERT_TRUE(a->Put("NOTIZ", Value("Text")).ok());
  ASSERT_TRUE(a->Commit().ok());
  const std::filesystem::path memo =
      dir_ / (GetParam() == TableEngine::kDbfNtx ? "konten.dbt" : "konten.fpt");
  const auto size = std::filesystem::file_size(memo);
  ASSERT_TRUE(a->Put("NOTIZ", Value("Text")).ok());
  ASSERT_TRUE(a->Put("NOTIZ", Value::MakeMemo("Text")).ok());
  EXPECT_EQ(std::filesystem::file_size(memo), size);
  ASSERT_TRUE(a->Put("NOTIZ", Value("Text 2")).ok());
  EXPECT_GT(std::filesystem::file_size(memo), size);
  EXPECT_EQ(a->Get("NOTIZ")->AsString(), "Text 2");
  ASSERT_TRUE(a->Put("NOTIZ", Value("")).ok());
  EXPECT_EQ(a->Get("NOTIZ")->AsString(), "");
}

TEST_P(WorkAreaTest, NaturalNavigationWithBofAndEof) {
  auto a = Accounts();
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(a->recno(), 8u);  // EOF stands past the last record
  EXPECT_EQ(a->Get("KONTO")->AsString(), "       ");
  ASSERT_TRUE(a->Skip(-1).ok());
  EXPECT_EQ(a->recno(), 7u);
  ASSERT_TRUE(a->Goto(2).ok());
  ASSERT_TRUE(a->Skip(-5).ok());
  EXPECT_TRUE(a->bof());
  EXPECT_EQ(a->recno(), 1u);
  ASSERT_TRUE(a->Skip(3).ok());
  EXPECT_EQ(a->recno(), 4u);
  ASSERT_TRUE(a->Goto(99).ok());
  EXPECT_TRUE(a->eof());
}

// UPPER() in a key maps case in the tables' code page, in the bulk build and
// in the writes after it: another program on the same index computes the
// same key for "Müller" only then.
TEST_P(WorkAreaTest, UpperKeysFollowTheTablesCodePage) {
  struct Case {
    bool ansi;
    const char* order;
    const char* name;
    const char* later;
    const char* key;
    const char* later_key;
  };
  const Case kCases[] = {
      {true, "K1252", "M\xFCller", "\xFC\xE4\xF6", "M\xDCLLER", "\xDC\xC4\xD6"},
      {false, "K858", "M\x81ller", "\x81\x84\x94", "M\x9ALLER", "\x9A\x8E\x99"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.order);
    CurrentSettings().charset_ansi = c.ansi;
    // A table of its own: the other case's order holds keys of the other
    // code page, which the first write through it would find and keep.
    ASSERT_TRUE(WorkArea::Create(Table(), AccountFields(), GetParam()).ok());
    auto a = OpenArea(ShareMode::kExclusive);
    ASSERT_NE(a, nullptr);
    AddAccount(*a, "1000001", c.name, 1);
    ASSERT_TRUE(a->CreateIndex(IndexOn("UPPER(NAME)", c.order)).ok());
    AddAccount(*a, "1000002", c.later, 2);
    const RecNo later = a->recno();
    Result<bool> found = a->Seek(Value(std::string(c.key)));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    found = a->Seek(Value(std::string(c.later_key)));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    EXPECT_EQ(a->recno(), later);
    std::string key;
    ASSERT_TRUE(a->KeyValue(key).ok());
    EXPECT_EQ(key, std::string(c.later_key) + std::string(17, ' '));
  }
}

TEST_P(WorkAreaTest, OrdersFollowEveryWrite) {
  auto a = OpenArea(ShareMode::kExclusive);
  ASSERT_TRUE(a->CreateIndex(IndexOn("UPPER(NAME)", "KNAME")).ok());
  ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO", "BETRAG > 0")).ok());
  // A model of both orders: key -> recno, rebuilt from the fields we wrote.
  std::map<RecNo, std::pair<std::string, double>> rows;
  std::mt19937 rng(7);
  const char* names[] = {"Maier", "m\xFCller", "M\xDCLLER", "Zebra", "abc", "ABC", "\xC4pfel"};
  for (int step = 0; step < 300; ++step) {
    const std::string name = std::string(names[rng() % 7]) + std::to_string(rng() % 5);
    const double betrag = static_cast<double>(static_cast<int>(rng() % 200) - 100);
    if (rows.empty() || rng() % 3 == 0) {
      ASSERT_TRUE(a->AppendBlank().ok());
    } else {
      ASSERT_TRUE(a->Goto(1 + rng() % rows.size()).ok());
    }
    const std::string konto = std::to_string(1000000 + rng() % 50);
    ASSERT_TRUE(a->Put("KONTO", Value(konto)).ok());
    ASSERT_TRUE(a->Put("NAME", Value(name)).ok());
    ASSERT_TRUE(a->Put("BETRAG", Value(betrag)).ok());
    rows[a->recno()] = {konto + "|" + name, betrag};
  }
  ASSERT_TRUE(a->Commit().ok());
  struct Expect {
    int order;
    std::vector<std::pair<std::string, RecNo>> entries;
  } expects[2] = {{1, {}}, {2, {}}};
  for (const auto& [recno, row] : rows) {
    ASSERT_TRUE(a->Goto(recno).ok());
    std::string name = a->Get("NAME")->AsString();
    std::string upper;
    upper = GermanUpper(CodePage::k1252, name);
    expects[0].entries.push_back({upper, recno});
    if (row.second > 0) expects[1].entries.push_back({a->Get("KONTO")->AsString(), recno});
  }
  for (Expect& e : expects) {
    SCOPED_TRACE(e.order);
    std::sort(e.entries.begin(), e.entries.end());
    std::vector<RecNo> want;
    for (const auto& entry : e.entries) want.push_back(entry.second);
    ASSERT_TRUE(a->SetOrder(e.order).ok());
    EXPECT_EQ(Sequence(*a), want);
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(BackwardSequence(*a), want);
  }
}

// A unique order holds the first record that brought each key, and no other
// record of that key until it is rebuilt: through appends and changes, in
// both share modes, after a reopen, with FOR and DESCENDING beside it.
TEST_P(WorkAreaTest, UniqueOrdersKeepTheFirstRecordOfEachKey) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  struct UniqueOrder {
    const char* key;
    const char* name;
    const char* condition;
    bool descending;
  };
  constexpr UniqueOrder kOrders[] = {{"KONTO", "UKONTO", "", false},
                                     {"UPPER(NAME)", "UNAME", "BETRAG > 0", true}};
  // Per order: key -> the record holding it.
  std::map<std::string, RecNo> held[2];
  std::map<RecNo, std::string> keys[2];  // the record's key; absent when FOR excludes it
  const auto key_of = [](int order, const std::string& konto, const std::string& name,
                         double betrag) -> std::optional<std::string> {
    if (order == 0) return konto;
    if (betrag <= 0) return std::nullopt;
    std::string upper;
    upper = GermanUpper(CodePage::k1252, name);
    return upper;
  };
  const auto write = [&](WorkArea& a, bool append) {
    const std::string konto = std::to_string(1000000 + rng() % 9);
    std::string name = std::string(1, "aAbBc"[rng() % 5]) + std::to_string(rng() % 3);
    name.resize(20, ' ');
    const double betrag = static_cast<double>(static_cast<int>(rng() % 5) - 2);
    if (append) {
      ASSERT_TRUE(a.AppendBlank().ok());
    } else {
      ASSERT_TRUE(a.Goto(1 + rng() % keys[0].size()).ok());
      if (a.mode() == ShareMode::kShared) {
        ASSERT_TRUE(*a.LockRecord());
      }
    }
    const RecNo r = a.recno();
    // A key that stays leaves the order as it is, even where the record is
    // not in it and nobody holds that key any more.
    const auto move_to = [&](int order, std::optional<std::string> key) {
      auto old = keys[order].find(r);
      if (old != keys[order].end() && key == old->second) return;
      if (old != keys[order].end()) {
        const auto holder = held[order].find(old->second);
        if (holder != held[order].end() && holder->second == r) held[order].erase(holder);
        keys[order].erase(old);
      }
      if (!key) return;
      keys[order][r] = *key;
      held[order].emplace(*key, r);
    };
    if (append) {  // the blank record first
      for (int o : {0, 1}) move_to(o, key_of(o, std::string(7, ' '), std::string(20, ' '), 0));
    }
    ASSERT_TRUE(a.Put("KONTO", Value(konto)).ok());
    ASSERT_TRUE(a.Put("NAME", Value(name)).ok());
    ASSERT_TRUE(a.Put("BETRAG", Value(betrag)).ok());
    ASSERT_TRUE(a.Unlock().ok());  // the record goes out: one change of its keys
    for (int o : {0, 1}) move_to(o, key_of(o, konto, name, betrag));
  };
  const auto expect_orders = [&](WorkArea& a, const char* when) {
    for (int o : {0, 1}) {
      SCOPED_TRACE(std::string(when) + " order " + std::to_string(o + 1) + " seed " +
                   std::to_string(seed));
      std::vector<RecNo> want;
      for (const auto& [key, recno] : held[o]) want.push_back(recno);
      if (kOrders[o].descending) std::reverse(want.begin(), want.end());
      ASSERT_TRUE(a.SetOrder(o + 1).ok());
      EXPECT_TRUE(a.OrderAt(o + 1).index->unique());
      EXPECT_EQ(a.OrderAt(o + 1).index->descending(), kOrders[o].descending);
      EXPECT_EQ(a.OrderAt(o + 1).index->for_expression(), kOrders[o].condition);
      EXPECT_EQ(Sequence(a), want);
    }
  };
  {
    auto a = OpenArea(ShareMode::kExclusive);
    for (int i = 0; i < 20; ++i) write(*a, true);
    // Built from the records: the lowest record of each key.
    for (const UniqueOrder& u : kOrders) {
      IndexCreateOptions o = IndexOn(u.key, u.name, u.condition);
      o.unique = true;
      o.descending = u.descending;
      ASSERT_TRUE(a->CreateIndex(o).ok());
    }
    for (int o : {0, 1}) {
      held[o].clear();
      for (const auto& [recno, key] : keys[o]) held[o].emplace(key, recno);
    }
    expect_orders(*a, "built");
    for (int i = 0; i < 60; ++i) write(*a, rng() % 2 == 0);
    expect_orders(*a, "exclusive");
    ASSERT_TRUE(a->Commit().ok());
  }
  const std::vector<std::filesystem::path> ntx = {Ntx("UKONTO.ntx"), Ntx("UNAME.ntx")};
  const auto indexes =
      GetParam() == TableEngine::kDbfNtx ? ntx : std::vector<std::filesystem::path>{};
  {
    auto a = OpenArea(ShareMode::kShared, "", indexes);
    expect_orders(*a, "reopened shared");
    for (int i = 0; i < 60; ++i) write(*a, rng() % 2 == 0);
    expect_orders(*a, "shared");
  }
  auto a = OpenArea(ShareMode::kReadOnly, "", indexes);
  expect_orders(*a, "reopened");
}

// A text field as the key is copied from the record, not evaluated: the keys
// and the order must come out as the evaluator makes them, whether the key
// comes as a new string or is written over a caller's.
TEST_P(WorkAreaTest, FieldKeysMatchTheEvaluatedKeys) {
  auto a = Accounts();
  AddAccount(*a, "1000008",
             "\xE0\xFF\x9A\xDF stra\xDF"
             "e",
             1.0);
  ASSERT_TRUE(a->Unlock().ok());
  const std::pair<const char*, const char*> keys[] = {
      {"UPPER(NAME)", "UPPER(NAME) + \"\""},
      {"name", "NAME + \"\""},
      {"upper( konten->name )", "UPPER(LEFT(NAME, 20))"},
      {"KONTO", "KONTO + \"\""},
  };
  std::string buffer(40, 'x');
  auto walk = [&](const char* key, const char* name) {
    EXPECT_TRUE(a->CreateIndex(IndexOn(key, name)).ok());
    std::vector<std::pair<std::string, RecNo>> out;
    EXPECT_TRUE(a->GoTop().ok());
    while (!a->eof()) {
      out.push_back({a->KeyValue().value_or("?"), a->recno()});
      EXPECT_TRUE(a->KeyValue(buffer).ok());
      EXPECT_EQ(buffer, out.back().first);
      EXPECT_TRUE(a->Skip(1).ok());
    }
    EXPECT_TRUE(a->KeyValue(buffer).ok());
    EXPECT_EQ(buffer, "");  // at the end
    return out;
  };
  for (const auto& [direct, evaluated] : keys) {
    SCOPED_TRACE(direct);
    const auto got = walk(direct, "DIRECT");
    EXPECT_EQ(got.size(), 8u);
    EXPECT_EQ(got, walk(evaluated, "EVAL"));
  }
}

// Large tables are keyed by several threads: same result, same settings.
TEST_P(WorkAreaTest, LargeIndexBuildMatchesTheRecords) {
  auto a = OpenArea(ShareMode::kExclusive);
  constexpr int kCount = 60000;
  const char* names[] = {"Ma", "Maier", "m\xFCller", "Zebra"};
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(a->AppendBlank().ok());
    ASSERT_TRUE(a->Put("KONTO", Value(std::to_string(1000000 + (i * 7919) % kCount))).ok());
    ASSERT_TRUE(a->Put("NAME", Value(names[i % 4])).ok());
  }
  CurrentSettings().exact = true;  // "Maier" = "Ma" is false now
  ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO", "NAME = \"Ma\"")).ok());
  CurrentSettings().exact = false;
  std::vector<RecNo> seq = Sequence(*a);
  ASSERT_EQ(seq.size(), static_cast<size_t>(kCount / 4));
  std::string previous;
  for (RecNo r : seq) {
    ASSERT_TRUE(a->Goto(r).ok());
    ASSERT_EQ(a->Get("NAME")->AsString().substr(0, 3), "Ma ");
    const std::string konto = a->Get("KONTO")->AsString();
    ASSERT_LT(previous, konto);
    previous = konto;
  }
  // Every record, sorted by several threads as well.
  ASSERT_TRUE(a->CreateIndex(IndexOn("NAME + KONTO", "KALL")).ok());
  seq = Sequence(*a);
  ASSERT_EQ(seq.size(), static_cast<size_t>(kCount));
  previous.clear();
  for (RecNo r : seq) {
    ASSERT_TRUE(a->Goto(r).ok());
    const std::string key = a->Get("NAME")->AsString() + a->Get("KONTO")->AsString();
    ASSERT_LT(previous, key);
    previous = key;
  }
  // Few keys, each many times: equal keys stay in record order.
  ASSERT_TRUE(a->CreateIndex(IndexOn("NAME", "KNAME")).ok());
  seq = Sequence(*a);
  ASSERT_EQ(seq.size(), static_cast<size_t>(kCount));
  std::pair<std::string, RecNo> last;
  for (RecNo r : seq) {
    ASSERT_TRUE(a->Goto(r).ok());
    std::pair<std::string, RecNo> entry{a->Get("NAME")->AsString(), r};
    ASSERT_LT(last, entry);
    last = std::move(entry);
  }
}

TEST_P(WorkAreaTest, SeekExactSoftLastAndPrefix) {
  auto a = Accounts();
  ASSERT_TRUE(a->CreateIndex(IndexOn("UPPER(NAME)", "KNAME")).ok());
  AddAccount(*a, "1000008", "Maier", 1);
  AddAccount(*a, "1000009", "MAIER", 1);
  // Order by UPPER(NAME): ABC(4) ABC(5) BAUM(7) MAIER(1) MAIER(8) MAIER(9) MÜLLER(2) ZEBRA(3)
  // ÄPFEL(6)
  struct SeekCase {
    const char* key;
    bool soft;
    bool last;
    bool found;
    RecNo lands_on;  // 0: EOF
  };
  const SeekCase cases[] = {
      {"MAIER", false, false, true, 1}, {"MAIER", false, true, true, 9},
      {"MA", false, false, true, 1},  // a shorter key matches by prefix
      {"M\xDC", false, false, true, 2}, {"MB", false, false, false, 0},
      {"MB", true, false, false, 2},  // soft: the next greater key
      {"\xFF", true, false, false, 0},  {"", false, false, true, 4},
      {"ABC", false, true, true, 5},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.key);
    Result<bool> found = a->Seek(Value(c.key), {.soft = c.soft, .last = c.last});
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    EXPECT_EQ(*found, c.found);
    EXPECT_EQ(a->found(), c.found);
    EXPECT_EQ(a->eof(), c.lands_on == 0);
    if (c.lands_on != 0) {
      EXPECT_EQ(a->recno(), c.lands_on);
    }
  }
  CurrentSettings().soft_seek = true;  // the thread's setting when the call leaves it open
  EXPECT_FALSE(*a->Seek(Value("MB")));
  EXPECT_EQ(a->recno(), 2u);
  EXPECT_EQ(a->KeyExpression(), "UPPER(NAME)");
  EXPECT_EQ(*a->KeyValue(), std::string("M\xDCLLER") + std::string(14, ' '));
}

TEST_P(WorkAreaTest, ScopesFiltersAndHiddenDeletedRecords) {
  auto a = Accounts();
  ASSERT_TRUE(a->CreateIndex(IndexOn("UPPER(NAME)", "KNAME")).ok());
  ASSERT_TRUE(a->Goto(1).ok());  // Maier
  ASSERT_TRUE(a->Delete().ok());
  // UPPER order: ABC(4) ABC(5) BAUM(7) MAIER(1) MÜLLER(2) ZEBRA(3) ÄPFEL(6)
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{4, 5, 7, 1, 2, 3, 6}));
  CurrentSettings().deleted_hidden = true;
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{4, 5, 7, 2, 3, 6}));
  ASSERT_TRUE(a->SetScope(Value("B"), Value("M")).ok());
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{7, 2}));
  EXPECT_EQ(BackwardSequence(*a), (std::vector<RecNo>{2, 7}));
  EXPECT_FALSE(*a->Seek(Value("MAIER")));  // hidden: the next record does not match
  ASSERT_TRUE(a->SetScope(std::nullopt, std::nullopt).ok());
  a->SetFilter([](WorkArea& w) { return w.Get("BETRAG")->AsNumber() < 96; });
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{5, 7, 6}));
  ASSERT_TRUE(a->SetOrder(0).ok());
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{5, 6, 7}));
  a->SetFilter(nullptr);
  CurrentSettings().deleted_hidden = false;
  ASSERT_TRUE(a->Goto(1).ok());
  ASSERT_TRUE(a->Recall().ok());
  EXPECT_FALSE(a->deleted());
}

// A long skip back asks for its records in batches; it must land where as
// many single steps land: past hidden records, at the scope's top and at the
// start of the order, from a record the order stands on and from a Goto.
TEST_P(WorkAreaTest, LongSkipsBackLandWhereSingleStepsLand) {
  auto a = OpenArea(ShareMode::kExclusive);
  std::mt19937 rng(11);
  // Enough records for several index pages, so that walks cross pages; the
  // walks stay within the first few of them.
  for (int i = 1; i <= 600; ++i) {
    AddAccount(*a, std::to_string(1000000 + i), "N" + std::to_string(rng() % 40), i);
  }
  ASSERT_TRUE(a->CreateIndex(IndexOn("UPPER(NAME)", "KNAME")).ok());
  for (RecNo i = 1; i <= 600; i += 1 + rng() % 5) {
    ASSERT_TRUE(a->Goto(i).ok());
    ASSERT_TRUE(a->Delete().ok());
  }
  CurrentSettings().deleted_hidden = true;
  struct Landing {
    RecNo recno;
    bool bof;
    bool eof;
    bool operator==(const Landing&) const = default;
  };
  auto landing = [&] { return Landing{a->recno(), a->bof(), a->eof()}; };
  for (const char* setup : {"plain", "scope", "filter"}) {
    ASSERT_TRUE(a->SetScope(std::nullopt, std::nullopt).ok());
    a->SetFilter(nullptr);
    if (std::string(setup) == "scope") {
      ASSERT_TRUE(a->SetScope(Value("N1"), Value("N3")).ok());
    }
    if (std::string(setup) == "filter") {
      a->SetFilter([](WorkArea& w) { return static_cast<int>(w.Get("BETRAG")->AsNumber()) % 3; });
    }
    const std::vector<RecNo> visible = Sequence(*a);
    ASSERT_GT(visible.size(), 60u) << setup;
    for (size_t start = 0; start < 60; start += 3) {
      for (long n : {2L, 5L, 16L, 17L, 40L, 500L}) {
        SCOPED_TRACE(testing::Message() << setup << " from " << start << " back " << n);
        // Reached by walking (the order stands on it) or by Goto.
        const bool by_goto = (start / 3) % 2 == 1;
        auto go_to_start = [&] {
          if (by_goto) {
            ASSERT_TRUE(a->Goto(visible[start]).ok());
          } else {
            ASSERT_TRUE(a->GoTop().ok());
            ASSERT_TRUE(a->Skip(static_cast<long>(start)).ok());
          }
          ASSERT_EQ(a->recno(), visible[start]);
        };
        go_to_start();
        ASSERT_TRUE(a->Skip(-n).ok());
        const Landing batched = landing();
        go_to_start();
        for (long i = 0; i < n; ++i) ASSERT_TRUE(a->Skip(-1).ok());
        EXPECT_EQ(batched, landing());
        EXPECT_EQ(a->recno(), visible[start >= static_cast<size_t>(n) ? start - n : 0]);
        // The order stands where the area does: the next steps agree too.
        ASSERT_TRUE(a->Skip(1).ok());
        const RecNo after_single = a->recno();
        go_to_start();
        ASSERT_TRUE(a->Skip(-n).ok());
        ASSERT_TRUE(a->Skip(1).ok());
        EXPECT_EQ(a->recno(), after_single);
      }
    }
  }
}

TEST_P(WorkAreaTest, SharedWritesNeedTheRecordLock) {
  Accounts().reset();
  auto one = OpenArea(ShareMode::kShared, "EINS");
  auto two = OpenArea(ShareMode::kShared, "ZWEI");
  ASSERT_TRUE(one->Goto(3).ok());
  EXPECT_EQ(one->Put("NAME", Value("x")).kind(), Status::Kind::kLocked);
  ASSERT_TRUE(*one->LockRecord());
  EXPECT_FALSE(*two->LockRecord(3));  // one attempt, no waiting
  EXPECT_FALSE(*two->LockFile());
  ASSERT_TRUE(one->Put("NAME", Value("Neu")).ok());
  ASSERT_TRUE(*one->LockRecord(4));  // gives up record 3
  EXPECT_TRUE(*two->LockRecord(3));
  EXPECT_FALSE(*one->LockRecord(3));
  ASSERT_TRUE(two->Goto(3).ok());
  EXPECT_EQ(two->Get("NAME")->AsString().substr(0, 3), "Neu");
  // Append locks the new record for its area and gives up the earlier lock.
  ASSERT_TRUE(two->AppendBlank().ok());
  const RecNo added = two->recno();
  EXPECT_EQ(added, 8u);
  EXPECT_TRUE(two->record_locked(added));
  EXPECT_FALSE(two->record_locked(3));
  EXPECT_FALSE(*one->LockRecord(added));
  ASSERT_TRUE(two->Put("KONTO", Value("1000008")).ok());
  ASSERT_TRUE(two->Unlock().ok());
  EXPECT_TRUE(*one->LockFile());
  EXPECT_FALSE(*two->LockRecord(1));
  ASSERT_TRUE(one->Unlock().ok());
  EXPECT_TRUE(*two->LockRecord(1));
  EXPECT_EQ(*one->RecordCount(), 8u);
}

TEST_P(WorkAreaTest, FileLockNarrowsToOneRecordWithoutLettingGo) {
  Accounts().reset();
  auto one = OpenArea(ShareMode::kShared, "EINS");
  auto two = OpenArea(ShareMode::kShared, "ZWEI");
  ASSERT_TRUE(*one->LockFile());
  ASSERT_TRUE(one->AppendBlank().ok());
  const RecNo added = one->recno();
  ASSERT_TRUE(one->Put("NAME", Value("Neu")).ok());
  ASSERT_TRUE(*one->NarrowLockToRecord(added));  // writes the pending change
  EXPECT_FALSE(one->file_locked());
  EXPECT_TRUE(one->record_locked(added));
  EXPECT_FALSE(*two->LockRecord(added));
  EXPECT_FALSE(*two->LockFile());
  // Every other record, the first and the last among them, is free again.
  for (RecNo other : {RecNo{1}, RecNo{3}, added - 1}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(*two->LockRecord(other));
  }
  ASSERT_TRUE(two->Unlock().ok());
  ASSERT_TRUE(two->Goto(added).ok());
  EXPECT_EQ(two->Get("NAME")->AsString().substr(0, 3), "Neu");
  ASSERT_TRUE(one->Put("KONTO", Value("1000008")).ok());  // still under its lock
  ASSERT_TRUE(one->Unlock().ok());
  EXPECT_TRUE(*two->LockFile());
  // Without a file lock it is one attempt at the record's lock.
  EXPECT_FALSE(*one->NarrowLockToRecord(2));
  ASSERT_TRUE(two->Unlock().ok());
  EXPECT_TRUE(*one->NarrowLockToRecord(2));
  EXPECT_TRUE(one->record_locked(2));
}

// A program that stops while it holds the append byte must not hold our
// append for good: the wait ends at its bound, refused and unwritten, and
// the next append after the holder let go goes through.
TEST_P(WorkAreaTest, AppendWaitsForAHungHolderOnlyUpToTheBound) {
  Accounts().reset();
  auto one = OpenArea(ShareMode::kShared, "EINS");
  const auto bytes = [&] {
    std::ifstream in(one->path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const uint64_t append_byte =
      GetParam() == TableEngine::kDbfNtx ? uint64_t{1000000000} : uint64_t{0x7FFFFFFE};
  Result<TableFile> other = TableFile::Open(one->path(), ShareMode::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(*other->TryLockWrite(append_byte, 1));
  TableFile::SetLockWaitBound(std::chrono::milliseconds(200));
  const uint32_t count = *one->RecordCount();
  const std::string before = bytes();
  const Status refused = one->AppendBlank();
  TableFile::SetLockWaitBound(std::chrono::milliseconds(kDefaultLockWaitMs));
  EXPECT_EQ(refused.kind(), Status::Kind::kLocked) << refused.message();
  EXPECT_EQ(bytes(), before);
  ASSERT_TRUE(other->Unlock(append_byte, 1).ok());
  ASSERT_TRUE(one->AppendBlank().ok());
  EXPECT_EQ(*one->RecordCount(), count + 1);
}

// Another work area's file lock promises it that nobody writes the table:
// an append waits its turn (refused, nothing written) instead of adding a
// record that nobody holds a lock on.
TEST_P(WorkAreaTest, AppendUnderAnotherAreasFileLockIsRefusedUnwritten) {
  Accounts().reset();
  auto one = OpenArea(ShareMode::kShared, "EINS");
  auto two = OpenArea(ShareMode::kShared, "ZWEI");
  const auto bytes = [&] {
    std::ifstream in(one->path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const uint32_t count = *one->RecordCount();
  const std::string before = bytes();
  ASSERT_TRUE(*two->LockFile());
  const Status refused = one->AppendBlank();
  EXPECT_EQ(refused.kind(), Status::Kind::kLocked) << refused.message();
  EXPECT_EQ(bytes(), before);
  ASSERT_TRUE(two->Unlock().ok());
  ASSERT_TRUE(one->AppendBlank().ok());
  EXPECT_EQ(one->recno(), count + 1);
  EXPECT_TRUE(one->record_locked(count + 1));
  // The new record is held: the other area's file lock waits for it.
  EXPECT_FALSE(*two->LockFile());
  ASSERT_TRUE(one->Unlock().ok());
  EXPECT_TRUE(*two->LockFile());
  ASSERT_TRUE(two->Unlock().ok());
}

TEST_P(WorkAreaTest, ShareModesAreEnforcedAtOpen) {
  struct ModeCase {
    ShareMode held;
    ShareMode asked;
    bool opens;
  };
  const ModeCase cases[] = {
      {ShareMode::kShared, ShareMode::kShared, true},
      {ShareMode::kShared, ShareMode::kReadOnly, true},
      {ShareMode::kShared, ShareMode::kExclusive, false},
      {ShareMode::kExclusive, ShareMode::kShared, false},
      {ShareMode::kExclusive, ShareMode::kReadOnly, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.held) * 10 + static_cast<int>(c.asked));
    auto held = OpenArea(c.held);
    Result<std::unique_ptr<WorkArea>> asked =
        WorkArea::Open({Table(), "ZWEI", c.asked, GetParam(), {}});
    EXPECT_EQ(asked.ok(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(asked.status().kind(), Status::Kind::kLocked);
      EXPECT_NE(asked.status().message().find("konten"), std::string::npos);
    }
  }
}

TEST_P(WorkAreaTest, CreatingOverATableInUseIsRefused) {
  auto a = Accounts(ShareMode::kShared);
  const Status s = WorkArea::Create(Table(), AccountFields(), GetParam());
  EXPECT_EQ(s.kind(), Status::Kind::kLocked);
  EXPECT_EQ(*a->RecordCount(), 7u);
  ASSERT_TRUE(a->Goto(2).ok());
  ASSERT_TRUE(*a->LockRecord());
  EXPECT_TRUE(a->Put("NOTIZ", Value("still there")).ok());
}

TEST_P(WorkAreaTest, ZapAndPackNeedExclusiveAndKeepOrdersRight) {
  Accounts().reset();
  {
    auto shared = OpenArea(ShareMode::kShared);
    EXPECT_EQ(shared->Pack().kind(), Status::Kind::kAccessDenied);
    EXPECT_EQ(shared->Zap().kind(), Status::Kind::kAccessDenied);
  }
  auto a = OpenArea(ShareMode::kExclusive);
  ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO")).ok());
  for (RecNo r : {2u, 4u, 5u}) {
    ASSERT_TRUE(a->Goto(r).ok());
    ASSERT_TRUE(a->Delete().ok());
  }
  ASSERT_TRUE(a->Pack().ok());
  EXPECT_EQ(*a->RecordCount(), 4u);
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{1, 2, 3, 4}));
  ASSERT_TRUE(a->Seek(Value("1000006")).ok());
  EXPECT_EQ(a->recno(), 3u);
  ASSERT_TRUE(a->Zap().ok());
  EXPECT_EQ(*a->RecordCount(), 0u);
  EXPECT_TRUE(Sequence(*a).empty());
  AddAccount(*a, "1000001", "x", 1);
  EXPECT_TRUE(*a->Seek(Value("1000001")));
}

TEST_P(WorkAreaTest, AppendFromCopiesFieldsByNameWithDeletedMark) {
  {
    auto a = Accounts();
    ASSERT_TRUE(a->Goto(2).ok());
    ASSERT_TRUE(a->Put("NOTIZ", Value("Memo zwei")).ok());
    ASSERT_TRUE(a->Delete().ok());
  }
  const std::filesystem::path target = dir_ / "ziel.dbf";
  ASSERT_TRUE(
      WorkArea::Create(
          target,
          {{"NAME", 'C', 5, 0}, {"KONTO", 'C', 7, 0}, {"NOTIZ", 'M', 10, 0}, {"NEU", 'L', 1, 0}},
          GetParam())
          .ok());
  auto source = OpenArea(ShareMode::kShared);
  Result<std::unique_ptr<WorkArea>> dest =
      WorkArea::Open({target, "", ShareMode::kShared, GetParam(), {}});
  ASSERT_TRUE(dest.ok());
  ASSERT_TRUE((*dest)->AppendFrom(*source).ok());
  EXPECT_EQ(*(*dest)->RecordCount(), 7u);
  ASSERT_TRUE((*dest)->Goto(2).ok());
  EXPECT_TRUE((*dest)->deleted());
  EXPECT_EQ((*dest)->Get("NAME")->AsString(),
            "m\xFCl"
            "le");
  EXPECT_EQ((*dest)->Get("KONTO")->AsString(), "1000002");
  EXPECT_EQ((*dest)->Get("NOTIZ")->AsString(), "Memo zwei");
  ASSERT_TRUE((*dest)->Goto(3).ok());
  EXPECT_FALSE((*dest)->deleted());
  EXPECT_FALSE((*dest)->record_locked(7));
}

// Another program's index over a function this one does not know is kept
// as it is and named; the table opens for reading only.
TEST_P(WorkAreaTest, IndexWithUnknownFunctionIsKeptAndNamedAtOpen) {
  Accounts().reset();
  if (GetParam() == TableEngine::kDbfNtx) {
    NtxCreateOptions o;
    o.key_expression = "SOUNDEX(NAME)";
    o.key_length = 4;
    ASSERT_TRUE(CreateNtx(Ntx("bad.ntx"), o, {}).ok());
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({Table(), "", ShareMode::kShared, GetParam(), {Ntx("bad.ntx")}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ((*a)->order_count(), 1);  // the kept one's place
    ExpectHeldReadOnly(**a, Ntx("bad.ntx"), "bad", "SOUNDEX");
  }
  auto a = OpenArea(ShareMode::kExclusive);
  Result<int> created = a->CreateIndex(IndexOn("UPPER(NOSUCH)", "KBAD"));
  ASSERT_FALSE(created.ok());
  EXPECT_NE(created.status().message().find("NOSUCH"), std::string::npos);
}

// The key width of an NTX comes from its header; NTX keeps numbers as text,
// so a numeric key wider than a number's text is kept as it is, naming the
// file, and the table takes no write.
TEST_P(WorkAreaTest, NumericNtxKeysWiderThanANumberAreKeptAtOpen) {
  if (GetParam() != TableEngine::kDbfNtx) GTEST_SKIP() << "CDX keeps numbers in 8 bytes";
  struct WidthCase {
    const char* key;
    int key_length;
    bool opens;
    double sought;  // finds record 1 once rebuilt
  };
  const WidthCase cases[] = {
      {"VAL(KONTO)", 200, false, 0},  {"VAL(KONTO)", 61, false, 0},
      {"BETRAG", 64, false, 0},       {"VAL(KONTO)", 60, true, 1000001},
      {"BETRAG", 12, true, 99},       {"BETRAG * 2", 30, true, 198},
      {"VAL(KONTO)", 10, true, 1000001},
  };
  Accounts().reset();
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.key_length));
    NtxCreateOptions o;
    o.key_expression = c.key;
    o.key_length = c.key_length;
    o.key_type = 'N';
    ASSERT_TRUE(CreateNtx(Ntx("zahl.ntx"), o, {}).ok());
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({Table(), "", ShareMode::kExclusive, GetParam(), {Ntx("zahl.ntx")}});
    if (!c.opens) {
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      EXPECT_EQ((*a)->order_count(), 1);  // the kept one's place
      ExpectHeldReadOnly(**a, Ntx("zahl.ntx"), "zahl", "breiter als eine Zahl");
      continue;
    }
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    ASSERT_TRUE((*a)->Reindex().ok());
    Result<bool> found = (*a)->Seek(Value(c.sought));
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    EXPECT_TRUE(*found);
    EXPECT_EQ((*a)->recno(), 1u);
  }
}

// A text order wider than any number's text, sought with every type: the
// key is made in the order's width.
TEST_P(WorkAreaTest, WideTextOrderTakesSeeksOfEveryType) {
  auto a = Accounts();
  ASSERT_TRUE(a->Put("NAME", Value("13")).ok());
  ASSERT_TRUE(a->CreateIndex(IndexOn("PADR(NAME,200)", "KWIDE")).ok());
  struct SeekCase {
    Value key;
    bool found;
  };
  const SeekCase cases[] = {
      {Value("Maier"), true},
      {Value(12.5), false},  // the number right-aligned in 200 places
      {Value(Date::FromYmd(2024, 1, 4)), false},
      {Value(true), false},
      {Value(std::string(300, 'Z')), false},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.key.type());
    Result<bool> found = a->Seek(c.key, {.soft = false});
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    EXPECT_EQ(*found, c.found);
  }
  // Every record keeps its one key through a change and a rebuild.
  ASSERT_TRUE(a->Goto(2).ok());
  ASSERT_TRUE(a->Put("NAME", Value("Zander")).ok());
  ASSERT_TRUE(a->Reindex().ok());
  EXPECT_EQ(Sequence(*a).size(), 7u);
  ASSERT_TRUE(a->Seek(Value("Zander")).ok());
  EXPECT_EQ(a->recno(), 2u);
}

TEST_P(WorkAreaTest, ReindexRepairsAnOrderLeftBehind) {
  auto a = Accounts();
  ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO")).ok());
  // An entry lost, as a crash between record and index write leaves it.
  ASSERT_TRUE(a->Goto(7).ok());
  Order* order = a->CurrentOrder();
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(order->index->Remove("1000007", 7).ok());
  EXPECT_EQ(Sequence(*a).size(), 6u);
  ASSERT_TRUE(a->Reindex().ok());
  EXPECT_EQ(Sequence(*a), (std::vector<RecNo>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_P(WorkAreaTest, OwnCdxIsMarkedInTheHeaderAndReopensWithTheTable) {
  {
    auto a = Accounts();
    ASSERT_TRUE(a->CreateIndex(IndexOn("KONTO", "KKONTO")).ok());
  }
  Result<std::unique_ptr<DbfFile>> raw = DbfFile::Open(Table(), ShareMode::kReadOnly);
  ASSERT_TRUE(raw.ok());
  const bool fox = GetParam() == TableEngine::kFoxCdx;
  EXPECT_EQ(((*raw)->header().flags & kDbfFlagStructuralCdx) != 0, fox);
  raw->reset();
  auto a = OpenArea(ShareMode::kShared);
  EXPECT_EQ(a->order_count(), fox ? 1 : 0);
}

// Upper layers keep notes of locks; every way a lock ends must reach them.
TEST_P(WorkAreaTest, EndedLocksAndClosesReachTheEventHook) {
  auto a = Accounts(ShareMode::kShared);
  struct Seen {
    TableEventKind kind;
    RecNo recno;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  struct HookScope {
    ~HookScope() { SetTableEventHook({}); }
  } scope;
  SetTableEventHook([&](const TableEvent& e) {
    EXPECT_EQ(e.table, Table());
    seen.push_back({e.kind, e.recno});
  });
  ASSERT_TRUE(*a->LockRecord(2));
  ASSERT_TRUE(*a->LockRecord(3));  // gives up 2
  ASSERT_TRUE(*a->LockFile());     // gives up 3
  ASSERT_TRUE(a->Unlock().ok());
  ASSERT_TRUE(a->Unlock().ok());  // nothing left to end
  ASSERT_TRUE(*a->LockRecord(4));
  ASSERT_TRUE(a->AppendBlank().ok());  // gives up 4, holds the new record
  ASSERT_TRUE(a->Close().ok());
  a.reset();
  const TableEventKind released = TableEventKind::kLocksReleased;
  EXPECT_EQ(seen, (std::vector<Seen>{{released, 2},
                                     {released, 3},
                                     {released, 0},
                                     {released, 4},
                                     {TableEventKind::kClosed, 0}}));
  SetTableEventHook({});
  seen.clear();
  auto b = OpenArea(ShareMode::kShared);
  ASSERT_TRUE(*b->LockRecord(1));
  ASSERT_TRUE(b->Close().ok());
  EXPECT_TRUE(seen.empty());
}

// A walk that turns back enters its pages again; only a walk that keeps
// entering pages in one direction can be caught in a cycle. Both share
// modes, since a shared order walks under its own rules.
TEST_P(WorkAreaTest, WalkThatTurnsBackIsNoPageCycle) {
  for (ShareMode mode : {ShareMode::kExclusive, ShareMode::kShared}) {
    SCOPED_TRACE(mode == ShareMode::kShared ? "shared" : "exclusive");
    std::filesystem::remove(Table());
    std::filesystem::remove(dir_ / "konten.cdx");
    ASSERT_TRUE(WorkArea::Create(Table(), AccountFields(), GetParam()).ok());
    auto a = OpenArea(mode);
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 400; ++i) {
      AddAccount(*a, std::to_string(1000000 + i), "Name " + std::to_string((i * 37) % 400), i);
    }
    ASSERT_TRUE(a->Unlock().ok());
    Result<int> made = a->CreateIndex(IndexOn("UPPER(NAME)", "walk"));
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    std::vector<RecNo> forward;
    ASSERT_TRUE(a->GoTop().ok());
    for (int i = 0; i < 150; ++i) {
      forward.push_back(a->recno());
      ASSERT_TRUE(a->Skip(1).ok());
    }
    // Back to the top one step at a time, then down and up again.
    for (int round = 0; round < 3; ++round) {
      for (int i = 149; i >= 0; --i) {
        Status s = a->Skip(-1);
        ASSERT_TRUE(s.ok()) << s.ToString();
        ASSERT_EQ(a->recno(), forward[static_cast<size_t>(i)]);
      }
      for (int i = 1; i <= 150; ++i) {
        Status s = a->Skip(1);
        ASSERT_TRUE(s.ok()) << s.ToString();
        if (i < 150) {
          ASSERT_EQ(a->recno(), forward[static_cast<size_t>(i)]);
        }
      }
    }
    ASSERT_TRUE(a->Close().ok());
    if (GetParam() == TableEngine::kDbfNtx) std::filesystem::remove(dir_ / "walk.ntx");
  }
}

// Keys of the engine's full width, made from an expression and straight
// from one field (UPPER), of random bytes: every record is found by a seek
// of its own text, and by one longer than the key, which is cut to it;
// records added under the open orders as well as built into them.
TEST_P(WorkAreaTest, FullWidthKeysFindEveryRecord) {
  const bool ntx = GetParam() == TableEngine::kDbfNtx;
  const int whole = 240;   // the widest key an order is made with, either format
  const int direct = 240;  // a text field of that width, keyed as it stands
  const std::filesystem::path table = dir_ / "breit.dbf";
  ASSERT_TRUE(WorkArea::Create(table,
                               {{"A", 'C', static_cast<uint8_t>(whole / 2), 0},
                                {"B", 'C', static_cast<uint8_t>(whole / 2), 0},
                                {"W", 'C', static_cast<uint8_t>(direct), 0}},
                               GetParam())
                  .ok());
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto text = [&](int n) {
    std::string t(static_cast<size_t>(n), ' ');
    for (char& c : t) c = static_cast<char>(1 + rng() % 255);
    return t;
  };
  OpenOptions o{table, "BREIT", ShareMode::kExclusive, GetParam(), {}};
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(o);
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  auto add = [&](int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(a.AppendBlank().ok());
      ASSERT_TRUE(a.Put("A", Value(text(whole / 2))).ok());
      ASSERT_TRUE(a.Put("B", Value(text(whole / 2))).ok());
      ASSERT_TRUE(a.Put("W", Value(text(direct))).ok());
    }
    ASSERT_TRUE(a.Commit().ok());
  };
  add(150);
  auto index = [&](const char* key, const char* name) {
    IndexCreateOptions c;
    c.file = ntx ? dir_ / (std::string(name) + ".ntx") : std::filesystem::path();
    c.tag = name;
    c.key_expression = key;
    Result<int> n = a.CreateIndex(c);
    ASSERT_TRUE(n.ok()) << n.status().ToString();
  };
  index("A+B", "GANZ");
  index("UPPER(W)", "FELD");
  add(150);  // into both orders as they stand
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  ASSERT_EQ(*count, 300u);
  for (RecNo r = 1; r <= *count; ++r) {
    ASSERT_TRUE(a.Goto(r).ok());
    Result<Value> ka = a.Get("A"), kb = a.Get("B"), kw = a.Get("W");
    ASSERT_TRUE(ka.ok() && kb.ok() && kw.ok());
    const std::string key = ka->AsString() + kb->AsString();
    ASSERT_EQ(key.size(), static_cast<size_t>(whole));
    const std::string upper = GermanUpper(CodePage::k1252, kw->AsString());
    struct Sought {
      const char* order;
      std::string value;
    };
    for (const Sought& s : {Sought{"GANZ", key}, Sought{"GANZ", key + text(44)},
                            Sought{"FELD", upper}, Sought{"FELD", upper + text(9)}}) {
      SCOPED_TRACE(std::string(s.order) + " record " + std::to_string(r));
      ASSERT_TRUE(a.SetOrder(s.order).ok());
      Result<bool> found = a.Seek(Value(s.value));
      ASSERT_TRUE(found.ok()) << found.status().ToString();
      EXPECT_TRUE(*found);
      Result<Value> got = a.Get(std::string(s.order) == "GANZ" ? "A" : "W");
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(got->AsString(), std::string(s.order) == "GANZ" ? ka->AsString() : kw->AsString());
    }
    ASSERT_TRUE(a.SetOrder(0).ok());
  }
  ASSERT_TRUE(a.Close().ok());
}

// A memo of 16 MiB, every byte value but the DBT's end mark, goes in
// through Put and comes back whole after the table is opened again, with
// the memo written after it beside it.
TEST_P(WorkAreaTest, SixteenMebibyteMemoComesBackWhole) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::string big(size_t{16} << 20, ' ');
  for (char& c : big) {
    do {
      c = static_cast<char>(rng());
    } while (c == '\x1A' || c == '\0');
  }
  const std::string after = "danach";
  {
    auto a = OpenArea(ShareMode::kExclusive);
    ASSERT_NE(a, nullptr);
    AddAccount(*a, "1000001", "Maier", 1.0);
    ASSERT_TRUE(a->Put("NOTIZ", Value(big)).ok());
    AddAccount(*a, "1000002", "Baum", 2.0);
    ASSERT_TRUE(a->Put("NOTIZ", Value(after)).ok());
    ASSERT_TRUE(a->Close().ok());
  }
  auto a = OpenArea(ShareMode::kShared);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->Goto(1).ok());
  Result<Value> got = a->Get("NOTIZ");
  ASSERT_TRUE(got.ok()) << got.status().ToString();
  EXPECT_TRUE(got->AsString() == big) << got->AsString().size() << " bytes back";
  ASSERT_TRUE(a->Goto(2).ok());
  got = a->Get("NOTIZ");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->AsString(), after);
  ASSERT_TRUE(a->Close().ok());
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkAreaTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

// Each lock call of a shared append that can fail: the call's error is
// returned and no order keeps a change mark (a mark left would hold its slot
// for good and, once the area closes, make the next open rebuild the order).
// Before the record exists the table is as it was; after, the area stands
// on the new record, and its first flush puts the keys in.
TEST(AppendBlankFailureTest, EveryFailedLockCallEndsTheOrdersMarks) {
  const LockScheme& scheme = LockSchemeOf(TableEngine::kDbfNtx);
  struct Case {
    const char* what;
    TableFile::LockCall call;
    uint64_t offset;  // record 2 is the one the append adds
    bool record_made;
  } cases[] = {
      {"release of the earlier record's lock", TableFile::LockCall::kUnlock, scheme.RecordOffset(1),
       false},
      {"append lock", TableFile::LockCall::kLock, scheme.append_offset, false},
      {"new record's lock", TableFile::LockCall::kTryLock, scheme.RecordOffset(2), false},
      {"release of the append lock", TableFile::LockCall::kUnlock, scheme.append_offset, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestTempDir dir;
    ASSERT_TRUE(WorkArea::Create(dir / "konten.dbf", AccountFields(), TableEngine::kDbfNtx).ok());
    const auto slot_bits = [&] {
      std::ifstream in(dir / "konto.ntx", std::ios::binary);
      uint8_t b[4] = {};
      in.seekg(ntx::kOffChangeSlots);
      in.read(reinterpret_cast<char*>(b), 4);
      return ntx::Get32(b);
    };
    {
      Result<std::unique_ptr<WorkArea>> made =
          WorkArea::Open({dir / "konten.dbf", "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
      ASSERT_TRUE(made.ok());
      WorkArea* a = made->get();
      ASSERT_TRUE(a->AppendBlank().ok());
      ASSERT_TRUE(a->Put("KONTO", Value("1000001")).ok());
      ASSERT_TRUE(a->CreateIndex({dir / "konto.ntx", "", "KONTO", "", false}).ok());
      ASSERT_TRUE(a->Close().ok());
    }
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(
        {dir / "konten.dbf", "", ShareMode::kShared, TableEngine::kDbfNtx, {dir / "konto.ntx"}});
    ASSERT_TRUE(opened.ok());
    WorkArea* a = opened->get();
    ASSERT_TRUE(a->Goto(1).ok());
    ASSERT_TRUE(*a->LockRecord());

    TableFile::FailLockCall(c.call, "konten.dbf", c.offset);
    Status s = a->AppendBlank();
    TableFile::FailLockCall(c.call, "", 0);
    EXPECT_EQ(s.kind(), Status::Kind::kIoError) << s.ToString();
    if (c.record_made) {
      EXPECT_EQ(a->recno(), 2u);
      ASSERT_TRUE(a->Unlock().ok());
    }
    EXPECT_EQ(slot_bits(), 0u);
    EXPECT_EQ(*a->RecordCount(), c.record_made ? 2u : 1u);
    ExpectOrdersWhole(*a, 1);
    ASSERT_TRUE(a->Close().ok());
    // Nothing for the next open to rebuild.
    auto again = WorkArea::Open(
        {dir / "konten.dbf", "", ShareMode::kShared, TableEngine::kDbfNtx, {dir / "konto.ntx"}});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE((*again)->OrderAt(1).index->interruption().ok());
    EXPECT_EQ(slot_bits(), 0u);
  }
}

// A CDX of the table's name left from an older table: the table's create
// removes it, and one that comes with a table it does not belong to is
// refused by name, or, where its tags may be another program's that this
// one cannot follow (over fields the table lacks, of another key length),
// kept and named with the table open for reading only.
TEST(StructuralCdxTest, LeftoverOfAnOlderTable) {
  TestTempDir dir;
  const std::filesystem::path table = dir / "konten.dbf";
  const auto open = [&] {
    return WorkArea::Open({table, "", ShareMode::kShared, TableEngine::kFoxCdx, {}});
  };
  const auto old_table_with_tag = [&] {
    ASSERT_TRUE(WorkArea::Create(table, {{"NAME", 'C', 20, 0}, {"BETRAG", 'N', 12, 2}},
                                 TableEngine::kFoxCdx)
                    .ok());
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((*a)->AppendBlank().ok());
    ASSERT_TRUE((*a)->CreateIndex({{}, "NAME", "UPPER(NAME)", "", false}).ok());
    ASSERT_TRUE((*a)->CreateIndex({{}, "BETRAG", "BETRAG", "", false}).ok());
    ASSERT_TRUE((*a)->Close().ok());
    ASSERT_TRUE(std::filesystem::exists(dir / "konten.cdx"));
  };

  old_table_with_tag();
  ASSERT_TRUE(WorkArea::Create(table, {{"KONTO", 'C', 7, 0}}, TableEngine::kFoxCdx).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "konten.cdx"));
  Result<std::unique_ptr<WorkArea>> fresh = open();
  ASSERT_TRUE(fresh.ok()) << fresh.status().ToString();
  EXPECT_EQ((*fresh)->order_count(), 0);
  fresh->reset();

  // Another program's new table beside our old CDX: tags over fields the
  // table lacks, or of another key length or type.
  const std::vector<std::vector<FieldDescriptor>> others = {
      {{"KONTO", 'C', 7, 0}},
      {{"NAME", 'C', 30, 0}, {"BETRAG", 'N', 12, 2}},
      {{"NAME", 'C', 20, 0}, {"BETRAG", 'C', 12, 0}},
  };
  for (const std::vector<FieldDescriptor>& fields : others) {
    SCOPED_TRACE(fields.front().name + std::to_string(fields.front().length));
    old_table_with_tag();
    ASSERT_TRUE(WorkArea::Create(dir / "neu.dbf", fields, TableEngine::kFoxCdx).ok());
    std::filesystem::rename(dir / "neu.dbf", table);
    Result<std::unique_ptr<WorkArea>> a = open();
    if (a.ok() && fields.size() == 1) {  // tags over fields the table lacks
      ExpectHeldReadOnly(**a, dir / "konten.cdx", "NAME", "unbekanntes Feld NAME");
      ExpectHeldReadOnly(**a, dir / "konten.cdx", "BETRAG", "unbekanntes Feld BETRAG");
      continue;
    }
    if (a.ok()) {  // UPPER(NAME) of 20 bytes over a NAME of 30
      ASSERT_EQ(fields.front().length, 30);
      ASSERT_EQ((*a)->KeptOrders().size(), 1u);
      ExpectHeldReadOnly(**a, dir / "konten.cdx", "NAME", "Schlüssellänge 20 statt 30");
      continue;
    }
    EXPECT_EQ(fields.back().type, 'C');  // text for a tag of numbers
    EXPECT_EQ(a.status().kind(), Status::Kind::kCorruption) << a.status().ToString();
    EXPECT_NE(a.status().message().find((dir / "konten.cdx").string()), std::string::npos)
        << a.status().ToString();
  }
}

// Other programs leave the key type of a CDX tag unrecorded; the orders of a
// numeric or date key must still seek and walk by their binary keys, whose
// trailing zero bytes are no blanks.
TEST(ForeignOrdersTest, CdxTagsWithoutRecordedKeyTypeSeekNumbersAndDates) {
  TestTempDir dir;
  const std::filesystem::path table = dir / "konten.dbf";
  ASSERT_TRUE(WorkArea::Create(table, AccountFields(), TableEngine::kFoxCdx).ok());
  const double amounts[] = {5.0, 100.0, -3.0, 2.5, 64.0};
  const Date dates[] = {Date::FromYmd(2024, 1, 1), Date::FromYmd(1999, 12, 31),
                        Date::FromYmd(2024, 2, 29), Date::FromYmd(2000, 1, 1),
                        Date::FromYmd(2031, 7, 4)};
  {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(amounts[i])).ok());
      ASSERT_TRUE((*a)->Put("DATUM", Value(dates[i])).ok());
    }
    for (const char* key : {"BETRAG", "DATUM"}) {
      IndexCreateOptions o;
      o.tag = key;
      o.key_expression = key;
      ASSERT_TRUE((*a)->CreateIndex(o).ok());
    }
  }
  // Clear the key type byte (501) of each tag header, found by its key
  // expression at offset 512 of the header.
  const std::filesystem::path cdx = dir / "konten.cdx";
  std::string bytes;
  {
    std::ifstream in(cdx, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
  }
  int cleared = 0;
  for (const char* key : {"BETRAG", "DATUM"}) {
    const std::string pooled = std::string(key) + '\0';
    for (size_t at = bytes.find(pooled); at != std::string::npos; at = bytes.find(pooled, at + 1)) {
      if (at % 512 != 0 || at < 1024) continue;
      char& type = bytes[at - 512 + 501];
      EXPECT_TRUE(type == 'N' || type == 'D');
      type = '\0';
      ++cleared;
    }
  }
  ASSERT_EQ(cleared, 2);
  {
    std::ofstream out(cdx, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  Result<std::unique_ptr<WorkArea>> a =
      WorkArea::Open({table, "", ShareMode::kShared, TableEngine::kFoxCdx, {}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE((*a)->SetOrder("BETRAG").ok());
    EXPECT_TRUE((*a)->Seek(Value(amounts[i])).value_or(false));
    EXPECT_EQ((*a)->recno(), static_cast<RecNo>(i + 1));
    ASSERT_TRUE((*a)->SetOrder("DATUM").ok());
    EXPECT_TRUE((*a)->Seek(Value(dates[i])).value_or(false));
    EXPECT_EQ((*a)->recno(), static_cast<RecNo>(i + 1));
  }
  // Walks follow the values, not the bytes read as text.
  std::vector<RecNo> walk;
  ASSERT_TRUE((*a)->SetOrder("BETRAG").ok());
  ASSERT_TRUE((*a)->GoTop().ok());
  while (!(*a)->eof()) {
    walk.push_back((*a)->recno());
    ASSERT_TRUE((*a)->Skip(1).ok());
  }
  EXPECT_EQ(walk, (std::vector<RecNo>{3, 4, 1, 5, 2}));
}

// Orders rebuilt here from the fixtures' records must put the records in the
// sequence the other engine wrote: checks key expressions, 1252 case mapping,
// FOR conditions and descending tags against a foreign writer.
TEST(ForeignOrdersTest, RebuiltOrdersMatchTheForeignSequences) {
  ASSERT_TRUE(RequireTestData({"KUNDEN.dbf", "KUNDEN.dbt", "KUNDEN.expected.txt", "KUNDENK1.ntx",
                               "KUNDENK2.ntx", "KUNDENK3.ntx", "WERKE.dbf", "WERKE.fpt",
                               "WERKE.cdx", "WERKE.expected.txt"}));
  struct Table {
    const char* dbf;
    std::vector<const char*> files;
    const char* expected;
  };
  const Table tables[] = {
      {"KUNDEN.dbf",
       {"KUNDEN.dbt", "KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx"},
       "KUNDEN.expected.txt"},
      {"WERKE.dbf", {"WERKE.fpt", "WERKE.cdx"}, "WERKE.expected.txt"},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.dbf);
    TestTempDir dir;
    std::vector<std::filesystem::path> indexes;
    std::filesystem::copy_file(kFixtures / t.dbf, dir / t.dbf);
    for (const char* f : t.files) {
      std::filesystem::copy_file(kFixtures / f, dir / f);
      std::filesystem::permissions(dir / f, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
      if (std::string(f).ends_with(".ntx")) indexes.push_back(dir / f);
    }
    std::filesystem::permissions(dir / t.dbf, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const bool fox = std::string(t.dbf) == "WERKE.dbf";
    {
      Result<std::unique_ptr<WorkArea>> a =
          WorkArea::Open({dir / t.dbf, "", ShareMode::kExclusive,
                          fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx, indexes});
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      ASSERT_TRUE((*a)->Reindex().ok());
    }
    Result<std::string> dump = DumpTable(dir / t.dbf, indexes);
    ASSERT_TRUE(dump.ok());
    std::ifstream in(kFixtures / t.expected, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_TRUE(*dump == expected.str());
  }
}

// Walking the foreign orders through a work area, forwards, backwards and
// with deleted records hidden, gives the other engine's sequences.
TEST(ForeignOrdersTest, NavigationFollowsTheForeignSequences) {
  ASSERT_TRUE(RequireTestData({"KUNDEN.dbf", "KUNDEN.dbt", "KUNDEN.expected.txt", "KUNDENK1.ntx",
                               "KUNDENK2.ntx", "KUNDENK3.ntx", "WERKE.dbf", "WERKE.fpt",
                               "WERKE.cdx", "WERKE.expected.txt"}));
  struct Table {
    const char* dbf;
    std::vector<const char*> indexes;
    const char* expected;
    TableEngine engine;
  };
  const Table tables[] = {
      {"KUNDEN.dbf",
       {"KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx"},
       "KUNDEN.expected.txt",
       TableEngine::kDbfNtx},
      {"WERKE.dbf", {}, "WERKE.expected.txt", TableEngine::kFoxCdx},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.dbf);
    std::ifstream in(kFixtures / t.expected, std::ios::binary);
    std::map<int, std::vector<RecNo>> sequences;
    std::set<RecNo> deleted;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("rec ", 0) == 0) {
        std::istringstream fields(line.substr(4));
        RecNo recno;
        std::string mark;
        fields >> recno >> mark;
        if (mark[0] == '*') deleted.insert(recno);
      } else if (line.rfind("seq ", 0) == 0) {
        std::istringstream numbers(line.substr(4));
        int order;
        char colon;
        numbers >> order >> colon;
        RecNo r;
        while (numbers >> r) sequences[order].push_back(r);
      }
    }
    ASSERT_FALSE(sequences.empty());
    std::vector<std::filesystem::path> indexes;
    for (const char* i : t.indexes) indexes.push_back(kFixtures / i);
    Result<std::unique_ptr<WorkArea>> opened =
        WorkArea::Open({kFixtures / t.dbf, "", ShareMode::kReadOnly, t.engine, indexes});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    auto walk = [&a](int step) {
      std::vector<RecNo> seen;
      EXPECT_TRUE((step > 0 ? a.GoTop() : a.GoBottom()).ok());
      while (!(step > 0 ? a.eof() : a.bof()) && seen.size() < 10000) {
        seen.push_back(a.recno());
        EXPECT_TRUE(a.Skip(step).ok());
      }
      return seen;
    };
    for (auto& [order, want] : sequences) {
      SCOPED_TRACE(order);
      ASSERT_TRUE(a.SetOrder(order).ok());
      CurrentSettings().deleted_hidden = false;
      EXPECT_EQ(walk(+1), want);
      EXPECT_EQ(walk(-1), std::vector<RecNo>(want.rbegin(), want.rend()));
      CurrentSettings().deleted_hidden = true;
      std::vector<RecNo> visible;
      for (RecNo r : want) {
        if (!deleted.count(r)) visible.push_back(r);
      }
      EXPECT_EQ(walk(+1), visible);
      CurrentSettings().deleted_hidden = false;
    }
  }
}

TEST(TableContextTest, AreasAliasesAndScopes) {
  TestTempDir dir;
  ASSERT_TRUE(WorkArea::Create(dir / "a.dbf", {{"X", 'C', 1, 0}}, TableEngine::kDbfNtx).ok());
  TableContext& context = CurrentTableContext();
  Result<int> first =
      context.Use({dir / "a.dbf", "", ShareMode::kShared, TableEngine::kDbfNtx, {}});
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, 1);
  // The same table again under its write alias, as the system opens it.
  Result<int> second =
      context.Use({dir / "a.dbf", "A_S", ShareMode::kShared, TableEngine::kDbfNtx, {}});
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, 2);
  EXPECT_EQ(context.current(), 2);
  Result<int> dup = context.Use({dir / "a.dbf", "a", ShareMode::kShared, TableEngine::kDbfNtx, {}});
  EXPECT_EQ(dup.status().kind(), Status::Kind::kExists);
  ASSERT_TRUE(context.Select("a").ok());
  EXPECT_EQ(context.Current()->alias(), "A");
  EXPECT_EQ(context.Select("NONE").kind(), Status::Kind::kNotFound);
  ASSERT_TRUE(context.Select(0).ok());
  EXPECT_EQ(context.current(), 3);
  EXPECT_EQ(context.Current(), nullptr);
  {
    ContextScope window;
    TableContext& own = CurrentTableContext();
    EXPECT_NE(&own, &context);
    EXPECT_EQ(own.Find("A"), nullptr);
    ASSERT_TRUE(own.Use({dir / "a.dbf", "", ShareMode::kShared, TableEngine::kDbfNtx, {}}).ok());
  }
  EXPECT_EQ(&CurrentTableContext(), &context);
  EXPECT_EQ(context.current(), 3);
  ASSERT_TRUE(context.Close("A_S").ok());
  EXPECT_EQ(context.Find("A_S"), nullptr);
  EXPECT_NE(context.Find("A"), nullptr);
  ASSERT_TRUE(context.CloseAll().ok());
  EXPECT_EQ(context.LowestFree(), 1);
}

}  // namespace
}  // namespace plat::table
