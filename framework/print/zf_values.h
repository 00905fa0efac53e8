#pragma once
// Value helpers of the e-invoice: the system's units, numbers, amounts and
// texts in the forms the invoice XML carries. None of them reads a table.
//
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

// The unit code (UN/ECE Recommendation 20) of the system's unit text. The
// text is compared as it stands (no trimming, no case change) and matches an
// entry it begins with: "STUNDEN" "HUR", "MMT" "MMT"; anything else "H87".
std::string Get_ZF_UnitCode(std::string_view unit);

// The number rounded to four decimals with a decimal point and no more
// decimals than it needs: 2.5 "2.5", 3 "3", 0.987654 "0.9877", 100 "100".
std::string Get_ZF_Numstring_Min_NK(double number);

// The last four characters of the card number after its blanks are removed,
// the only part of it the invoice shows; a shorter number comes back whole.
std::string Get_ZF_Kreditkartenausgabe(std::string_view card_number);

// Gross to net at `rate` percent, rounded to four decimals; rate 0: the
// amount unchanged.
double Get_ZF_NettoPreis(double gross, double rate);
// Net to gross at `rate` percent, rounded to two decimals; rate 0: the
// amount unchanged.
double Get_ZF_BruttoPreis(double net, double rate);

// The text without the characters XML 1.0 forbids in text (codes 0 to 8,
// 11, 12 and 14 to 31); TAB, CR and LF stay.
std::string Get_ZF_CleanText(std::string_view text);
std::vector<std::string> Get_ZF_CleanText(std::vector<std::string> texts);

// Where the buyer is, as the document body sets it.
struct ZfEmpfaenger {
  bool lZF_Empf_Inland = false;
  bool lZF_Empf_EU = false;
  bool lZF_Empf_Drittland = false;
};

// The VAT exemption text for the first flag that is set, or an empty text.
std::string Get_ZF_USt_Befreiungsgrund(const ZfEmpfaenger& empfaenger);

}  // namespace juv
