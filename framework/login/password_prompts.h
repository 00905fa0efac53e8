#pragma once
// The two hidden-entry prompts: PASSWORT_EINGABE hands the typed text back
// for the caller to compare; ZUGANGSCHECK compares it itself with the day
// code. Both ask through the responder's masked input box, so a test or an
// unattended run answers them, and nothing typed is ever recorded.
//
// The day code: four decimal digits of HMAC-SHA256 over the date ("YYYYMMDD")
// under the secrets-file entry ZUGANGSCHECK_SCHLUESSEL. Without that entry
// there is no code and every entry is wrong: no rule is built in.
//
// Thread safety: any thread that may show a box.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/secret.h"
#include "platform/base/value.h"

namespace juv {

inline constexpr std::string_view kDayCodeSecret = "ZUGANGSCHECK_SCHLUESSEL";
inline constexpr int kAccessCodeLength = 10;

// The typed text without surrounding blanks; "" when cancelled. `title`: a
// text, else " Passwortabfrage". `templ`: its length limits the entry.
std::string PASSWORT_EINGABE(const std::vector<std::string>& lines,
                             const plat::Value& title = plat::Value(),
                             std::string_view templ = "          ");

// The day code of `date`; nullopt for an empty key.
std::optional<std::string> DayCode(const plat::Secret& key, plat::Date date);

// True when the typed text is today's day code (no leading blank). `key`:
// the day-code key; nullopt reads it from the secrets file.
[[nodiscard]] bool ZUGANGSCHECK(const std::vector<std::string>& lines,
                                const plat::Value& title = plat::Value(),
                                const std::optional<plat::Secret>& key = std::nullopt);

}  // namespace juv
