#pragma once
// Payment-card numbers as documents show them, and the card company by the
// number's first digits. Blanks inside a number keep their places in both
// masks, so the grouping of the number stays visible.
//
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>

namespace juv {

// The masked card number of printed documents: every non-blank character
// before the last four non-blank ones becomes "*". A number of four or fewer
// non-blank characters comes back unchanged.
std::string MaskCardNumber(std::string_view number);

// "VISA", "AMEX", "Diner's", "MasterCard" by the number's prefix (compared
// exactly, a leading blank matches nothing), or an empty text.
std::string Get_KreditkartenFirma(std::string_view number);

// The invoice form: the 7th to the 12th non-blank characters become "x",
// all others stay ("4111 11xx xxxx 1111").
std::string ZQ_Kreditkartenausgabe_RG(std::string_view number);

}  // namespace juv
