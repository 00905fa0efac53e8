#pragma once
// Date and time texts of the framework: the previous calendar quarter, a date
// in English and with slashes, the dates inside a free text, a Unix time in
// milliseconds as a date, and seconds as a clock text.
// Thread safety: plain functions, any thread; date texts follow the calling
// thread's date format where they say so.

#include <string>
#include <string_view>
#include <vector>

#include "framework/util/meldung_hook.h"
#include "platform/base/date.h"
#include "platform/base/value.h"

namespace juv {

// The first ("ANFANG") or last ("ENDE") day of the calendar quarter before
// the quarter of `today`. A text that begins with one of the words counts as
// it. Anything else shows the call-error message and gives the empty date.
plat::Date GET_LASTQUARTAL_DATUM(const plat::Value& which, plat::Date today,
                                 const MeldungHook& meldung);
// The same for today's date on this machine.
plat::Date GET_LASTQUARTAL_DATUM(const plat::Value& which, const MeldungHook& meldung);

// "05 Mar 2025"; "" for the empty date or a year outside 1 to 2100.
std::string GETENGLDATE(plat::Date date);

// "2025/03/05"; "" for the empty date.
std::string GETSLASHDATUM(plat::Date date);

// The dates written "DD.MM.YYYY" in the text, in the order found. Other forms
// (one-digit day or month, two-digit year, other separators) and dates that
// do not exist are skipped.
std::vector<plat::Date> DATEXTRACT(std::string_view text);

// The day of a Unix time given as text in milliseconds; the time of day is
// cut off.
plat::Date JUV_UNIXTIME_TO_DATE(std::string_view milliseconds);

// "hh:mm:ss", or "mm:ss" while the hours are 0 and `hide_zero_hours` is true.
// Hours beyond 99 take as many digits as they need.
std::string JUV_SEKUNDEN_ZU_ZEITSTRING(double seconds, bool hide_zero_hours = true);

// "DD.MM.YYYY", the date text inside texts, memos and messages.
std::string GermanDateText(plat::Date date);

}  // namespace juv
