#pragma once
// IBAN check and computation (ISO 13616, check digits by ISO 7064 MOD 97-10).
//
// IBAN_Check validates an IBAN, or computes its check digits when positions
// 3-4 hold "??"; IBAN_Berechnen builds a German IBAN from a bank code and an
// account number. The bank-data tools rely on three things: with messages
// off nothing is shown, "FEHLER" marks every invalid input, and "DE??" plus
// bank code and account number yields the complete 22-character IBAN.
//
// Thread safety: plain functions, any thread; messages go through MELDUNG,
// which waits for the answer.

#include <string>
#include <string_view>
#include <vector>

#include "framework/business/identifiers/fehler.h"

namespace juv {

// Blanks anywhere are ignored. Answers:
//  - 40 blanks for an empty text (no message) and for a valid IBAN;
//  - the IBAN without blanks and with its check digits when positions 3-4
//    are "??" (not padded);
//  - "FEHLER" for a wrong length, an invalid character (lower-case letters
//    included) or wrong check digits, with the first finding shown through
//    MELDUNG when `show_messages` is set.
std::string IBAN_Check(std::string_view iban, bool show_messages = true);

struct IbanBerechnung {
  std::string iban;                 // "", "FEHLER" or the complete German IBAN
  std::vector<std::string> errors;  // what is wrong with bank code or account
};

// Keeps only the digits of both inputs; the account number is padded with
// leading zeros to 10 digits. Both inputs blank: an empty IBAN and no errors.
// Never shows a message.
IbanBerechnung IBAN_Berechnen(std::string_view bank_code, std::string_view account);

}  // namespace juv
