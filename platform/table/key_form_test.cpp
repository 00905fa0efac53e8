// Keys another program made (testdata/SCHLUES*, SCHLN*): numbers in a
// numeric NTX, STR() of a computed number, DESCEND() of dates, VAL() and
// LTRIM() over odd texts. Every order we follow must hold, for every record,
// exactly the key we make, and a seek with the record's value must find it;
// otherwise our changes would leave the other program's entries behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/cdx_index.h"
#include "platform/table/field_codec.h"
#include "platform/table/index_key.h"
#include "platform/table/ntx_index.h"
#include "platform/table/test_data.h"
#include "platform/table/test_standing_record.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

struct KeyFixture {
  const char* dbf;
  std::vector<const char*> files;  // beside the DBF: memo, CDX
  std::vector<const char*> ntx;    // beside it too, opened as the orders in turn
  TableEngine engine;
  int orders;
  // Its program upper-cased ASCII letters only ("\xFCRIG" for "\xFCrig");
  // ours follows the tables' code page, as every program on one database
  // must agree (README), so UPPER() keys differ there and only there.
  bool ascii_upper = false;
  // Tags taken out of the copy before it is opened: orders this program
  // keeps rather than follows, which these tests do not look at.
  std::vector<const char*> drop_tags = {};
  // Orders whose writer read some numbers of more than 16 digits from the
  // table one binary place off (its reading is not correctly rounded): the
  // key it wrote is one unit of the 16th digit from ours. We do not imitate
  // that; such an order holds another key, so a rebuild keeps it.
  std::vector<const char*> last_place = {};
};

std::optional<double> NtxKeyNumber(const std::string& key);

const KeyFixture kKeyFixtures[] = {
    {"SCHLUES.dbf", {"SCHLUES.fpt", "SCHLUES.cdx"}, {}, TableEngine::kFoxCdx, 5},
    {"SCHLUESN.dbf",
     {"SCHLUESN.dbt"},
     {"SCHLN1.ntx", "SCHLN2.ntx", "SCHLN3.ntx", "SCHLN4.ntx", "SCHLN5.ntx"},
     TableEngine::kDbfNtx,
     5},
    {"KUNDEN.dbf",
     {"KUNDEN.dbt"},
     {"KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx"},
     TableEngine::kDbfNtx,
     3,
     true},
    {"WERKE.dbf", {"WERKE.fpt", "WERKE.cdx"}, {}, TableEngine::kFoxCdx, 4, true},
    {"FREMD.dbf", {"FREMD.fpt", "FREMD.cdx"}, {}, TableEngine::kFoxCdx, 5},
    {"FREMDN.dbf", {}, {"FREMDN1.ntx", "FREMDN2.ntx"}, TableEngine::kDbfNtx, 2},
    // Computed numbers of every width: a unary minus, STR(x,0), a product of
    // ten digits and more, VAL() of odd texts; the date key of 8 bytes
    // (century off) is left out.
    {"SCHLUE2.dbf", {"SCHLUE2.fpt", "SCHLUE2.cdx"}, {}, TableEngine::kFoxCdx, 4, false, {"DAT8"}},
    // Numbers of more digits than a double holds (N20.5), STR(-BETRAG),
    // STR(K19+1).
    {"SCHLUE2N.dbf",
     {"SCHLUE2N.dbt"},
     {"SCHL2N1.ntx", "SCHL2N2.ntx", "SCHL2N3.ntx"},
     TableEngine::kDbfNtx,
     3,
     false,
     {},
     {"SCHL2N1"}},
    {"NTXMIX.dbf",
     {},
     {"NTXMIX1.ntx", "NTXMIX2.ntx", "NTXMIX3.ntx", "NTXMIX4.ntx"},
     TableEngine::kDbfNtx,
     4},
};

// A key's bytes, those outside printable ASCII as \xNN.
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

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two numeric NTX keys of one sign one unit of the 16th significant digit
// apart, read as the integers of their digits (a double would blur it).
bool OneUnitOfTheSixteenthDigit(const std::string& theirs, const std::string& ours) {
  const auto digits = [](const std::string& key, bool* negative) -> std::optional<__int128> {
    *negative = !key.empty() && key[0] == ',';
    __int128 n = 0;
    for (const char c : key) {
      if (c == '.') continue;
      const int d = *negative ? (c == ',' ? 0 : 0x2C - c) : (c - '0');
      if (d < 0 || d > 9) return std::nullopt;
      n = n * 10 + d;
    }
    return n;
  };
  bool a_negative = false, b_negative = false;
  const std::optional<__int128> a = digits(theirs, &a_negative), b = digits(ours, &b_negative);
  if (!a || !b || a_negative != b_negative || theirs.size() != ours.size()) return false;
  __int128 unit = 1;
  for (__int128 rest = *b; rest >= 10'000'000'000'000'000; rest /= 10) unit *= 10;
  return *a - *b == unit || *b - *a == unit;
}

class KeyFormFixtureTest : public ::testing::TestWithParam<KeyFixture> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    const KeyFixture& f = GetParam();
    std::vector<const char*> names = f.files;
    names.insert(names.end(), f.ntx.begin(), f.ntx.end());
    names.push_back(f.dbf);
    for (const char* name : names) {
      ASSERT_TRUE(RequireTestData({name}));
      fs::copy_file(kTestData / name, dir_ / name);
      fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::add);
    }
    for (const char* tag : f.drop_tags) {
      const fs::path cdx = dir_ / fs::path(f.dbf).replace_extension(".cdx").filename();
      Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(cdx, ShareMode::kExclusive);
      ASSERT_TRUE(file.ok()) << file.status().ToString();
      ASSERT_TRUE((*file)->DeleteTag(tag).ok());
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

  // The key we make for the current record in the controlling order;
  // empty when its FOR condition leaves the record out.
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
// key we make for it, and it holds no other. A UNIQUE order holds the first
// record of each key only; the others' key must be that entry's.
TEST_P(KeyFormFixtureTest, EveryEntryIsTheKeyWeMake) {
  for (int number = 1; number <= area_->order_count(); ++number) {
    IndexOrder& index = *area_->OrderAt(number).index;
    SCOPED_TRACE("order " + index.name() + " (" + index.key_expression() + ")");
    ASSERT_TRUE(area_->SetOrder(number).ok());
    uint64_t entries = 0, differing = 0, last_place = 0;
    const std::vector<const char*>& off = GetParam().last_place;
    const bool may_be_off =
        std::any_of(off.begin(), off.end(), [&](const char* name) { return index.name() == name; });
    for (RecNo recno = 1; recno <= records_; ++recno) {
      ASSERT_TRUE(area_->Goto(recno).ok());
      const std::string ours = OurKey();
      if (!ours.empty()) {
        Result<bool> located = index.Locate(ours, recno);
        ASSERT_TRUE(located.ok()) << located.status().ToString();
        if (*located) {
          ++entries;
          continue;
        }
      }
      // Not under our key: what does the file hold for it? (A walk of the
      // order, so only here.)
      Result<std::optional<std::string>> theirs = index.EntryOf(recno);
      ASSERT_TRUE(theirs.ok()) << theirs.status().ToString();
      if (theirs->has_value()) {
        ++entries;
        if (GetParam().ascii_upper && text::Upper1252(**theirs) == ours &&
            text::Upper1252(index.key_expression()).find("UPPER(") != std::string::npos) {
          continue;
        }
        if (may_be_off && OneUnitOfTheSixteenthDigit(**theirs, ours)) {
          ++last_place;
          continue;
        }
        ++differing;
        ADD_FAILURE() << "record " << recno << ": file holds \"" << KeyText(**theirs)
                      << "\", we make \"" << KeyText(ours) << "\"";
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
    if (may_be_off) {
      EXPECT_GT(last_place, 0u);
    }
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
      Result<bool> entry = order.index->Locate(key, recno);
      ASSERT_TRUE(entry.ok());
      if (!*entry) continue;  // a later record of a UNIQUE key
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
                           const std::string dbf = info.param.dbf;
                           return dbf.substr(0, dbf.find('.'));
                         });

// The K20 order whose writer read some 17-digit numbers one binary place
// off holds other keys than ours for them: a rebuild keeps it as it
// stands, named with its count, and rebuilds the orders it follows.
TEST(KeyFormTest, AnOrderOfNumbersReadOneBinaryPlaceOffIsKeptByARebuild) {
  CurrentSettings() = ThreadSettings();
  ASSERT_TRUE(RequireTestData({"SCHLUE2N.dbf", "SCHLUE2N.dbt", "SCHL2N1.ntx", "SCHL2N2.ntx"}));
  TestTempDir dir;
  for (const char* name : {"SCHLUE2N.dbf", "SCHLUE2N.dbt", "SCHL2N1.ntx", "SCHL2N2.ntx"}) {
    fs::copy_file(kTestData / name, dir / name);
    fs::permissions(dir / name, fs::perms::owner_write, fs::perm_options::add);
  }
  const std::string before = ReadFileBytes(dir / "SCHL2N1.ntx");
  Result<std::unique_ptr<WorkArea>> a =
      WorkArea::Open({dir / "SCHLUE2N.dbf",
                      "",
                      ShareMode::kExclusive,
                      TableEngine::kDbfNtx,
                      {dir / "SCHL2N1.ntx", dir / "SCHL2N2.ntx"}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->KeptOrders().empty());
  ASSERT_TRUE((*a)->Reindex().ok());
  const std::vector<KeptOrder>& kept = (*a)->KeptOrders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "SCHL2N1");
  EXPECT_EQ(kept[0].differing, 12u);
  EXPECT_EQ((*a)->OrderAt(2).index->name(), "SCHL2N2");
  ASSERT_TRUE((*a)->Close().ok());
  EXPECT_EQ(ReadFileBytes(dir / "SCHL2N1.ntx"), before);
}

// What the other program's numeric NTX keys read as (SCHLN1, SCHLN2): '0'
// for a leading blank, a negative number's '-' and digits d as 0x2C - d.
// nullopt for a key that is no number.
std::optional<double> NtxKeyNumber(const std::string& key) {
  // All asterisks: too wide. (A single one is a negative number's 2.)
  if (key.empty() || key.find_first_not_of('*') == std::string::npos) return std::nullopt;
  const bool negative = key[0] == ',';
  std::string text;
  for (const char c : key) {
    if (c == '.') {
      text += c;
    } else if (!negative && c >= '0' && c <= '9') {
      text += c;
    } else if (negative && c >= 0x23 && c <= 0x2C) {
      text += static_cast<char>('0' + (0x2C - c));
    } else {
      return std::nullopt;
    }
  }
  const double n = std::strtod(text.c_str(), nullptr);
  return negative ? -n : n;
}

// Numbers drawn at the bounds of random key widths and decimals, negative
// ones, tiny ones and ones just too wide: each key fills the width, reads
// back as the number rounded to the key's decimals, and keys sort by bytes
// as their numbers do.
TEST(KeyFormDrawTest, NumericNtxKeysSortAsTheirNumbersAndReadBack) {
  const uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 150; ++round) {
    // At most 15 digits, which a double holds exactly.
    KeySpec form{IndexFormat::kNtx, 'N', 1 + static_cast<int>(rng() % 15), 0};
    if (form.length >= 3) form.decimals = static_cast<int>(rng() % std::min(form.length - 1, 10));
    SCOPED_TRACE("width " + std::to_string(form.length) + " decimals " +
                 std::to_string(form.decimals));
    const int before = form.length - form.decimals - (form.decimals > 0 ? 1 : 0);
    const double unit = std::pow(10.0, -form.decimals);
    const double largest = std::pow(10.0, before) - unit;  // all nines
    // One place for the '-', and a digit before the point.
    const double most_negative = before >= 2 ? -(std::pow(10.0, before - 1) - unit) : 0.0;
    std::vector<double> values = {0.0, largest, most_negative, unit, -unit, unit / 3, -unit / 3};
    for (int i = 0; i < 30; ++i) {
      const double at = std::uniform_real_distribution<double>(0, 1)(rng);
      values.push_back(rng() % 2 ? largest * at : most_negative * at);
      values.push_back(RoundHalfAway(values.back(), form.decimals));
    }
    struct Made {
      double number;
      std::string key;
    };
    std::vector<Made> made;
    for (const double v : values) {
      Result<std::string> key = MakeIndexKey(Value(v), form);
      ASSERT_TRUE(key.ok());
      ASSERT_EQ(key->size(), static_cast<size_t>(form.length)) << v;
      const double rounded = RoundHalfAway(v, form.decimals);
      if (rounded > largest + unit / 2 || rounded < most_negative - unit / 2) {
        EXPECT_EQ(*key, std::string(static_cast<size_t>(form.length), '*')) << v;
        continue;
      }
      const std::optional<double> read = NtxKeyNumber(*key);
      ASSERT_TRUE(read) << v << " gives \"" << KeyText(*key) << "\"";
      EXPECT_NEAR(*read, rounded, unit / 4) << v << " gives \"" << KeyText(*key) << "\"";
      Result<std::string> sought = MakeSeekKey(Value(v), form);
      ASSERT_TRUE(sought.ok());
      EXPECT_EQ(*sought, *key);
      made.push_back({*read, *key});
    }
    for (const double beyond : {largest + unit, most_negative - unit}) {
      Result<std::string> key = MakeIndexKey(Value(beyond), form);
      ASSERT_TRUE(key.ok());
      EXPECT_EQ(*key, std::string(static_cast<size_t>(form.length), '*')) << beyond;
    }
    for (const Made& a : made) {
      for (const Made& b : made) {
        const int bytes = a.key.compare(b.key);
        const int numbers = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        ASSERT_EQ(bytes < 0 ? -1 : (bytes > 0 ? 1 : 0), numbers)
            << a.number << " \"" << KeyText(a.key) << "\" against " << b.number << " \""
            << KeyText(b.key) << "\"";
      }
    }
  }
}

// Whole tables of random numbers (negative ones and those at the field's
// bounds among them) and dates (blank ones among them), keyed by a numeric
// NTX, by DESCEND() of the date in NTX and CDX, and by STR() of a computed
// number: every walk follows the values, and a seek with each record's
// value finds it.
TEST(KeyFormDrawTest, OrdersOfDrawnRecordsFollowTheirValues) {
  const uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  CurrentSettings() = ThreadSettings();
  for (const TableEngine engine : {TableEngine::kDbfNtx, TableEngine::kFoxCdx}) {
    SCOPED_TRACE(engine == TableEngine::kDbfNtx ? "NTX" : "CDX");
    TestTempDir dir;
    const int width = 3 + static_cast<int>(rng() % 12);
    const int decimals = static_cast<int>(rng() % std::min(width - 2, 5));
    SCOPED_TRACE("BETRAG N" + std::to_string(width) + "." + std::to_string(decimals));
    ASSERT_TRUE(WorkArea::Create(dir / "t.dbf",
                                 {{"BETRAG", 'N', width, decimals}, {"DATUM", 'D', 8, 0}}, engine)
                    .ok());
    Result<std::unique_ptr<WorkArea>> opened =
        WorkArea::Open({dir / "t.dbf", "", ShareMode::kExclusive, engine, {}});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    const int before = width - decimals - (decimals > 0 ? 1 : 0);
    const double unit = std::pow(10.0, -decimals);
    const double largest = std::pow(10.0, before) - unit;
    const double most_negative = before >= 2 ? -(std::pow(10.0, before - 1) - unit) : 0.0;
    const int records = 60;
    const auto Str = [&](double n) {
      // Ten digits before the point, twenty for a number too wide for ten.
      const int digits = n >= 1e10 || n <= -1e9 ? 20 : 10;
      const int str_width = digits + (decimals > 0 ? decimals + 1 : 0);
      char text[64];
      const int length = std::snprintf(text, sizeof text, "%*.*f", str_width, decimals, n);
      return length > str_width ? std::string(static_cast<size_t>(str_width), '*')
                                : std::string(text);
    };
    for (int i = 0; i < records; ++i) {
      double v = 0;
      switch (rng() % 5) {
        case 0:
          v = rng() % 2 ? largest : most_negative;
          break;
        case 1:
          v = RoundHalfAway(most_negative * std::uniform_real_distribution<double>(0, 1)(rng),
                            decimals);
          break;
        default:
          v = RoundHalfAway(largest * std::uniform_real_distribution<double>(0, 1)(rng), decimals);
      }
      const Date d = rng() % 6 == 0
                         ? Date()
                         : Date::FromYmd(1900 + rng() % 200, 1 + rng() % 12, 1 + rng() % 28);
      ASSERT_TRUE(a.AppendBlank().ok());
      ASSERT_TRUE(a.Put("BETRAG", Value(v)).ok()) << v;
      ASSERT_TRUE(a.Put("DATUM", Value(d)).ok());
    }
    struct Walk {
      const char* key;
      // Of two records in sequence, whether the second may follow the first.
      std::function<bool(double, Date, double, Date)> follows;
    };
    const Walk walks[] = {
        {"BETRAG", [](double x, Date, double y, Date) { return x <= y; }},
        {"DESCEND(DATUM)", [](double, Date d, double, Date e) { return d.julian() >= e.julian(); }},
        // Text, at the width and decimals the computation carries, cut to
        // the key's length: that of a blank record's key (ten digits).
        {"STR(BETRAG*2)",
         [&](double x, Date, double y, Date) {
           const size_t length = Str(0).size();
           return Str(x * 2).substr(0, length) <= Str(y * 2).substr(0, length);
         }},
    };
    for (const Walk& w : walks) {
      SCOPED_TRACE(w.key);
      IndexCreateOptions o;
      if (engine == TableEngine::kDbfNtx) o.file = dir / ("w" + std::to_string(&w - walks));
      o.tag = "W" + std::to_string(&w - walks);
      o.key_expression = w.key;
      ASSERT_TRUE(a.CreateIndex(o).ok());
      ASSERT_TRUE(a.GoTop().ok());
      int seen = 0;
      double last_number = 0;
      Date last_date;
      while (!a.eof()) {
        Result<Value> n = a.Get("BETRAG");
        Result<Value> d = a.Get("DATUM");
        ASSERT_TRUE(n.ok() && d.ok());
        if (seen > 0) {
          EXPECT_TRUE(w.follows(last_number, last_date, n->AsNumber(), d->AsDate()))
              << last_number << " " << last_date.Dtos() << " before " << n->AsNumber() << " "
              << d->AsDate().Dtos();
        }
        last_number = n->AsNumber();
        last_date = d->AsDate();
        ++seen;
        ASSERT_TRUE(a.Skip(1).ok());
      }
      EXPECT_EQ(seen, records);
      const Order& order = *a.CurrentOrder();
      for (RecNo recno = 1; recno <= static_cast<RecNo>(records); ++recno) {
        ASSERT_TRUE(a.Goto(recno).ok());
        Result<std::string> key = a.KeyValue();
        ASSERT_TRUE(key.ok());
        Result<Value> value = order.key.Evaluate(StandingRecord(a));
        ASSERT_TRUE(value.ok());
        Result<bool> hit = a.Seek(*value, {.soft = false});
        ASSERT_TRUE(hit.ok());
        EXPECT_TRUE(*hit) << "record " << recno << " under \"" << KeyText(*key) << "\"";
      }
    }
  }
}

// A numeric NTX keeps its numbers at the width and decimals of its header,
// for an expression as for a field. Ours over BETRAG*2 takes those STR()
// gives (13 and 2); another program's over BETRAG+0 with 12 and 3 is
// followed in its own.
TEST(KeyFormTest, NumericNtxOverAnExpressionKeepsItsHeadersDecimals) {
  CurrentSettings() = ThreadSettings();
  TestTempDir dir;
  ASSERT_TRUE(WorkArea::Create(dir / "t.dbf", {{"BETRAG", 'N', 10, 2}}, TableEngine::kDbfNtx).ok());
  const double values[] = {-925.08, 925.08, 0};
  {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({dir / "t.dbf", "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (const double v : values) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(v)).ok());
    }
    IndexCreateOptions o;
    o.file = dir / "doppelt";
    o.key_expression = "BETRAG*2";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    const IndexOrder& index = *(*a)->CurrentOrder()->index;
    EXPECT_EQ(index.key_length(), 13);
    EXPECT_EQ(index.key_decimals(), 2);
    for (RecNo recno = 1; recno <= 3; ++recno) {
      ASSERT_TRUE((*a)->Goto(recno).ok());
      Result<std::string> key = (*a)->KeyValue();
      ASSERT_TRUE(key.ok());
      const std::optional<double> read = NtxKeyNumber(*key);
      ASSERT_TRUE(read) << KeyText(*key);
      EXPECT_DOUBLE_EQ(*read, values[recno - 1] * 2);
    }
  }
  NtxCreateOptions theirs;
  theirs.key_expression = "BETRAG+0";
  theirs.key_length = 12;
  theirs.key_decimals = 3;
  theirs.key_type = 'N';
  ASSERT_TRUE(CreateNtx(dir / "fremd.ntx", theirs,
                        {{",,,,,#*'.,$,", 1}, {"00000925.080", 2}, {"00000000.000", 3}})
                  .ok());
  Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(
      {dir / "t.dbf", "", ShareMode::kShared, TableEngine::kDbfNtx, {dir / "fremd.ntx"}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->KeptOrders().empty());
  EXPECT_EQ((*a)->OrderAt(1).key_spec.decimals, 3);
  for (RecNo recno = 1; recno <= 3; ++recno) {
    SCOPED_TRACE("record " + std::to_string(recno));
    ASSERT_TRUE((*a)->Goto(recno).ok());
    Result<std::string> key = (*a)->KeyValue();
    ASSERT_TRUE(key.ok());
    Result<bool> held = (*a)->OrderAt(1).index->Locate(*key, recno);
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(*held) << KeyText(*key);
    Result<bool> hit = (*a)->Seek(Value(values[recno - 1]), {.soft = false});
    ASSERT_TRUE(hit.ok());
    EXPECT_TRUE(*hit);
    EXPECT_EQ((*a)->recno(), recno);
  }
}

// An order another program keeps at another key length than ours holds
// another form of its keys: at the open it is kept, naming both lengths,
// and the table opens. Where the key's length depends on the record (a
// trim, a memo, IIF()) the blank record's key tells nothing, and the order
// is left to the comparison of its keys.
TEST(KeyFormTest, AnOrderOfAnotherKeyLengthIsKeptAtTheOpen) {
  CurrentSettings() = ThreadSettings();
  const struct {
    const char* key;
    char type;         // of the key's value
    int length;        // stored in the file
    const char* kept;  // nullptr: followed; else part of the reason
  } cases[] = {
      {"NAME", 'C', 10, nullptr},
      {"NAME", 'C', 12, "Schlüssellänge 12 statt 10"},
      {"LEFT(NAME,4)", 'C', 10, "Schlüssellänge 10 statt 4"},
      {"STR(MENGE%7)", 'C', 13, nullptr},
      {"STR(MENGE%7)", 'C', 10, "Schlüssellänge 10 statt 13"},
      {"STR(BETRAG*1.5,12,1)", 'C', 12, nullptr},
      {"STR(VAL(NAME))", 'C', 10, nullptr},
      {"STR(MENGE,0)", 'C', 12, "Schlüssellänge 12 statt 10"},
      {"DTOC(DATUM)", 'C', 10, nullptr},
      {"DTOC(DATUM)", 'C', 8,
       "Schlüssellänge 8 statt 10, wie eine andere Datumseinstellung sie bildet"},
      {"DTOS(DATUM)+NAME", 'C', 16, "Schlüssellänge 16 statt 18"},
      {"PADR(TRIM(NAME),12)", 'C', 10, "Schlüssellänge 10 statt 12"},
      {"UPPER(NAME)+NOTIZ", 'C', 30, nullptr},  // a memo: any length
      {"TRIM(NAME)", 'C', 6, nullptr},          // a trim: any length
      {"IIF(MENGE>0,NAME,\"x\")", 'C', 4, nullptr},
  };
  for (const TableEngine engine : {TableEngine::kDbfNtx, TableEngine::kFoxCdx}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(engine == TableEngine::kDbfNtx ? "NTX " : "CDX ") + c.key +
                   " of length " + std::to_string(c.length));
      TestTempDir dir;
      ASSERT_TRUE(WorkArea::Create(dir / "t.dbf",
                                   {{"NAME", 'C', 10, 0},
                                    {"MENGE", 'N', 5, 0},
                                    {"BETRAG", 'N', 10, 2},
                                    {"DATUM", 'D', 8, 0},
                                    {"NOTIZ", 'M', 10, 0}},
                                   engine)
                      .ok());
      std::vector<fs::path> indexes;
      if (engine == TableEngine::kDbfNtx) {
        NtxCreateOptions theirs;
        theirs.key_expression = c.key;
        theirs.key_length = c.length;
        theirs.key_type = c.type;
        indexes.push_back(dir / "fremd.ntx");
        ASSERT_TRUE(CreateNtx(indexes.back(), theirs, {}).ok());
      } else {
        Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(dir / "t.cdx");
        ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
        ASSERT_TRUE((*cdx)->AddTag({"FREMD", c.key, "", c.length}, {}).ok());
        ASSERT_TRUE((*cdx)->Sync().ok());
      }
      Result<std::unique_ptr<WorkArea>> a =
          WorkArea::Open({dir / "t.dbf", "", ShareMode::kShared, engine, indexes});
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      ASSERT_EQ((*a)->order_count(), 1);
      const KeptOrder* kept = (*a)->KeptOrderAt(1);
      if (c.kept == nullptr) {
        EXPECT_EQ(kept, nullptr) << kept->why;
        EXPECT_TRUE((*a)->WriteRefusal().ok());
        continue;
      }
      ASSERT_NE(kept, nullptr);
      EXPECT_NE(kept->why.find(c.kept), std::string::npos) << kept->why;
      EXPECT_EQ((*a)->SetOrder(1).kind(), Status::Kind::kNotSupported);
      EXPECT_EQ((*a)->AppendBlank().kind(), Status::Kind::kAccessDenied);
      ASSERT_TRUE((*a)->Close().ok());
    }
  }
}

// NTX keys of dates and logicals have one length: another is kept.
TEST(KeyFormTest, NtxDateAndLogicalKeysOfAnotherLengthAreKept) {
  CurrentSettings() = ThreadSettings();
  const struct {
    const char* key;
    char type;
    int length;
    bool kept;
  } cases[] = {
      {"DATUM", 'D', 8, false},
      {"DATUM", 'D', 10, true},
      {"AKTIV", 'L', 1, false},
      {"AKTIV", 'L', 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " of length " + std::to_string(c.length));
    TestTempDir dir;
    ASSERT_TRUE(WorkArea::Create(dir / "t.dbf", {{"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}},
                                 TableEngine::kDbfNtx)
                    .ok());
    NtxCreateOptions theirs;
    theirs.key_expression = c.key;
    theirs.key_length = c.length;
    theirs.key_type = c.type;
    ASSERT_TRUE(CreateNtx(dir / "fremd.ntx", theirs, {}).ok());
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(
        {dir / "t.dbf", "", ShareMode::kReadOnly, TableEngine::kDbfNtx, {dir / "fremd.ntx"}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ((*a)->KeptOrderAt(1) != nullptr, c.kept);
    ASSERT_TRUE((*a)->Close().ok());
  }
}

}  // namespace
}  // namespace plat::table
