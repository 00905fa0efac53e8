// Numbers the expressions compute, against an exact decimal model: a whole
// number stays exact while it fits 64 bits (+, -, a unary minus, %, STR(),
// TRANSFORM(), PADL(), a field written from the result), a product while it
// is below 2^53; beyond, and for every number with decimals, the double,
// shown with sixteen significant digits at most. Values of 15 to 20 digits
// in fields of every width and decimals, negatives, blanks and the values
// around 2^63, drawn at random (the seed is printed).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/whole_number.h"
#include "platform/table/expression.h"
#include "platform/table/field_codec.h"
#include "platform/table/record_view.h"
#include "platform/table/test_numbers.h"
#include "platform/table/test_standing_record.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/text_transfer.h"
#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"

namespace plat::table {
namespace {

using i128 = __int128;
constexpr i128 kMax64 = static_cast<i128>(INT64_MAX);  // the exact range, either sign
constexpr i128 kExactProduct = static_cast<i128>(1) << 53;

i128 Pow10(int n) {
  i128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The model's text of units / 10^places: right-aligned in `width`, empty
// when it does not fit.
std::string ExactText(i128 units, int places, int width) {
  const bool negative = units < 0;
  unsigned __int128 u = negative ? 0 - static_cast<unsigned __int128>(units)
                                 : static_cast<unsigned __int128>(units);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u != 0);
  while (static_cast<int>(digits.size()) <= places) digits.insert(digits.begin(), '0');
  if (places > 0) digits.insert(digits.end() - places, '.');
  if (negative && units != 0) digits.insert(digits.begin(), '-');
  if (static_cast<int>(digits.size()) > width) return std::string();
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// The units of a number's text at `places` decimals (blanks: 0); nullopt
// for asterisks or anything else.
std::optional<i128> ParseUnits(const std::string& text, int places) {
  i128 units = 0;
  bool negative = false, any = false;
  int seen_places = -1;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      seen_places = 0;
    } else if (c >= '0' && c <= '9') {
      units = units * 10 + (c - '0');
      any = true;
      if (seen_places >= 0) ++seen_places;
    } else {
      return std::nullopt;
    }
  }
  if (!any && text.find_first_not_of(' ') != std::string::npos) return std::nullopt;
  for (int p = std::max(seen_places, 0); p < places; ++p) units *= 10;
  return negative ? -units : units;
}

int DigitCount(i128 units) {
  if (units < 0) units = -units;
  int n = 0;
  do {
    ++n;
    units /= 10;
  } while (units != 0);
  return n;
}

// Whether `shown` is what the double gives of the exact `units`: at most
// sixteen significant digits, within a few units of the sixteenth (the
// double's own error and its rounding), or asterisks where the sixteen
// digits need a place more than `width`.
::testing::AssertionResult ThroughTheDouble(const std::string& shown, i128 units, int places,
                                            int width) {
  const int digits = DigitCount(units);
  const i128 unit = digits > 16 ? Pow10(digits - 16) : 1;
  if (shown.find('*') != std::string::npos) {
    const i128 limit = Pow10(width - (units < 0 ? 1 : 0) - (places > 0 ? places + 1 : 0) + places);
    if ((units < 0 ? -units : units) + 3 * unit >= limit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "asterisks for " << ExactText(units, places, 60);
  }
  const std::optional<i128> got = ParseUnits(shown, places);
  if (!got) return ::testing::AssertionFailure() << "'" << shown << "' is no number";
  const i128 diff = *got > units ? *got - units : units - *got;
  if (diff > 3 * unit) {
    return ::testing::AssertionFailure()
           << "'" << shown << "' for " << ExactText(units, places, 60);
  }
  if (digits > 16 && *got % unit != 0) {
    return ::testing::AssertionFailure() << "'" << shown << "' shows more than sixteen digits";
  }
  return ::testing::AssertionSuccess();
}

struct Drawn {
  std::string text;  // the field's bytes
  i128 units = 0;    // at the field's decimals
};

// A field's text of 15 to 20 digits (as many as the width allows), one time
// in ten blanks, one in six a value around 2^63.
Drawn DrawNumberField(std::mt19937_64& rng, int width, int decimals) {
  const int room = width - (decimals > 0 ? decimals + 1 : 0);
  Drawn d;
  if (rng() % 10 == 0) {
    d.text = std::string(static_cast<size_t>(width), ' ');
    return d;
  }
  if (decimals == 0 && rng() % 6 == 0) {
    const i128 around = (static_cast<i128>(1) << 63) + static_cast<int>(rng() % 5) - 2;
    d.units = rng() % 2 == 0 ? around : -around;
    d.text = ExactText(d.units, 0, width);
    if (!d.text.empty()) return d;
  }
  const bool negative = rng() % 2 == 0;
  const int most = std::min(20, room - (negative ? 1 : 0) + decimals);
  const int least = std::min(15, most);
  const int count = least + static_cast<int>(rng() % static_cast<uint64_t>(most - least + 1));
  i128 units = 1 + static_cast<int>(rng() % 9);
  for (int i = 1; i < count; ++i) units = units * 10 + static_cast<int>(rng() % 10);
  d.units = negative ? -units : units;
  d.text = ExactText(d.units, decimals, width);
  return d;
}

class WholeNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = NumberTestSeed();
    std::cout << "seed " << seed_ << " (JUV_TEST_SEED repeats it)\n";
    rng_.seed(seed_);
  }
  uint64_t seed_ = 0;
  std::mt19937_64 rng_;
};

// One field K of `width`,`decimals` holding `text`, and what an expression
// over it gives.
class OneField {
 public:
  OneField(int width, int decimals, const std::string& text)
      : header_(*MakeDbfHeader({{"K", 'N', width, decimals}}, false)),
        record_(" " + text),
        view_(header_, record_, nullptr, 1) {}
  Value Eval(const std::string& expression) const {
    Result<Expression> e = Expression::Compile(expression, FieldResolver(header_, "T"));
    EXPECT_TRUE(e.ok()) << e.status().message();
    if (!e.ok()) return Value();
    Result<Value> v = e->Evaluate(view_);
    EXPECT_TRUE(v.ok()) << expression << ": " << v.status().message();
    return v.ok() ? *v : Value();
  }
  std::string Text(const std::string& expression) const { return Eval(expression).AsString(); }
  Value Field() const { return view_.Field(0); }

 private:
  DbfHeader header_;
  std::string record_;
  RecordView view_;
};

TEST_F(WholeNumberTest, ArithmeticAndItsTextFollowTheExactModel) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  const std::string picture = "@Z " + std::string(20, '9');
  for (int round = 0; round < 4000; ++round) {
    const int width = 15 + static_cast<int>(rng_() % 6);
    const int decimals = rng_() % 3 == 0 ? 1 + static_cast<int>(rng_() % 4) : 0;
    const Drawn d = DrawNumberField(rng_, width, decimals);
    SCOPED_TRACE("N" + std::to_string(width) + "." + std::to_string(decimals) + " '" + d.text +
                 "'");
    const OneField k(width, decimals, d.text);
    const i128 one = Pow10(decimals);
    const bool whole = decimals == 0 && d.units <= kMax64 && d.units >= -kMax64;
    // Exact where the whole number and the result fit; else the double.
    const auto check = [&](const std::string& expression, i128 exact, bool stays_exact) {
      SCOPED_TRACE(expression);
      const std::string shown = k.Text(expression);
      if (stays_exact) {
        EXPECT_EQ(shown, ExactText(exact, decimals, 20));
      } else {
        EXPECT_TRUE(ThroughTheDouble(shown, exact, decimals, 20));
      }
    };
    const std::string places = std::to_string(decimals);
    const auto in_range = [](i128 r) { return r <= kMax64 && r >= -kMax64; };
    check("STR(K,20," + places + ")", d.units, whole);
    check("STR(K+1,20," + places + ")", d.units + one, whole && in_range(d.units + 1));
    check("STR(-K,20," + places + ")", -d.units, whole);
    check("STR(K-1,20," + places + ")", d.units - one, whole && in_range(d.units - 1));
    check("STR(K*1,20," + places + ")", d.units,
          whole && d.units <= kExactProduct && d.units >= -kExactProduct);
    if (whole) {
      check("STR(K%1000000007,20)", d.units % 1000000007, true);
      check("STR(K-K+7*3,20)", 21, true);
      // Comparisons are exact too: the number and its neighbour differ.
      if (d.units < kMax64) {
        EXPECT_TRUE(k.Eval("K+1 > K").AsLogical());
      }
      if (d.units > -kMax64) {
        EXPECT_TRUE(k.Eval("K-1 < K").AsLogical());
      }
      EXPECT_TRUE(k.Eval("K = K*1+0").AsLogical());
    }
    // STR() without a width: the field's own; TRANSFORM() and PADL() alike.
    const std::string own = k.Text("STR(K)");
    const std::string transformed = k.Text("TRANSFORM(K,\"" + picture + "\")");
    const std::string direct = xbase::Transform(k.Field(), picture);
    EXPECT_EQ(transformed, direct);
    if (whole) {
      EXPECT_EQ(own, ExactText(d.units, 0, width));
      EXPECT_EQ(transformed, d.units == 0 ? std::string(20, ' ') : ExactText(d.units, 0, 20));
      EXPECT_EQ(k.Text("PADL(LTRIM(STR(K)),20)"), ExactText(d.units, 0, 20));
      EXPECT_EQ(k.Text("PADL(K,20)"), ExactText(d.units, 0, 20));
    } else {
      EXPECT_TRUE(ThroughTheDouble(own, d.units, decimals, width));
    }
  }
}

// REPLACE K WITH K+1 (and -K, K*1) as the expression layer does it: the
// result written into a field keeps every digit the exact result holds and
// the field takes; one that fits is never refused; one that does not is
// refused naming the field and the value, and nothing is written.
TEST_F(WholeNumberTest, ReplaceWritesTheExactResultOrRefusesNamingFieldAndValue) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  TestTempDir dir;
  std::vector<FieldDescriptor> fields;
  for (int width = 15; width <= 20; ++width) {
    for (int decimals = 0; decimals <= 4; decimals += 2) {
      fields.push_back({"K" + std::to_string(width) + "_" + std::to_string(decimals), 'N', width,
                        decimals});
    }
  }
  const std::filesystem::path table = dir / "zahlen.dbf";
  ASSERT_TRUE(WorkArea::Create(table, fields, TableEngine::kDbfNtx).ok());
  Result<std::unique_ptr<WorkArea>> opened =
      WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  WorkArea& a = **opened;
  ASSERT_TRUE(a.AppendBlank().ok());
  const ExprResolver resolver = FieldResolver(a.header(), "T");
  for (int round = 0; round < 600; ++round) {
    const size_t f = rng_() % fields.size();
    const FieldDescriptor& field = a.header().fields[f];
    const int position = static_cast<int>(f) + 1;
    const Drawn d = DrawNumberField(rng_, field.length, field.decimals);
    ASSERT_TRUE(a.PutBytes(position, d.text).ok());
    const std::string name = field.name;
    const i128 one = Pow10(field.decimals);
    const bool whole = field.decimals == 0 && d.units <= kMax64 && d.units >= -kMax64;
    struct Change {
      std::string expression;
      i128 exact;
      bool stays_exact;
    };
    const Change changes[] = {
        {name + "+1", d.units + one, whole && d.units + 1 <= kMax64},
        {"-" + name, -d.units, whole},
        {name + "-1", d.units - one, whole && d.units - 1 >= -kMax64},
        {name + "*1", d.units, whole && d.units <= kExactProduct && d.units >= -kExactProduct},
    };
    for (const Change& c : changes) {
      SCOPED_TRACE(name + " '" + d.text + "' WITH " + c.expression);
      ASSERT_TRUE(a.PutBytes(position, d.text).ok());
      Result<Expression> e = Expression::Compile(c.expression, resolver);
      ASSERT_TRUE(e.ok()) << e.status().message();
      Result<Value> result = e->Evaluate(StandingRecord(a));
      ASSERT_TRUE(result.ok()) << result.status().message();
      const Status put = a.Put(position, *result);
      const std::string written(a.FieldBytes(position));
      const std::string exact = ExactText(c.exact, field.decimals, field.length);
      if (c.stays_exact && !exact.empty()) {
        ASSERT_TRUE(put.ok()) << put.message();
        EXPECT_EQ(written, exact);
      } else if (put.ok()) {
        EXPECT_FALSE(c.stays_exact) << "written '" << written << "', exact '" << exact << "'";
        EXPECT_TRUE(ThroughTheDouble(written, c.exact, field.decimals, field.length));
      } else {
        EXPECT_EQ(written, d.text) << "a refused value was written";
        EXPECT_NE(put.message().find("field " + name), std::string::npos) << put.message();
        EXPECT_NE(put.message().find("does not fit"), std::string::npos) << put.message();
        EXPECT_TRUE(exact.empty() || !c.stays_exact) << put.message();
      }
    }
  }
  ASSERT_TRUE(a.Close().ok());
}

// The delimited and fixed-length copy and its append back: every digit of
// numbers of up to twenty digits arrives, blanks as blanks or zeros.
TEST_F(WholeNumberTest, TextCopyAndAppendKeepEveryDigit) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  TestTempDir dir;
  const std::vector<FieldDescriptor> fields = {
      {"K19", 'N', 19, 0}, {"K20", 'N', 20, 0}, {"K20D", 'N', 20, 4}, {"K17", 'N', 17, 2}};
  const std::filesystem::path table = dir / "quelle.dbf";
  ASSERT_TRUE(WorkArea::Create(table, fields, TableEngine::kDbfNtx).ok());
  std::vector<std::vector<std::string>> want;
  {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok()) << a.status().message();
    for (int r = 0; r < 200; ++r) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      std::vector<std::string> row;
      for (size_t f = 0; f < fields.size(); ++f) {
        row.push_back(DrawNumberField(rng_, fields[f].length, fields[f].decimals).text);
        ASSERT_TRUE((*a)->PutBytes(static_cast<int>(f) + 1, row.back()).ok());
      }
      want.push_back(std::move(row));
    }
    ASSERT_TRUE((*a)->Close().ok());
  }
  for (const TextFormat format : {TextFormat::kDelimited, TextFormat::kSdf}) {
    SCOPED_TRACE(format == TextFormat::kSdf ? "SDF" : "delimited");
    const std::filesystem::path text = dir / "zahlen.txt";
    const std::filesystem::path back =
        dir / (format == TextFormat::kSdf ? "sdf.dbf" : "delimited.dbf");
    ASSERT_TRUE(WorkArea::Create(back, fields, TableEngine::kDbfNtx).ok());
    {
      Result<std::unique_ptr<WorkArea>> source =
          WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
      ASSERT_TRUE(source.ok());
      ASSERT_TRUE(CopyToText(**source, text, format).ok());
      Result<std::unique_ptr<WorkArea>> target =
          WorkArea::Open({back, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
      ASSERT_TRUE(target.ok());
      const Status s = AppendFromText(**target, text, format);
      ASSERT_TRUE(s.ok()) << s.message();
    }
    const std::vector<std::vector<std::string>> got = EveryFieldBytes(back, TableEngine::kDbfNtx);
    ASSERT_EQ(got.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r) {
      for (size_t f = 0; f < fields.size(); ++f) {
        const std::string& w = want[r][f];
        const bool blank = w.find_first_not_of(' ') == std::string::npos;
        // A blank number may come back as zero (the delimited text holds 0).
        if (blank && ParseUnits(got[r][f], fields[f].decimals) == i128{0}) continue;
        EXPECT_EQ(got[r][f], w) << "record " << r + 1 << " " << fields[f].name;
      }
    }
  }
}

}  // namespace
}  // namespace plat::table
