#pragma once
// The local clock: today's date and the time of day, as the system reads them,
// with a test clock that fixes both.
// Local time follows the process's time zone (TZ).
// Thread safety: any thread; the test clock is set for the whole process.

#include <ctime>
#include <string>

#include "platform/base/date.h"

namespace plat::os {

// A local date and time of day, to the hundredth of a second.
struct LocalTime {
  plat::Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredth = 0;
};

// Date and time read together, so that a stamp taken at midnight never pairs
// the old day with the new time.
LocalTime Now();
plat::Date Today();
// "HH:MM:SS", 24 hours.
std::string TimeOfDay();
// Seconds since midnight with hundredths (0.00 .. 86399.99).
double SecondsSinceMidnight();

// "HH:MM:SS" of a time.
std::string FormatTime(const LocalTime& t);

// Local time of a host time stamp and back. ToUnixTime of an empty date is -1.
LocalTime FromUnixTime(std::time_t t);
std::time_t ToUnixTime(const LocalTime& t);

// Test seam: every reading returns `fixed` until ClearTestClock().
void SetTestClock(const LocalTime& fixed);
void ClearTestClock();

}  // namespace plat::os
