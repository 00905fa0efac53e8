#pragma once
// The participant-account look-up: an account of RKUND by number, search
// term, vehicle code with postal code or town, customer kind with search
// term (orders 1 to 5), or by a pseudonym of RPSEUD (kind 6, RPSEUD's order
// 2); the chosen KONTO goes into the caller's variable. The vehicle-code
// inputs offer the country look-up on F3, the kind input the code list
// "KDA".
//
// Thread safety: UI thread, on that thread's work areas.
// REQUIRES: RKUND and RPSEUD open in the calling thread.

#include <optional>
#include <string>

#include "platform/gui/object.h"

namespace juv {

inline constexpr int kRkundPseudonymKind = 6;

// 0 when nothing was chosen (`konto` unchanged), else the RKUND record
// number, also after a pseudonym; the caller's RKUND is then selected and
// stands on the account.
//   recno: RKUND record whose fields start the pre-search; 0: empty start
//          values; none: the records RKUND and RPSEUD stand on.
//   order: not 0: no pre-search, the picker opens at `key` (used as given)
//          in this order; 6 and above: the pseudonym view.
//   kind:  the search kind the pre-search selects first.
int RKUND_AUSKUNFT(std::string& konto, std::optional<long> recno = std::nullopt, int order = 0,
                   const std::string& key = std::string(), int kind = 2,
                   plat::gui::Object* call_window = nullptr);

// Kind 1's account rule: a key whose number is below 1000000 becomes "1"
// and the number in six places with leading zeros ("123" -> "1000123",
// "" -> "1000000"); any other key stays.
std::string AccountSearchKey(const std::string& key);

}  // namespace juv
