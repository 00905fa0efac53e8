#pragma once
// The bank-code look-ups of input forms over SBLZ (BLZ, BANKBEZ, SWIFT_BIC;
// order 1 by bank code, order 2 by bank name): a search in the record picker
// that fills the form's fields, and the choice among the records of one
// bank code. An older SBLZ without SWIFT_BIC gives empty BICs.
//
// Thread safety: UI thread; SBLZ open under "SBLZ" in the calling thread.

#include <optional>
#include <string>
#include <string_view>

namespace plat::gui {
class Object;
}

namespace juv {

// Pre-search by bank code (`order` 1) or name (any other), then the picker
// over SBLZ; the chosen bank's BLZ, BANKBEZ and (when `bic` is given and the
// table has it) SWIFT_BIC go into the texts. 0 when nothing was chosen (the
// texts unchanged), else the SBLZ record number.
int SBLZ_Std_Auskunft(std::string& blz, std::string& bankname, std::string* bic, int order,
                      plat::gui::Object* call_window = nullptr);

struct BankChoice {
  std::string bankname;
  std::string bic;
  bool operator==(const BankChoice&) const = default;
};

// The records whose BLZ begins with `blz` in a choice list; the chosen one's
// name and BIC, nullopt when closed without a choice or when there is no
// record ("Programmfehler ::SBLZ_Std_Wahl!").
std::optional<BankChoice> SBLZ_Std_Wahl(std::string_view blz,
                                        plat::gui::Object* call_window = nullptr);

}  // namespace juv
