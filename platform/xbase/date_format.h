#pragma once
// Dates as text: DTOS/STOD ("YYYYMMDD") and DTOC/CTOD in the calling
// thread's date format, century setting and century window (epoch).
// The format names its fields with runs of d, m and y in any case
// ("dd.mm.yyyy", "mm/dd/yy"); the year is written with four digits when the
// century setting is on and with two when it is off, whatever the length of
// its run, as the runtime's century switch does.
// Thread safety: reads only the calling thread's own settings.

#include <string>
#include <string_view>

#include "platform/base/date.h"
#include "platform/base/thread_settings.h"

namespace plat::xbase {

// "YYYYMMDD", eight blanks for the empty date.
std::string Dtos(Date d);
// The date of "YYYYMMDD"; the empty date for blanks, zeros or no valid date.
Date Stod(std::string_view yyyymmdd);

// The date in the thread's format; the empty date keeps the separators and
// blanks the digits ("  .  .    ").
std::string Dtoc(Date d);
std::string Dtoc(Date d, const ThreadSettings& settings);

// Reads day, month and year in the order the format gives them, as runs of
// digits split by anything else. A year of one or two digits lands in the
// hundred years from the epoch on (epoch 1950: 49 is 2049, 50 is 1950); a
// longer year stands as written. Blank text, missing fields or a day that
// does not exist give the empty date.
Date Ctod(std::string_view text);
Date Ctod(std::string_view text, const ThreadSettings& settings);

// Maps a year of up to two digits into the window epoch .. epoch+99.
int YearInEpoch(int two_digit_year, int epoch);

inline int Day(Date d) { return d.day(); }
inline int Month(Date d) { return d.month(); }
inline int Year(Date d) { return d.year(); }
// 1 = Sunday ... 7 = Saturday; 0 for the empty date.
inline int Dow(Date d) { return d.dow(); }

}  // namespace plat::xbase
