#include "platform/os/clock.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

namespace plat::os {
namespace {

std::mutex test_clock_mutex;
std::optional<LocalTime> test_clock;  // guarded by test_clock_mutex

LocalTime FromTm(const std::tm& tm, int hundredth) {
  LocalTime t;
  t.date = plat::Date::FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second shows as :59
  t.hundredth = hundredth;
  return t;
}

}  // namespace

LocalTime Now() {
  {
    std::lock_guard<std::mutex> lock(test_clock_mutex);
    if (test_clock) return *test_clock;
  }
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = now.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  const auto centis =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds).count() / 10;
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return FromTm(tm, static_cast<int>(centis));
}

plat::Date Today() { return Now().date; }

std::string TimeOfDay() { return FormatTime(Now()); }

double SecondsSinceMidnight() {
  const LocalTime t = Now();
  return t.hour * 3600 + t.minute * 60 + t.second + t.hundredth / 100.0;
}

std::string FormatTime(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

LocalTime FromUnixTime(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return FromTm(tm, 0);
}

std::time_t ToUnixTime(const LocalTime& t) {
  if (t.date.empty()) return -1;
  std::tm tm{};
  tm.tm_year = t.date.year() - 1900;
  tm.tm_mon = t.date.month() - 1;
  tm.tm_mday = t.date.day();
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void SetTestClock(const LocalTime& fixed) {
  std::lock_guard<std::mutex> lock(test_clock_mutex);
  test_clock = fixed;
}

void ClearTestClock() {
  std::lock_guard<std::mutex> lock(test_clock_mutex);
  test_clock.reset();
}

}  // namespace plat::os
