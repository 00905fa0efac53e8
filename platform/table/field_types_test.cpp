// The Visual FoxPro field types as field_class.h reads them: the layouts of
// the format's public description, at their edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/field_class.h"

namespace plat::table {
namespace {

std::string Little(uint64_t v, size_t n) {
  std::string b;
  for (size_t k = 0; k < n; ++k) b += static_cast<char>(v >> (8 * k));
  return b;
}

std::string DoubleBytesOf(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return Little(bits, 8);
}

TEST(FieldTypesTest, IntegersAndAmountsAreExact) {
  EXPECT_EQ(IntegerOf(Little(0x80000000u, 4)), -2147483647 - 1);
  EXPECT_EQ(IntegerOf(Little(0x7FFFFFFFu, 4)), 2147483647);
  EXPECT_EQ(IntegerOf(Little(0xFFFFFFFFu, 4)), -1);
  const struct {
    int64_t stored;
    const char* text;
  } amounts[] = {
      {123456789, "12345.6789"},
      {-1, "-0.0001"},
      {0, "0.0000"},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
      {std::numeric_limits<int64_t>::max(), "922337203685477.5807"},
  };
  for (const auto& a : amounts) {
    EXPECT_EQ(CurrencyText(Little(static_cast<uint64_t>(a.stored), 8)), a.text) << a.text;
  }
}

TEST(FieldTypesTest, DoublesReadBackExactlyAndNaNIsNone) {
  for (const double v : {1e300, -1e-300, 1e15, 0.1, 5e-324, 12345.6789, -2.5}) {
    const DoubleBytes d = ClassifyDouble(DoubleBytesOf(v));
    ASSERT_EQ(d.cls, FieldClass::kValue) << v;
    EXPECT_EQ(std::strtod(d.text.c_str(), nullptr), v) << d.text;
  }
  // The shortest text that reads back, subnormal numbers too.
  const std::pair<double, const char*> shortest[] = {
      {1e15, "1e+15"}, {5e-324, "5e-324"}, {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {0.1, "0.1"},    {-0.0, "-0"},       {4.9406564584124654e-323, "5e-323"}};
  for (const auto& [v, text] : shortest) EXPECT_EQ(ClassifyDouble(DoubleBytesOf(v)).text, text);
  for (const double v : {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(ClassifyDouble(DoubleBytesOf(v)).cls, FieldClass::kNotANumber);
  }
}

TEST(FieldTypesTest, DateTimesFromJulianDayAndMilliseconds) {
  const struct {
    std::string stored;
    FieldClass cls;
    const char* text;
  } cases[] = {
      {Little(2460664, 4) + Little(3723000, 4), FieldClass::kValue, "2024-12-19 01:02:03.000"},
      {Little(1721426, 4) + Little(0, 4), FieldClass::kValue, "0001-01-01 00:00:00.000"},
      {Little(5373484, 4) + Little(86399999, 4), FieldClass::kValue, "9999-12-31 23:59:59.999"},
      {Little(2451604, 4) + Little(0, 4), FieldClass::kValue, "2000-02-29 00:00:00.000"},
      {std::string(8, '\0'), FieldClass::kBlank, ""},
      {std::string(8, ' '), FieldClass::kBlank, ""},
      {Little(1721425, 4) + Little(0, 4), FieldClass::kNotADate, ""},
      {Little(5373485, 4) + Little(0, 4), FieldClass::kNotADate, ""},
      {Little(2460664, 4) + Little(86400000, 4), FieldClass::kNotADate, ""},
  };
  for (const auto& c : cases) {
    const DateTimeBytes t = ClassifyDateTime(c.stored);
    EXPECT_EQ(t.cls, c.cls) << c.text;
    EXPECT_EQ(t.text, c.text);
  }
}

TEST(FieldTypesTest, NullFlagsGiveLengthAndNullBitsInFieldOrder) {
  std::vector<FieldDescriptor> fields = {
      {.name = "A", .type = 'V', .length = 5},
      {.name = "B", .type = 'I', .length = 4, .flags = 0x02},
      {.name = "C", .type = 'V', .length = 5, .flags = 0x02},
      {.name = "_NULLFLAGS", .type = '0', .length = 1, .flags = 0x05},
  };
  const std::vector<NullBits> bits = NullBitsOf(fields);
  ASSERT_EQ(bits.size(), 4u);
  EXPECT_EQ(bits[0].varlength_bit, 0);
  EXPECT_EQ(bits[0].null_bit, -1);
  EXPECT_EQ(bits[1].null_bit, 1);
  EXPECT_EQ(bits[2].varlength_bit, 2);
  EXPECT_EQ(bits[2].null_bit, 3);
  EXPECT_EQ(NullFlagsField(fields), 3);
  fields.pop_back();
  EXPECT_TRUE(NullBitsOf(fields).empty());
  EXPECT_TRUE(NullFlagSet("\x08", 3));
  EXPECT_FALSE(NullFlagSet("\x08", 2));
  EXPECT_FALSE(NullFlagSet("\xFF", 8));
  // A V value without its length byte; a length that reaches it is none.
  EXPECT_EQ(ClassifyVar(std::string("ab  \x02", 5), true).value, "ab");
  EXPECT_EQ(ClassifyVar(std::string("ab  \x02", 5), false).value, std::string("ab  \x02", 5));
  EXPECT_EQ(ClassifyVar(std::string("abcd\x05", 5), true).cls, FieldClass::kVarLengthPastField);
  EXPECT_EQ(ClassifyBinaryMemo(std::string(4, '\0')), FieldClass::kBlank);
  EXPECT_EQ(ClassifyBinaryMemo("         0"), FieldClass::kBlank);
  EXPECT_EQ(ClassifyBinaryMemo(Little(7, 4)), FieldClass::kBinaryMemo);
}

}  // namespace
}  // namespace plat::table
