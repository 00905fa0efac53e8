#include "platform/table/field_class.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace plat::table {
namespace {

struct NumberCase {
  const char* stored;
  int decimals;
  FieldClass cls;
  const char* text;
};
constexpr NumberCase kNumberCases[] = {
    {"                    ", 0, FieldClass::kBlank, "0"},
    {" 9999999999999999999", 0, FieldClass::kValue, "9999999999999999999"},
    {"99999999999999999999", 0, FieldClass::kValue, "99999999999999999999"},
    {"-9999999999999999999", 0, FieldClass::kValue, "-9999999999999999999"},
    {"9223372036854775807", 0, FieldClass::kValue, "9223372036854775807"},
    {"999999999999999.9999", 4, FieldClass::kValue, "999999999999999.9999"},
    {"12345678901234.5678", 4, FieldClass::kValue, "12345678901234.5678"},
    {"  12.345", 2, FieldClass::kExtraDecimals, "12.345"},
    {"   12.50", 2, FieldClass::kValue, "12.5"},
    {"    5.00", 0, FieldClass::kValue, "5"},
    {"   -0.00", 2, FieldClass::kValue, "0"},
    {"   007", 0, FieldClass::kValue, "7"},
    {"  +3", 0, FieldClass::kValue, "3"},
    {"   .5", 1, FieldClass::kValue, "0.5"},
    {"   5.", 0, FieldClass::kValue, "5"},
    {"******", 0, FieldClass::kNotANumber, ""},
    {"  1e99", 0, FieldClass::kNotANumber, ""},
    {"   nan", 0, FieldClass::kNotANumber, ""},
    {" 1 2", 0, FieldClass::kNotANumber, ""},
    {"   -", 0, FieldClass::kNotANumber, ""},
    {"   .", 0, FieldClass::kNotANumber, ""},
    {"1,5", 1, FieldClass::kNotANumber, ""},
};

TEST(FieldClassTest, NumbersAreTheirExactDecimalText) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.stored);
    const NumberBytes n = ClassifyNumber(c.stored, c.decimals);
    EXPECT_EQ(n.cls, c.cls);
    EXPECT_EQ(n.text, c.text);
  }
}

TEST(FieldClassTest, RoundingWorksOnTheDigits) {
  EXPECT_EQ(RoundDecimalText("12.345", 2), "12.35");
  EXPECT_EQ(RoundDecimalText("-12.345", 2), "-12.35");
  EXPECT_EQ(RoundDecimalText("99.995", 2), "100.00");
  EXPECT_EQ(RoundDecimalText("-0.004", 2), "0.00");
  EXPECT_EQ(RoundDecimalText("9999999999999999999.5", 0), "10000000000000000000");
  EXPECT_EQ(RoundDecimalText("7", 3), "7.000");
}

TEST(FieldClassTest, OnlyEightDigitsOfARealDayAreADate) {
  struct Case {
    const char* stored;
    FieldClass cls;
  };
  constexpr Case kCases[] = {
      {"20240229", FieldClass::kValue},    {"00010101", FieldClass::kValue},
      {"        ", FieldClass::kBlank},    {"2023 1 1", FieldClass::kNotADate},
      {"1969123 ", FieldClass::kNotADate}, {" 1969123", FieldClass::kNotADate},
      {"20230231", FieldClass::kNotADate}, {"00000000", FieldClass::kNotADate},
      {"21000229", FieldClass::kNotADate}, {"2023-1-1", FieldClass::kNotADate},
      {"2023123", FieldClass::kNotADate},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(ClassifyDate(c.stored).cls, c.cls);
  }
  const DateBytes d = ClassifyDate("19691230");
  EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 19691230);
}

TEST(FieldClassTest, EveryLogicalByteHasOneClass) {
  for (int b = 0; b < 256; ++b) {
    const std::string stored(1, static_cast<char>(b));
    const LogicalBytes l = ClassifyLogical(stored);
    if (std::string("TtYy").find(stored) != std::string::npos && b != 0) {
      EXPECT_EQ(l.cls, FieldClass::kValue);
      EXPECT_TRUE(l.value);
    } else if (std::string("FfNn").find(stored) != std::string::npos && b != 0) {
      EXPECT_EQ(l.cls, FieldClass::kValue);
      EXPECT_FALSE(l.value);
    } else if (b == ' ' || b == '?') {
      EXPECT_EQ(l.cls, FieldClass::kBlank) << b;
    } else {
      EXPECT_EQ(l.cls, FieldClass::kNotALogical) << b;
    }
  }
}

TEST(FieldClassTest, MemoPointersThatNameNoBlockAreOutOfTheFile) {
  FieldDescriptor ten{.name = "M", .type = 'M', .length = 10};
  FieldDescriptor four{.name = "M", .type = 'M', .length = 4};
  EXPECT_EQ(ClassifyMemoPointer(ten, "          ").block, 0u);
  EXPECT_EQ(ClassifyMemoPointer(ten, "        12").block, 12u);
  EXPECT_EQ(ClassifyMemoPointer(ten, "4294967295").cls, FieldClass::kValue);
  EXPECT_EQ(ClassifyMemoPointer(ten, "9999999999").cls, FieldClass::kMemoOutOfFile);
  EXPECT_EQ(ClassifyMemoPointer(ten, "      1x 2").cls, FieldClass::kMemoOutOfFile);
  EXPECT_EQ(ClassifyMemoPointer(four, std::string("\x08\x00\x00\x01", 4)).block, 0x01000008u);
  EXPECT_EQ(ClassifyMemoRead(Status::Ok()), FieldClass::kValue);
  EXPECT_EQ(ClassifyMemoRead(Status::Corruption("x")), FieldClass::kMemoOutOfFile);
}

// Any bytes: a number's text, read back by the same rule, is itself.
TEST(FieldClassTest, RandomNumberBytesGiveTextThatReadsAsItself) {
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string kSome = " -+.0123456789";
  for (int n = 0; n < 20000; ++n) {
    const int width = 1 + static_cast<int>(random() % 20);
    const int decimals = static_cast<int>(random() % 5);
    std::string stored;
    for (int k = 0; k < width; ++k) {
      stored += random() % 4 == 0 ? static_cast<char>(random() % 256) : kSome[random() % kSome.size()];
    }
    const NumberBytes b = ClassifyNumber(stored, decimals);
    if (b.cls == FieldClass::kNotANumber) {
      EXPECT_TRUE(b.text.empty());
      continue;
    }
    const NumberBytes again = ClassifyNumber(b.text, decimals);
    EXPECT_EQ(again.text, b.text) << stored;
    EXPECT_EQ(again.cls == FieldClass::kExtraDecimals, b.cls == FieldClass::kExtraDecimals);
    EXPECT_LE(b.whole_digits + b.decimals, width) << stored;
  }
}

}  // namespace
}  // namespace plat::table
