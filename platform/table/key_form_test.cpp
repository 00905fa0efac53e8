// Keys another program made (testdata/SCHLUES*, SCHLN*): numbers in a
// numeric NTX, STR() of a computed number, DESCEND() of dates, VAL() and
// LTRIM() over odd texts. Every order we follow must hold, for every record,
// exactly the key we make, and a seek with the record's value must find it;
// otherwise our changes would leave the other program's entries behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/index_key.h"
#include "platform/table/test_data.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

struct KeyFixture {
  const char* dbf;
  std::vector<const char*> files;  // beside the DBF
  std::vector<const char*> ntx;    // opened as the orders, in turn
  TableEngine engine;
  int orders;
};

const KeyFixture kKeyFixtures[] = {
    {"SCHLUES.dbf", {"SCHLUES.fpt", "SCHLUES.cdx"}, {}, TableEngine::kFoxCdx, 5},
    {"SCHLUESN.dbf",
     {"SCHLUESN.dbt", "SCHLN1.ntx", "SCHLN2.ntx", "SCHLN3.ntx", "SCHLN4.ntx", "SCHLN5.ntx"},
     {"SCHLN1.ntx", "SCHLN2.ntx", "SCHLN3.ntx", "SCHLN4.ntx", "SCHLN5.ntx"},
     TableEngine::kDbfNtx,
     5},
};

std::string KeyText(const std::string& key) {
  std::string out;
  for (const unsigned char c : key) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The record the area stands on, as an order's key expression reads it.
class StandingRecord : public ExprRecord {
 public:
  explicit StandingRecord(WorkArea& area) : area_(area) {}
  Value Field(int slot) const override {
    Result<Value> v = area_.Get(slot + 1);
    return v.ok() ? *v : Value();
  }
  bool Deleted() const override { return area_.deleted(); }
  uint32_t RecNo() const override { return area_.recno(); }

 private:
  WorkArea& area_;
};

class KeyFormFixtureTest : public ::testing::TestWithParam<KeyFixture> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    const KeyFixture& f = GetParam();
    std::vector<const char*> names = f.files;
    names.push_back(f.dbf);
    for (const char* name : names) {
      ASSERT_TRUE(RequireTestData({name}));
      fs::copy_file(kTestData / name, dir_ / name);
      fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::add);
    }
    OpenOptions o{dir_ / f.dbf, "", ShareMode::kReadOnly, f.engine, {}};
    for (const char* name : f.ntx) o.indexes.push_back(dir_ / name);
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(o);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    area_ = std::move(*a);
    ASSERT_EQ(area_->order_count(), f.orders);
    ASSERT_TRUE(area_->KeptOrders().empty()) << area_->KeptOrders().front().why;
    Result<uint32_t> count = area_->RecordCount();
    ASSERT_TRUE(count.ok());
    records_ = *count;
  }

  // The key we make for the current record in the controlling order; empty when
  // its FOR condition leaves the record out.
  std::string OurKey() {
    Result<std::string> key = area_->KeyValue();
    EXPECT_TRUE(key.ok()) << key.status().ToString();
    return key.ok() ? *key : std::string();
  }

  TestTempDir dir_;
  std::unique_ptr<WorkArea> area_;
  uint32_t records_ = 0;
};

// Byte for byte: the entry the other program wrote for each record is the
// key we make for it. A UNIQUE order holds the first record of each key
// only; the others' key must be that entry's.
TEST_P(KeyFormFixtureTest, EveryEntryIsTheKeyWeMake) {
  for (int number = 1; number <= area_->order_count(); ++number) {
    IndexOrder& index = *area_->OrderAt(number).index;
    SCOPED_TRACE("order " + index.name() + " (" + index.key_expression() + ")");
    ASSERT_TRUE(area_->SetOrder(number).ok());
    uint64_t entries = 0, differing = 0;
    for (RecNo recno = 1; recno <= records_; ++recno) {
      ASSERT_TRUE(area_->Goto(recno).ok());
      const std::string ours = OurKey();
      Result<std::optional<std::string>> theirs = index.EntryOf(recno);
      ASSERT_TRUE(theirs.ok()) << theirs.status().ToString();
      if (theirs->has_value()) {
        ++entries;
        if (**theirs != ours) {
          ++differing;
          ADD_FAILURE() << "record " << recno << ": file holds \"" << KeyText(**theirs)
                        << "\", we make \"" << KeyText(ours) << "\"";
        }
        continue;
      }
      if (ours.empty()) continue;  // left out by the FOR condition, by both
      ASSERT_TRUE(index.unique()) << "record " << recno << " has no entry, we make \""
                                  << KeyText(ours) << "\"";
      Result<SeekResult> held = index.Seek(ours, false);
      ASSERT_TRUE(held.ok());
      EXPECT_TRUE(held->found) << "record " << recno << ": no entry under \"" << KeyText(ours)
                               << "\"";
      EXPECT_LT(held->recno, recno);
    }
    Result<uint64_t> count = index.Count();
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(entries, *count);
    EXPECT_EQ(differing, 0u);
  }
}

// A seek with the record's own value (a number into a numeric NTX, a date's
// DESCEND() value, a text) finds it: the first entry under its key, and the
// record among the entries that follow under that key.
TEST_P(KeyFormFixtureTest, SeekWithEachRecordsValueFindsIt) {
  for (int number = 1; number <= area_->order_count(); ++number) {
    const Order& order = area_->OrderAt(number);
    SCOPED_TRACE("order " + order.index->name() + " (" + order.index->key_expression() + ")");
    ASSERT_TRUE(area_->SetOrder(number).ok());
    int found = 0, sought = 0;
    for (RecNo recno = 1; recno <= records_; ++recno) {
      ASSERT_TRUE(area_->Goto(recno).ok());
      const std::string key = OurKey();
      if (key.empty()) continue;
      Result<std::optional<std::string>> entry = order.index->EntryOf(recno);
      ASSERT_TRUE(entry.ok());
      if (!entry->has_value()) continue;  // a later record of a UNIQUE key
      ++sought;
      Result<Value> value = order.key.Evaluate(StandingRecord(*area_));
      ASSERT_TRUE(value.ok()) << value.status().ToString();
      Result<bool> hit = area_->Seek(*value, {.soft = false});
      ASSERT_TRUE(hit.ok()) << hit.status().ToString();
      if (!*hit) {
        ADD_FAILURE() << "record " << recno << " not found under \"" << KeyText(key) << "\"";
        continue;
      }
      bool reached = false;
      while (!area_->eof()) {
        if (area_->recno() == recno) {
          reached = true;
          break;
        }
        if (OurKey() != key) break;
        ASSERT_TRUE(area_->Skip(1).ok());
      }
      EXPECT_TRUE(reached) << "record " << recno << " not among the entries under \""
                           << KeyText(key) << "\"";
      found += reached;
    }
    EXPECT_EQ(found, sought);
    EXPECT_GT(sought, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(OtherProgramsFiles, KeyFormFixtureTest, ::testing::ValuesIn(kKeyFixtures),
                         [](const ::testing::TestParamInfo<KeyFixture>& info) {
                           return info.param.engine == TableEngine::kDbfNtx ? "Ntx" : "Cdx";
                         });

}  // namespace
}  // namespace plat::table
