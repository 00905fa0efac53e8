#pragma once
// Whether an account's VAT identification number counts as confirmed, from
// the account's own record.
//
// Thread safety: the thread that owns the work area of the alias; the seek
// moves its record pointer and sets order 1.

#include <string_view>

namespace juv {

// False only for a found foreign account (KFZ not three blanks) whose USTID
// is filled and whose UST_OK_JN is not "J"; true otherwise, also for an
// account that is not found.
[[nodiscard]] bool USTID_Confirmed(std::string_view alias, std::string_view konto);

}  // namespace juv
