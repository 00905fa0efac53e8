// Numbers keep every digit their field holds: a field read and written
// back, a table copy, an NTX key and STR() give the field's own digits,
// beyond the sixteen a double holds; a CDX key stays the double.

#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/base/whole_number.h"
#include "platform/table/cdx_index.h"
#include "platform/table/expression.h"
#include "platform/table/field_codec.h"
#include "platform/table/index_key.h"
#include "platform/table/record_view.h"
#include "platform/table/test_data.h"
#include "platform/table/test_numbers.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

class ExactNumberTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  std::unique_ptr<WorkArea> Open(const fs::path& path) {
    Result<std::unique_ptr<WorkArea>> area =
        WorkArea::Open({path, "", ShareMode::kExclusive, GetParam(), {}});
    EXPECT_TRUE(area.ok()) << area.status().message();
    return area.ok() ? std::move(*area) : nullptr;
  }
  std::vector<std::vector<std::string>> Bytes(const fs::path& path) {
    return EveryFieldBytes(path, GetParam());
  }
  TestTempDir dir_;
};

// Values of 1 to 20 digits with 0 to 15 decimals in every field shape:
// written from their value, read and written back, copied to a table of
// the same fields (bytes carried) and to one whose fields differ (values
// carried), every time with the bytes they had.
TEST_P(ExactNumberTest, RandomNumbersKeepTheirBytesThroughWriteReadAndCopy) {
  const uint64_t seed = NumberTestSeed();
  std::cout << "seed " << seed << " (JUV_TEST_SEED repeats it)\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  std::vector<FieldDescriptor> fields = EveryNumberShape('N');
  for (const FieldDescriptor& f : EveryNumberShape('F')) fields.push_back(f);
  const fs::path table = dir_ / "zahlen.dbf";
  ASSERT_TRUE(WorkArea::Create(table, fields, GetParam()).ok());
  constexpr int kRecords = 60;
  std::vector<std::vector<std::string>> want;
  {
    std::unique_ptr<WorkArea> area = Open(table);
    ASSERT_TRUE(area);
    for (int r = 0; r < kRecords; ++r) {
      ASSERT_TRUE(area->AppendBlank().ok());
      std::vector<std::string> row;
      for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDescriptor& f = area->header().fields[i];
        row.push_back(DrawNumberText(rng, f.length, f.decimals));
        const Value v = DecodeField(f, row.back());
        // The double beside the digits is still the correctly rounded one.
        ASSERT_EQ(v.AsNumber(), std::strtod(row.back().c_str(), nullptr)) << row.back();
        const Status put = area->Put(static_cast<int>(i) + 1, v);
        ASSERT_TRUE(put.ok()) << f.name << " '" << row.back() << "': " << put.message();
      }
      want.push_back(std::move(row));
    }
  }
  ASSERT_EQ(Bytes(table), want) << "written from their values";
  {
    std::unique_ptr<WorkArea> area = Open(table);
    ASSERT_TRUE(area);
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area->Goto(r).ok());
      for (int f = 1; f <= area->field_count(); ++f) {
        Result<Value> v = area->Get(f);
        ASSERT_TRUE(v.ok());
        ASSERT_TRUE(area->Put(f, *v).ok()) << want[r - 1][static_cast<size_t>(f) - 1];
      }
    }
  }
  ASSERT_EQ(Bytes(table), want) << "read and written back";

  const fs::path same = dir_ / "gleich.dbf";
  ASSERT_TRUE(WorkArea::Create(same, fields, GetParam()).ok());
  // N for F and F for N, one place wider where the width allows: values,
  // not bytes, go over, and must keep their digits as well.
  std::vector<FieldDescriptor> other = fields;
  for (FieldDescriptor& f : other) {
    f.type = f.type == 'N' ? 'F' : 'N';
    if (f.length < 20) ++f.length;
  }
  const fs::path wider = dir_ / "breiter.dbf";
  ASSERT_TRUE(WorkArea::Create(wider, other, GetParam()).ok());
  for (const fs::path& target : {same, wider}) {
    std::unique_ptr<WorkArea> source = Open(table);
    std::unique_ptr<WorkArea> copy = Open(target);
    ASSERT_TRUE(source && copy);
    const Status s = copy->AppendFrom(*source);
    ASSERT_TRUE(s.ok()) << s.message();
  }
  EXPECT_EQ(Bytes(same), want) << "copied to the same fields";
  std::vector<std::vector<std::string>> widened = want;
  for (std::vector<std::string>& row : widened) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (other[i].length > fields[i].length) row[i] = " " + row[i];
    }
  }
  EXPECT_EQ(Bytes(wider), widened) << "copied to other fields";
}

INSTANTIATE_TEST_SUITE_P(Engines, ExactNumberTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx));

// What a whole number a field holds gives: its digits in STR() and in an
// NTX key while it fits 64 bits, beyond them its double's sixteen digits;
// the double's eight bytes in a CDX key; written back, its bytes.
struct WholeCase {
  int width;
  int decimals;
  const char* field;  // the stored text, right-aligned
  const char* str;    // STR(field), and the text of its NTX key
};
constexpr WholeCase kWholeCases[] = {
    {19, 0, "  96814806962330630", "  96814806962330630"},
    // 2^63 and more: the double, sixteen digits, as the other programs show it.
    {20, 0, "12345678901234567890", "12345678901234570000"},
    {20, 0, " 9223372036854775808", " 9223372036854776000"},
    {20, 0, " 9223372036854775807", " 9223372036854775807"},
    {20, 0, "-9223372036854775807", "-9223372036854775807"},
    {20, 0, "-9223372036854775808", "-9223372036854776000"},
    {16, 0, "9007199254740993", "9007199254740993"},
    {20, 0, "  -93159609738547320", "  -93159609738547320"},
    {20, 0, "-9999999999999999999", "********************"},  // -1e19: 21 places
    {20, 0, "99999999999999999999", "********************"},
    {20, 0, "                    ", "                   0"},
    {5, 0, "  -42", "  -42"},
};

// The NTX form of a number's text: blanks as '0'; negative, the '-' and
// the blanks as ',' and every digit d as 0x2C - d.
std::string NtxForm(std::string text) {
  const bool negative = text.find('-') != std::string::npos;
  for (char& c : text) {
    if (c == ' ' || c == '-') {
      c = negative ? ',' : '0';
    } else if (negative && c >= '0' && c <= '9') {
      c = static_cast<char>(0x2C - (c - '0'));
    }
  }
  return text;
}

TEST(ExactWholeNumberTest, StrAndNtxKeysGiveTheFieldsDigitsCdxKeysTheDouble) {
  for (const WholeCase& c : kWholeCases) {
    SCOPED_TRACE(c.field);
    const DbfHeader header = *MakeDbfHeader({{"K", 'N', c.width, c.decimals}}, false);
    const std::string record = std::string(" ") + c.field;
    const RecordView view(header, record, nullptr, 1);
    const Value v = view.Field(0);
    std::string back(static_cast<size_t>(c.width), '?');
    ASSERT_TRUE(EncodeField(header.fields[0], v, back.data()).ok());
    EXPECT_EQ(back, c.field);

    Result<Expression> str = Expression::Compile("STR(K)", FieldResolver(header, "T"));
    ASSERT_TRUE(str.ok()) << str.status().message();
    Result<Value> text = str->Evaluate(view);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->AsString(), c.str);
    Result<Value> strzero =
        Expression::Compile("STRZERO(K," + std::to_string(c.width) + ")",
                            FieldResolver(header, "T"))
            ->Evaluate(view);
    ASSERT_TRUE(strzero.ok());
    std::string zeros = c.str;
    const bool negative = zeros.find('-') != std::string::npos;
    for (char& ch : zeros) ch = ch == ' ' || ch == '-' ? '0' : ch;
    if (negative) zeros[0] = '-';
    EXPECT_EQ(strzero->AsString(), zeros);

    Result<std::string> ntx = MakeIndexKey(v, {IndexFormat::kNtx, 'N', c.width, c.decimals});
    ASSERT_TRUE(ntx.ok());
    EXPECT_EQ(*ntx, NtxForm(c.str));
    Result<std::string> cdx = MakeIndexKey(v, {IndexFormat::kCdx, 'N', 8, 0});
    ASSERT_TRUE(cdx.ok());
    EXPECT_EQ(*cdx, CdxNumericKey(std::strtod(c.field, nullptr)));
  }
}

// Whole numbers around 2^63 of either sign in an N20.0 field, drawn at
// random: below 2^63 every key form shows the field's own digits and is
// vouched for; from 2^63 on, a key showing digits of the double is one we
// cannot vouch for unless that double is a number of at most fifteen
// significant digits (counted here in 128 bits) or the text is asterisks.
TEST(ExactWholeNumberTest, KeysOfNumbersFromTwoToTheSixtyThreeOnAreMarkedUnvouched) {
  const uint64_t seed = NumberTestSeed();
  std::cout << "seed " << seed << " (JUV_TEST_SEED repeats it)\n";
  std::mt19937_64 rng(seed);
  const DbfHeader header = *MakeDbfHeader({{"K", 'N', 20, 0}}, false);
  const char* const forms[] = {"STR(K)", "STR(K,20)", "TRANSFORM(K,\"@Z 99999999999999999999\")",
                               "PADL(LTRIM(STR(K)),20)", "DESCEND(STR(K))", "VAL(STR(K))",
                               "STR(K+1)", "K"};
  std::vector<Expression> keys;
  for (const char* form : forms) {
    Result<Expression> e = Expression::Compile(form, FieldResolver(header, "T"));
    ASSERT_TRUE(e.ok()) << form << ": " << e.status().message();
    keys.push_back(std::move(*e));
  }
  const __int128 two63 = static_cast<__int128>(1) << 63;
  const __int128 most = static_cast<__int128>(10'000'000'000'000'000'000ULL) * 10 - 1;
  for (int i = 0; i < 4000; ++i) {
    __int128 n = 0;
    switch (rng() % 4) {
      case 0:  // 2^63 and its neighbours
        n = two63 + static_cast<__int128>(rng() % 4096) - 2048;
        break;
      case 1:  // any of 19 or 20 digits
        n = static_cast<__int128>(rng() % 10'000'000'000'000'000'000ULL) * 10 + rng() % 10;
        break;
      case 2:  // at most fifteen significant digits
        n = static_cast<__int128>(rng() % 1'000'000'000'000'000ULL) * 100'000;
        break;
      default:  // just below 2^63
        n = two63 - 1 - static_cast<__int128>(rng() % 1'000'000);
        break;
    }
    if (n > most) n = most;
    const bool negative = rng() % 2 == 0 && n < static_cast<__int128>(10'000'000'000'000'000'000ULL);
    if (negative) n = -n;
    std::string digits;
    for (unsigned __int128 u = static_cast<unsigned __int128>(n < 0 ? -n : n); u != 0 || digits.empty();
         u /= 10) {
      digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    }
    if (negative) digits.insert(digits.begin(), '-');
    const std::string record = " " + std::string(20 - digits.size(), ' ') + digits;
    SCOPED_TRACE(record);
    const RecordView view(header, record, nullptr, 1);
    // Whether the text of `x` in 20 places is one we cannot vouch for.
    const auto unvouched = [](const Value& x) {
      int64_t exact = 0;
      if (x.ExactWhole(&exact)) return false;
      const double d = ComputedDouble(x);
      if (!(std::fabs(d) >= 0x1p63)) return false;
      if (!(d < 1e20 && d > -1e19)) return false;  // asterisks
      if (std::fabs(d) >= 0x1p126) return true;
      auto u = static_cast<unsigned __int128>(std::fabs(d));
      while (u != 0 && u % 10 == 0) u /= 10;
      int count = 0;
      for (; u != 0; u /= 10) ++count;
      return count > 15;
    };
    const bool wide = n >= two63 || n <= -two63;
    const bool field_unvouched = unvouched(view.Field(0));
    for (size_t k = 0; k < keys.size(); ++k) {
      SCOPED_TRACE(forms[k]);
      const uint64_t before = UnvouchedNumberTexts();
      Result<Value> v = keys[k].Evaluate(view);
      ASSERT_TRUE(v.ok()) << v.status().message();
      const KeySpec key_spec = v->IsNumeric() ? KeySpec{IndexFormat::kNtx, 'N', 20, 0}
                                              : KeySpec{IndexFormat::kNtx, 'C', 20, 0};
      Result<std::string> key = MakeIndexKey(*v, key_spec);
      ASSERT_TRUE(key.ok()) << key.status().message();
      const bool marked = UnvouchedNumberTexts() != before;
      if (!wide && k < 2) {
        EXPECT_EQ(v->AsString(), record.substr(1));  // the field's own digits
      }
      // STR(K+1) of 2^63 - 1 is 2^63, beyond 64 bits.
      if (k == 6 && n == two63 - 1) {
        EXPECT_TRUE(marked) << *key;
        continue;
      }
      // A numeric key shows its own number as text too (VAL() of the
      // digits of 2^63 - 1 is 2^63).
      EXPECT_EQ(marked, field_unvouched || (v->IsNumeric() && unvouched(*v))) << *key;
    }
  }
}

// Stored digits written into a field of other decimals: rounded half away
// from zero on the digits themselves, and refused only when the digits do
// not fit, never for a double rounded past the width.
TEST(ExactWholeNumberTest, StoredDigitsRoundOnTheirOwnAndFitWhereTheTextFits) {
  struct Case {
    int from_width, from_decimals;
    const char* stored;
    int to_width, to_decimals;
    const char* written;  // nullptr: refused
  };
  constexpr Case kCases[] = {
      {19, 3, "-99999999999999.999", 19, 3, "-99999999999999.999"},
      {19, 3, "-99999999999999.999", 18, 2, nullptr},  // -100000000000000.00
      {19, 3, "-99999999999999.999", 20, 2, " -100000000000000.00"},
      {19, 3, "-99999999999999.999", 17, 0, " -100000000000000"},
      {20, 4, "123456789012345.6785", 20, 3, " 123456789012345.679"},
      {20, 4, "-23456789012345.6784", 20, 3, " -23456789012345.678"},
      {10, 3, "2.675", 8, 2, "    2.68"},
      {10, 3, "-2.665", 8, 2, "   -2.67"},
      {20, 0, "12345678901234567890", 20, 2, nullptr},
      {20, 0, "  345678901234567890", 20, 1, "345678901234567890.0"},
      {12, 2, "            ", 8, 0, "        "},  // blank stays blank
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.stored) + " to " + std::to_string(c.to_width) + "," +
                 std::to_string(c.to_decimals));
    const FieldDescriptor from{"A", 'N', c.from_width, c.from_decimals};
    const FieldDescriptor to{"B", 'N', c.to_width, c.to_decimals};
    const std::string text = std::string(static_cast<size_t>(c.from_width) - std::strlen(c.stored),
                                         ' ') +
                             c.stored;
    const Value v = DecodeField(from, text);
    std::string out(static_cast<size_t>(c.to_width), '?');
    const Status s = EncodeField(to, v, out.data());
    if (c.written == nullptr) {
      EXPECT_FALSE(s.ok()) << out;
      EXPECT_EQ(out, std::string(static_cast<size_t>(c.to_width), '?'));
    } else {
      ASSERT_TRUE(s.ok()) << s.message();
      EXPECT_EQ(out, c.written);
    }
  }
}

// Computed numbers carry no digits of their own: they are written as
// before, at most sixteen significant digits of their double.
TEST(ExactWholeNumberTest, ComputedNumbersKeepTheSixteenDigitRule) {
  const FieldDescriptor k{"K", 'N', 20, 0};
  std::string out(20, '?');
  ASSERT_TRUE(EncodeField(k, Value(96814806962330630.0), out.data()).ok());
  EXPECT_EQ(out, "   96814806962330620");
  ASSERT_TRUE(EncodeField(k, Value(96814806962330630LL), out.data()).ok());
  EXPECT_EQ(out, "   96814806962330630") << "an integer keeps its digits";
  EXPECT_TRUE(Value(1.0).ExactlyEquals(Value(1)));
  EXPECT_FALSE(DecodeField(k, "    9007199254740993")
                   .ExactlyEquals(DecodeField(k, "    9007199254740992")));
  EXPECT_TRUE(DecodeField(k, "                    ").ExactlyEquals(Value(0)));
}

// The other program's whole-number orders over N20.0 fields of up to
// eighteen digits (testdata/foreign-keys-3): followed, every record's
// own value found through them.
TEST(ExactWholeNumberTest, TheOtherProgramsWholeNumberOrdersAreFollowed) {
  const fs::path dir = kTestData / "foreign-keys-3";
  struct Table {
    const char* dbf;
    TableEngine engine;
    std::vector<const char*> indexes;
    std::vector<const char*> followed;  // order names
  };
  const Table tables[] = {
      {"ZAHLEN3.dbf", TableEngine::kFoxCdx, {}, {"GANZ", "GANZS"}},
      {"ZAHLEN3N.dbf", TableEngine::kDbfNtx, {"Z3N1.ntx", "Z3N2.ntx"}, {"Z3N1", "Z3N2"}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.dbf);
    ASSERT_TRUE(fs::is_regular_file(dir / t.dbf)) << (dir / t.dbf).string();
    OpenOptions open{dir / t.dbf, "", ShareMode::kReadOnly, t.engine, {}};
    for (const char* index : t.indexes) open.indexes.push_back(dir / index);
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(open);
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& area = **opened;
    (void)area.CompareOrders();
    const int k20 = *area.FieldPosition("K20");
    for (const char* name : t.followed) {
      SCOPED_TRACE(name);
      int number = 0;
      for (int k = 1; k <= area.order_count(); ++k) {
        const KeptOrder* kept = area.KeptOrderAt(k);
        const auto same = [&](const std::string& a) { return strcasecmp(a.c_str(), name) == 0; };
        if (kept != nullptr && same(kept->name)) FAIL() << "kept: " << kept->why;
        if (kept == nullptr && same(area.OrderAt(k).index->name())) number = k;
      }
      ASSERT_NE(number, 0);
      ASSERT_TRUE(area.SetOrder(number).ok());
      const bool text = std::string(name) == "GANZS" || std::string(name) == "Z3N2";
      for (uint32_t r = 1; r <= *area.RecordCount(); ++r) {
        ASSERT_TRUE(area.Goto(r).ok());
        const std::string bytes(area.FieldBytes(k20));
        Result<Value> value = area.Get(k20);
        ASSERT_TRUE(value.ok());
        const Value key = text ? Value(bytes.find_first_not_of(' ') == std::string::npos
                                           ? std::string(19, ' ') + "0"
                                           : bytes)
                               : *value;
        Result<bool> found = area.Seek(key);
        ASSERT_TRUE(found.ok()) << found.status().message();
        ASSERT_TRUE(*found) << "record " << r << " '" << bytes << "'";
        // Records of equal value share a key; the one found holds it (as
        // its double, in the CDX's numeric order).
        const std::string at(area.FieldBytes(k20));
        const Value found_value = DecodeField(area.header().fields[k20 - 1], at);
        EXPECT_TRUE(std::string(name) == "GANZ" ? found_value.AsNumber() == value->AsNumber()
                                                : found_value.ExactlyEquals(*value))
            << "record " << r << " '" << bytes << "' found '" << at << "'";
      }
    }
  }
}

}  // namespace
}  // namespace plat::table
