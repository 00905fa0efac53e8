#pragma once
// The field checks of the global change forms, without the form: what an
// account, kind or publisher field holds after it is left.
//
// Thread safety: the thread that owns RKUND and STEXTE.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct KontoCheck {
  bool search = false;  // a name (or zeros) was typed: the account search decides
  std::string value;    // otherwise the field's new value, 7 characters
  std::string unknown;  // the account looked for when RKUND does not hold it
};

// An account field left with `typed`: digits become the 7-digit account,
// with a leading "5" when fewer than seven digits were typed (18 becomes
// 5000018); an account RKUND does not hold becomes 7 blanks, and `unknown`
// names it.
KontoCheck CheckKonto(std::string_view typed);

// A kind letter or " " stays; anything else becomes " " (the caller sounds
// the tone when the value changed).
std::string CheckBetArt(std::string_view typed);

// "   " or a publisher code of STEXTE stays; anything else becomes "   ".
std::string CheckVerlag(std::string_view typed);

// The change rows of a form: a pair switch enables the two opposite boxes
// in the two rows after it; a value switch enables the value row after it.
struct SwitchLayout {
  std::vector<int> pair_switches;
  std::vector<int> value_switches;
};
const SwitchLayout& Rbet1Switches();   // the standard participation change
const SwitchLayout& Rbet2Switches();   // with contract and billing dates
const SwitchLayout& Smat01Switches();  // the work-master change

// The check of change row `row` after it was clicked or left, on the rows'
// values and enabled states (indexed by row number, row 0 unused): a switch
// enables or disables what it governs and keeps those values; a box of a
// pair sets its partner to the opposite. Other rows are left alone.
void CheckSwitchRow(const SwitchLayout& layout, int row, const std::vector<bool>& ticked,
                    std::vector<bool>& value, std::vector<bool>& enabled);

}  // namespace juv
