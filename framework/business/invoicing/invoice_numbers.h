#pragma once
// Invoice numbers from a counter record of the code list: BEZ characters 1-7
// hold the next number of the current year, BEZ2 may hold "VORJAHR=" (any
// case) and the next number of the previous year. Every other character of
// both fields stays as it is.
//
// Several workstations allocate from one record: the record lock makes each
// number go out once. The counter is read after the lock is held (taking the
// lock reloads the record) and the successor committed before it is
// released.
//
// A counter that is blank, not seven digits, or at 9999999 hands out nothing
// and ends the program: counting on from there would repeat invoice numbers.
//
// Thread safety: the thread that owns the work area of the alias.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

// The next invoice number (seven digits) from the counter `schluessel` (the
// full key in order 1 of `alias`). A `datum` in the previous year takes the
// previous year's sequence and hands the updated BEZ2 back in `bez2`; in the
// current-year case a given `bez2` replaces BEZ2 in the same write.
// A missing counter, a missing previous-year sequence or an unusable counter
// show the error and end the program.
std::string GETNEXTRGNR(std::string_view schluessel, std::string_view alias,
                        std::optional<std::string>* bez2 = nullptr,
                        std::optional<plat::Date> datum = std::nullopt);

}  // namespace juv
