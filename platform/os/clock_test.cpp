#include "platform/os/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "platform/os/os_test_fixture.h"

namespace plat::os {
namespace {

class ClockTest : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    SetHostEnv("TZ", "Europe/Berlin");
    ::tzset();
  }
  void TearDown() override {
    ClearTestClock();
    OsTest::TearDown();
    ::tzset();
  }
};

TEST_F(ClockTest, TestClockFixesDateAndTime) {
  SetTestClock({plat::Date::FromYmd(2026, 12, 16), 8, 5, 3, 25});
  EXPECT_EQ(Today(), plat::Date::FromYmd(2026, 12, 16));
  EXPECT_EQ(TimeOfDay(), "08:05:03");
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 8 * 3600 + 5 * 60 + 3.25);
  ClearTestClock();

  // The real clock: compare with the C library's view of now. Two readings
  // around midnight may differ by a day.
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  const plat::Date c_today = plat::Date::FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  EXPECT_LE(std::abs(Today() - c_today), 1);
  const double seconds = SecondsSinceMidnight();
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
  EXPECT_EQ(TimeOfDay().size(), 8u);
}

TEST_F(ClockTest, HostTimeStampsInLocalTime) {
  struct Case {
    std::time_t unix_time;
    int y, m, d;
    const char* time;
  };
  constexpr Case kCases[] = {
      {0, 1970, 1, 1, "01:00:00"},
      {1710494142, 2024, 3, 15, "10:15:42"},  // winter time, UTC+1
      {1719849600, 2024, 7, 1, "18:00:00"},   // summer time, UTC+2
      {1711846800, 2024, 3, 31, "03:00:00"},  // the first second after the change
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.time);
    const LocalTime t = FromUnixTime(c.unix_time);
    EXPECT_EQ(t.date, plat::Date::FromYmd(c.y, c.m, c.d));
    EXPECT_EQ(FormatTime(t), c.time);
    EXPECT_EQ(ToUnixTime(t), c.unix_time);
  }
  EXPECT_EQ(ToUnixTime(LocalTime{}), -1);
}

}  // namespace
}  // namespace plat::os
