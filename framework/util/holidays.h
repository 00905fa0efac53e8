#pragma once
// The weekend and public-holiday check SASOFEIERTAG and the reading of the
// holiday memo it relies on.
//
// The holiday memo is free text. It marks
//  - a fixed holiday by day and month with "XXXX" for the year ("03.10.XXXX",
//    letters in either case), and
//  - a movable holiday (Easter and the days that move with it) by its full
//    date ("18.04.2025"), entered in advance for every year; nothing is
//    computed.
// A year counts as entered when any ".YYYY" of it stands in the memo.
// Dates are looked for, and shown, as "DD.MM.YYYY" whatever the thread's
// date format.
//
// The memo lives in the standard-memo table (kind "PAR", code "GFT"). The
// check asks for it through a HolidayMemoSource on every weekday it looks at,
// so the caller decides where it comes from; the source that seeks it in the
// SMEMO work area belongs with the record primitives.
//
// Thread safety: plain functions; the source and the message hook are called
// on the calling thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/util/meldung_hook.h"
#include "platform/base/date.h"

namespace juv {

// The holiday memo's text, or nullopt when the record PAR/GFT is missing.
using HolidayMemoSource = std::function<std::optional<std::string>()>;

// True when the memo marks the date as a holiday, fixed or movable.
bool IsHolidayInMemo(plat::Date date, std::string_view memo);
// True when the memo holds a full date of the year (".YYYY").
bool MemoHasYear(int year, std::string_view memo);

// True for a Saturday, Sunday or holiday that stays so; false for a working
// day, the empty date, and every date on which the next working day was
// offered (whatever the answer). With `show_messages` the user is told; with
// `find_next_working_day` as well, the user may have the date moved to the
// next working day (at most 10 days on), which then stands in `date`.
// A missing memo is reported even without `show_messages`.
bool SASOFEIERTAG(plat::Date& date, const HolidayMemoSource& memo, const MeldungHook& meldung,
                  bool show_messages = false, bool find_next_working_day = false);

}  // namespace juv
