#pragma once
// Small text helpers: splitting one line at a separator, reading a named
// value out of a tagged text ("NR[42] NAME[Meier]") and checking the form of
// a list of mail addresses.
// Thread safety: plain functions, any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

// Splits at every separator; fields keep their blanks, except the last,
// which is trimmed. Nothing after a final separator gives no field. Empty
// texts fill the array up to `minimum` elements.
std::vector<std::string> STRING_TO_ARRAY(std::string_view text, std::string_view separator = "\t",
                                         int minimum = 0);

// The value of the first `name[` ... `]` in `text` (names compared with case;
// a name that ends another name finds that one), as type "C" (padded or cut
// to `length` when given), "D" (from "DD.MM.YYYY") or "N" ("," read as a
// decimal point). A missing value gives the type's empty value ("", blanks
// of `length`, the empty date, 0). A type that does not begin with C, D or N
// gives NIL.
plat::Value JUV_VAREXTRAKT(std::string_view text, std::string_view name, std::string_view type,
                           std::optional<int> length = std::nullopt);

// True when every address of the list (separated by ";" or ",", blanks
// around them allowed) has a non-empty part before its "@" and a domain with
// no second "@", no blank, and a "." followed by at least two characters. An
// empty list is valid; an empty address between two separators is not.
bool JUV_MAIL_ADRESSE_GUELTIG(std::string_view addresses);

}  // namespace juv
