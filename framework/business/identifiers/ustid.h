#pragma once
// The layout check of a VAT identification number: the two-letter prefix
// (used exactly as written: no blanks removed, no case change) names the
// country, whose rule fixes the length and the character classes of the
// national number after it (trailing blanks removed). No check digit is
// computed and no outside service is asked.
//
// Thread safety: plain function, any thread; the message goes through
// MELDUNG, which waits for the answer.

#include <string_view>

namespace juv {

// True when the number has the layout of its prefix; false otherwise, also
// for a missing or unknown prefix. A false result shows "Der Aufbau der
// Umsatzsteuer-ID ist ungültig!" when `show_messages` is set.
[[nodiscard]] bool USTID_Check(std::string_view ustid, bool show_messages = true);

}  // namespace juv
