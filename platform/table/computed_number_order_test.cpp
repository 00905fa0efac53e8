// Orders another xBase program wrote over whole numbers it computes
// (testdata/foreign-keys-4: ZAHLEN4C with 33 CDX files, ZAHLEN4N with 33 NTX
// files, one key form each, over N19.0, N20.0 and N20.4 fields of 15 to 20
// digits, negatives, blanks and the values around 2^63). Each order over a
// whole-number field is followed: every record's stored key is the one we
// make, byte for byte, and a seek of it reaches the record. The orders over
// the N20.4 field hold that program's reading of 17-digit decimals, and
// those showing the text of an N20.0 value of 2^63 and more its own
// conversion of the double: where such a key differs from ours, the order
// is kept and refuses every seek.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/base/whole_number.h"
#include "platform/table/index_key.h"
#include "platform/table/table_orders.h"
#include "platform/table/test_data.h"
#include "platform/table/test_file_bytes.h"
#include "platform/table/test_standing_record.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr char kZahlen4[] = "foreign-keys-4";
constexpr int kForms = 33;
constexpr int kFirstK20Form = 12;       // 12 to 22 are over K20 (N20.0)
constexpr int kFirstDecimalForm = 23;  // 23 to 33 over K20D (N20.4)

struct Zahlen4Table {
  const char* dbf;
  const char* prefix;  // of the index files: prefix + "01" ...
  const char* ext;
  TableEngine engine;
};

const Zahlen4Table kZahlen4Tables[] = {
    {"ZAHLEN4N.dbf", "NZ4", ".ntx", TableEngine::kDbfNtx},
    {"ZAHLEN4C.dbf", "CZ4", ".cdx", TableEngine::kFoxCdx},
};

std::string IndexName(const Zahlen4Table& t, int form) {
  return std::string(t.prefix) + (form < 10 ? "0" : "") + std::to_string(form) + t.ext;
}

class ComputedNumberOrderTest : public ::testing::TestWithParam<Zahlen4Table> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    const Zahlen4Table& t = GetParam();
    std::vector<std::string> names{t.dbf};
    for (int form = 1; form <= kForms; ++form) names.push_back(IndexName(t, form));
    for (const std::string& name : names) {
      const fs::path from = kTestData / kZahlen4 / name;
      ASSERT_TRUE(fs::is_regular_file(from)) << "reference file missing: " << from;
      fs::copy_file(from, dir_ / name, fs::copy_options::overwrite_existing);
      fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  void TearDown() override { CurrentSettings() = ThreadSettings(); }

  TestTempDir dir_;
};

// Whether a double of 2^63 and more is a whole number of at most fifteen
// significant digits, counted in 128 bits.
bool ShortWhole(double n) {
  if (!std::isfinite(n) || std::fabs(n) >= 0x1p126) return false;
  auto u = static_cast<unsigned __int128>(std::fabs(n));
  int digits = 0;
  while (u != 0 && u % 10 == 0) u /= 10;
  for (; u != 0; u /= 10) ++digits;
  return digits <= 15;
}

// Whether a record's K20 (N20.0) holds 2^63 or more: the other program
// shows such a number through its double by a conversion of its own, whose
// sixteenth digit differs from the correctly rounded one now and then.
bool WideK20(WorkArea& a) {
  Result<Value> v = a.Get("K20");
  return v.ok() && v->WideWhole();
}

TEST_P(ComputedNumberOrderTest, WholeNumberOrdersAreFollowedByteForByteOthersKept) {
  const Zahlen4Table& t = GetParam();
  OpenOptions open{dir_ / t.dbf, "", ShareMode::kShared, t.engine, {}};
  for (int form = 1; form <= kForms; ++form) open.indexes.push_back(dir_ / IndexName(t, form));
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(open);
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  WorkArea& a = **opened;
  ASSERT_EQ(a.order_count(), kForms);
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  ASSERT_EQ(*count, 600u);
  // Every stored key against ours, record by record.
  std::vector<int> differing(kForms + 1, 0);
  std::vector<int> refused(kForms + 1, 0);
  for (int number = 1; number <= kForms; ++number) {
    SCOPED_TRACE(IndexName(t, number));
    ASSERT_EQ(a.KeptOrderAt(number), nullptr) << a.KeptOrderAt(number)->why;
    const Order& order = a.OrderAt(number);
    SCOPED_TRACE(order.key.text());
    std::map<RecNo, std::string> stored;
    const Status walked = order.index->VisitEntries([&](std::string_view key, RecNo recno) {
      stored.emplace(recno, std::string(key));
      return true;
    });
    ASSERT_TRUE(walked.ok()) << walked.ToString();
    ASSERT_EQ(stored.size(), *count);
    for (RecNo recno = 1; recno <= *count; ++recno) {
      ASSERT_TRUE(a.Goto(recno).ok());
      const uint64_t unvouched = UnvouchedNumberTexts();
      Result<Value> value = order.key.Evaluate(StandingRecord(a));
      ASSERT_TRUE(value.ok()) << value.status().ToString();
      Result<std::string> ours = MakeIndexKey(*value, order.key_spec);
      ASSERT_TRUE(ours.ok()) << ours.status().ToString();
      const bool vouched = UnvouchedNumberTexts() == unvouched;
      if (stored[recno] == *ours) continue;
      ++differing[number];
      // Every key of a K20 of 2^63 and more that differs is one we refuse.
      if (number < kFirstDecimalForm) {
        EXPECT_FALSE(vouched) << "record " << recno << ": \"" << *ours
                              << "\" is taken for the other program's \"" << stored[recno]
                              << "\"";
      }
      // Only the decimals' orders and the text of a K20 of 2^63 and more
      // may differ.
      EXPECT_TRUE(number >= kFirstDecimalForm || (number >= kFirstK20Form && WideK20(a)))
          << "record " << recno << " K19 '" << a.FieldBytes(2) << "' K20 '" << a.FieldBytes(3)
          << "': file holds \"" << stored[recno] << "\", we make \"" << *ours << "\"";
    }
  }
  // As a reindex does first: an order holding a key we do not make is kept,
  // every other followed, and each record found through it.
  (void)a.CompareOrders();
  int followed = 0;
  for (int number = 1; number <= kForms; ++number) {
    SCOPED_TRACE(IndexName(t, number));
    const KeptOrder* kept = a.KeptOrderAt(number);
    if (differing[number] > 0) {
      ASSERT_NE(kept, nullptr) << differing[number] << " keys differ, and it is followed";
      EXPECT_NE(kept->why.find(std::to_string(differing[number])), std::string::npos)
          << kept->why;
      (void)a.SetOrder(number);  // refused; it still controls
      for (RecNo recno = 1; recno <= *count; recno += 37) {
        ASSERT_TRUE(a.Goto(recno).ok());
        Result<Value> k20 = a.Get("K20");
        ASSERT_TRUE(k20.ok());
        EXPECT_FALSE(a.Seek(*k20, {.soft = false}).ok()) << "a seek through a kept order answered";
      }
      continue;
    }
    ASSERT_EQ(kept, nullptr) << kept->why;
    ++followed;
    ASSERT_TRUE(a.SetOrder(number).ok());
    const Order& order = a.OrderAt(number);
    for (RecNo recno = 1; recno <= *count; ++recno) {
      ASSERT_TRUE(a.Goto(recno).ok());
      Result<std::string> ours = a.KeyValue();
      if (!ours.ok()) {
        // A key we cannot vouch for: refused, and so is a seek of the number.
        EXPECT_EQ(ours.status().kind(), Status::Kind::kNotSupported) << ours.status().ToString();
        EXPECT_NE(ours.status().message().find("2^63"), std::string::npos)
            << ours.status().ToString();
        ++refused[number];
        Result<Value> k = a.Get(number < kFirstK20Form ? "K19" : "K20");
        ASSERT_TRUE(k.ok());
        if (order.key_spec.type == 'N' && order.key.AsField()) {
          Result<bool> sought = a.Seek(*k, {.soft = false});
          EXPECT_FALSE(sought.ok()) << "record " << recno << ": a seek of its number answered";
        }
        continue;
      }
      Result<bool> held = a.OrderAt(number).index->Locate(*ours, recno);
      ASSERT_TRUE(held.ok()) << held.status().ToString();
      EXPECT_TRUE(*held) << "record " << recno << " not found under its key";
      Result<Value> value = a.OrderAt(number).key.Evaluate(StandingRecord(a));
      ASSERT_TRUE(value.ok()) << value.status().ToString();
      Result<bool> hit = a.Seek(*value, {.soft = false});
      ASSERT_TRUE(hit.ok()) << hit.status().ToString();
      EXPECT_TRUE(*hit) << "record " << recno << ": the seek of its key found nothing";
    }
  }
  // Every order over K19 is followed.
  EXPECT_GE(followed, kFirstK20Form - 1);
  ASSERT_TRUE(a.Close().ok());
}

// A write that would make a key we cannot vouch for in a followed order is
// refused before anything is written: each K20 of 2^63 and more put into a
// record whose keys we make, every file byte for byte as before.
TEST_P(ComputedNumberOrderTest, WritesOfKeysWeCannotVouchForAreRefusedFilesUnchanged) {
  const Zahlen4Table& t = GetParam();
  OpenOptions open{dir_ / t.dbf, "", ShareMode::kShared, t.engine, {}};
  for (int form = 1; form <= kForms; ++form) open.indexes.push_back(dir_ / IndexName(t, form));
  std::vector<fs::path> files{dir_ / t.dbf};
  files.insert(files.end(), open.indexes.begin(), open.indexes.end());
  const auto all_bytes = [&] {
    std::vector<std::string> bytes;
    for (const fs::path& f : files) bytes.push_back(test_bytes::FileBytes(f));
    return bytes;
  };
  const std::vector<std::string> before = all_bytes();
  // The K20 values of 2^63 and more, and a record every key is made for.
  std::vector<Value> wide;
  RecNo plain = 0;
  {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(open);
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    for (RecNo recno = 1; recno <= 600; ++recno) {
      ASSERT_TRUE(a.Goto(recno).ok());
      if (WideK20(a)) {
        wide.push_back(*a.Get("K20"));
        continue;
      }
      bool every = true;
      for (int number = 1; number <= kForms && every && plain == 0; ++number) {
        if (a.KeptOrderAt(number) != nullptr) continue;
        ASSERT_TRUE(a.SetOrder(number).ok());
        every = a.KeyValue().ok();
      }
      if (every && plain == 0) plain = recno;
    }
    ASSERT_TRUE(a.Close().ok());
  }
  ASSERT_NE(plain, 0u);
  ASSERT_FALSE(wide.empty());
  int refused = 0;
  for (const Value& v : wide) {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(open);
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    ASSERT_TRUE(a.Goto(plain).ok());
    Result<bool> locked = a.LockRecord();
    ASSERT_TRUE(locked.ok() && *locked);
    Status s = a.Put("K20", v);
    if (s.ok()) s = a.Commit();
    (void)a.Close();
    // Its double of at most fifteen significant digits shows the same
    // everywhere; any other is refused, naming record, key and value.
    const bool short_digits = ShortWhole(ComputedDouble(v));
    EXPECT_EQ(s.ok(), short_digits) << v.AsNumber() << ": " << s.ToString();
    if (s.ok()) {
      SetUp();  // the fixture's files again
      continue;
    }
    ++refused;
    EXPECT_NE(s.message().find("2^63"), std::string::npos) << s.ToString();
    EXPECT_NE(s.message().find("record " + std::to_string(plain)), std::string::npos)
        << s.ToString();
    EXPECT_NE(s.message().find("STR(K20)"), std::string::npos) << s.ToString();
    EXPECT_TRUE(all_bytes() == before) << "a refused write changed a file";
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(OtherProgramsOrders, ComputedNumberOrderTest,
                         ::testing::ValuesIn(kZahlen4Tables),
                         [](const ::testing::TestParamInfo<Zahlen4Table>& info) {
                           const std::string dbf = info.param.dbf;
                           return dbf.substr(0, dbf.find('.'));
                         });

}  // namespace
}  // namespace plat::table
