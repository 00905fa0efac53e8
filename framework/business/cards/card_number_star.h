#pragma once
// The masked card number of an account as printed documents show it: the
// stored number (deciphered from KK_CRYPTNR while card encryption is on) with
// every non-blank character but the last four as "*".
//
// Thread safety: the thread that owns the work area of the alias.

#include <string>
#include <string_view>

namespace juv {

// The masked number of the account `key` (order 1 of `alias`). An unknown
// account, a blank KK_CRYPTNR and one that cannot be deciphered give blanks
// as wide as KK_NR; the last is noted in the system log, never shown, since
// this runs inside prints. The alias is selected and back on its record
// afterwards.
std::string JUV_GET_KREDITKARTE_NR_STERN(std::string_view alias, std::string_view key);

// The stored card number of the alias's current record: KK_NR, or with card
// encryption on the deciphered KK_CRYPTNR (KK_NR itself when the table has no
// KK_CRYPTNR). Blanks as wide as KK_NR when there is nothing to decipher or
// deciphering fails (logged as above).
std::string StoredCardNumber(std::string_view alias);

}  // namespace juv
