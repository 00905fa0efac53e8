#include "platform/base/date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace plat {
namespace {

TEST(DateTest, RoundTripsThroughDtos) {
  struct Case {
    int y, m, d;
    const char* dtos;
    int dow;
  };
  constexpr Case kCases[] = {
      {2024, 2, 29, "20240229", 5},   // leap day, a Thursday
      {2000, 1, 1, "20000101", 7},    // Saturday
      {1899, 12, 31, "18991231", 1},  // Sunday
      {9999, 12, 31, "99991231", 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dtos);
    Date d = Date::FromYmd(c.y, c.m, c.d);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.Dtos(), c.dtos);
    EXPECT_EQ(d.dow(), c.dow);
    EXPECT_EQ(Date::FromDtos(c.dtos), d);
    EXPECT_EQ(d.year(), c.y);
    EXPECT_EQ(d.month(), c.m);
    EXPECT_EQ(d.day(), c.d);
  }
}

// Every day of the years 1 to 9999 and a few beyond: its DTOS text is its
// year, month and day in digits, and reads back as the same day.
TEST(DateTest, EveryDayWritesItsDigits) {
  const Date first = Date::FromYmd(1, 1, 1);
  const Date last = Date::FromYmd(9999, 12, 31);
  ASSERT_FALSE(first.empty());
  for (Date d = first; !(last < d); d = d + 1) {
    char want[16];
    std::snprintf(want, sizeof want, "%04d%02d%02d", d.year(), d.month(), d.day());
    const std::string got = d.Dtos();
    ASSERT_EQ(got, want);
    ASSERT_EQ(Date::FromDtos(got), d) << got;
  }
  // Past the four digits of a year the text keeps its last four.
  EXPECT_EQ((last + 1).Dtos(), "00000101");
}

TEST(DateTest, EmptyAndInvalidDates) {
  EXPECT_TRUE(Date::FromYmd(2023, 2, 29).empty());
  EXPECT_TRUE(Date::FromYmd(2023, 13, 1).empty());
  EXPECT_EQ(Date().Dtos(), "        ");
  EXPECT_TRUE(Date::FromDtos("        ")->empty());
  EXPECT_TRUE(Date::FromDtos("00000000")->empty());
  EXPECT_FALSE(Date::FromDtos("2023022x").has_value());
  EXPECT_FALSE(Date::FromDtos("20230230").has_value());
  EXPECT_LT(Date(), Date::FromYmd(1, 1, 1));
}

TEST(DateTest, Arithmetic) {
  Date d = Date::FromYmd(2024, 12, 31);
  EXPECT_EQ((d + 1).Dtos(), "20250101");
  EXPECT_EQ((d - 366).Dtos(), "20231231");
  EXPECT_EQ(Date::FromYmd(2025, 3, 1) - Date::FromYmd(2024, 3, 1), 365);
  EXPECT_TRUE((Date() + 5).empty());
}

// Day numbers near the ends of int32, as a spreadsheet's date serial of
// 2 145 060 000 gives: calendar fields stay right and arithmetic that would
// leave the range gives the empty date instead of wrapping.
TEST(DateTest, DayNumbersAtTheEndOfTheRange) {
  struct Case {
    int32_t julian;
    int year, month, day, dow;
  };
  constexpr Case kCases[] = {
      {2145060000 + 2415019, 5874874, 10, 19, 6},
      {INT32_MAX, 5874898, 6, 3, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.julian);
    const Date d = Date::FromJulian(c.julian);
    EXPECT_EQ(d.year(), c.year);
    EXPECT_EQ(d.month(), c.month);
    EXPECT_EQ(d.day(), c.day);
    EXPECT_EQ(d.dow(), c.dow);
  }
  EXPECT_TRUE((Date::FromJulian(INT32_MAX) + 1).empty());
  EXPECT_TRUE((Date::FromJulian(5) - INT32_MAX).empty());
  EXPECT_EQ((Date::FromJulian(INT32_MAX - 1) + 1).julian(), INT32_MAX);
  EXPECT_EQ(Date::FromJulian(-1).dow(), 1);  // the Sunday before day 0, a Monday
  // Across the day numbers where the calendar's steps change their width,
  // and at the first days: each day follows the one before.
  for (const int32_t from : {1, (1 << 29) - 400, (1 << 30) - 400}) {
    for (int32_t j = from; j < from + 800; ++j) {
      SCOPED_TRACE(j);
      const Date a = Date::FromJulian(j), b = Date::FromJulian(j + 1);
      if (b.day() == 1) {
        ASSERT_EQ(b.month(), a.month() % 12 + 1);
        ASSERT_EQ(b.year(), a.year() + (a.month() == 12 ? 1 : 0));
        ASSERT_GE(a.day(), 28);
      } else {
        ASSERT_EQ(b.day(), a.day() + 1);
        ASSERT_EQ(b.month(), a.month());
        ASSERT_EQ(b.year(), a.year());
      }
    }
  }
}

}  // namespace
}  // namespace plat
