#pragma once
// The field checks of the global change forms, without the form: what an
// account, kind or publisher field holds after it is left.
//
// Thread safety: the thread that owns RKUND and STEXTE.

#include <string>
#include <string_view>

namespace juv {

struct KontoCheck {
  bool search = false;  // a name (or zeros) was typed: the account search decides
  std::string value;    // otherwise the field's new value, 7 characters
};

// An account field left with `typed`: digits become the 7-digit account,
// with a leading "5" when fewer than seven digits were typed (18 becomes
// 5000018); an account RKUND does not hold becomes 7 blanks.
KontoCheck CheckKonto(std::string_view typed);

// A kind letter or " " stays; anything else becomes " " (the caller sounds
// the tone when the value changed).
std::string CheckBetArt(std::string_view typed);

// "   " or a publisher code of STEXTE stays; anything else becomes "   ".
std::string CheckVerlag(std::string_view typed);

}  // namespace juv
