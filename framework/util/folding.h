#pragma once
// Text clean-up for texts that must be free of special characters (file
// names, search keys, exchange files) and for names with remarks in
// parentheses. 1252 text in, 1252 text out; pure functions, any thread.

#include <string>
#include <string_view>

namespace juv {

// Folds accented letters to plain ASCII ("ü" -> "ue", "é" -> "e", "Æ" -> "AE",
// "ß" -> "ss", byte 0xD5, the OEM euro sign, -> "EUR", the accents ´ and ` to
// an apostrophe), then keeps letters A-Z a-z, digits and the characters in
// `allowed`; every other character is replaced by `replacement` (empty: it is
// dropped). Þ þ ð × ÷ and the signs 0x80..0xBF are not folded and so fall to
// the second step. With `keep_length` the result is padded with blanks or cut
// to the length of `text`.
std::string KILLSONDERZEICHEN(std::string_view text, std::string_view replacement = "",
                              std::string_view allowed = "", bool keep_length = false);

// Removes the parts of a text that stand in parentheses: from a "(" to the
// first ")" after it, whatever stands between (pairs are not matched), each
// such part in all places where it occurs; a "(" without a later ")" ends the
// removal. The text is trimmed first, not afterwards. With
// `collapse_double_blanks` each pair of blanks then becomes one, in one pass
// (three blanks become two).
std::string DEL_WASINKLAMMERNSTEHT(std::string_view text, bool collapse_double_blanks = true);

}  // namespace juv
