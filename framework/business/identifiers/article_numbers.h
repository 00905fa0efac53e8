#pragma once
// Article numbers of printed music and books: ISMN (2008 form, "9790..."),
// ISBN-13 and EAN-13, all with the GS1 check digit (positions 1, 3, ..., 11
// once, 2, 4, ..., 12 three times; the check digit completes the sum to a
// multiple of 10). A "?" as the 13th character asks the ISMN and ISBN checks
// to compute the digit.
//
// Thread safety: plain functions, any thread; only ISMN_2008_Check shows
// messages (through MELDUNG, which waits for the answer).

#include <string>
#include <string_view>

#include "framework/business/identifiers/fehler.h"

namespace juv {

// The text is taken as passed (surrounding blanks count). Answers "OK", the
// 12 digits with the computed check digit for a "?", or "FEHLER"; the first
// finding is shown when `show_messages` is set.
std::string ISMN_2008_Check(std::string_view ismn, bool show_messages = true);

// "979-0-" publisher "-" item "-" check digit, the publisher's length given by
// the 5th character. Any text not beginning "9790" with a digit after it
// comes back unchanged; neither length nor check digit is checked.
std::string Get_ISMN_BindeStrichFormat(std::string_view ismn);

// Plain (13) or hyphenated (17 characters) ISBN-13 beginning "978" or "979".
// An all-blank text comes back unchanged; otherwise the trimmed ISBN with a
// "?" filled in, padded to the width of the text as passed, or "FEHLER".
std::string ISBN_Check13(std::string_view isbn);

// The text unchanged when blank or when its 13 digits (after trailing
// blanks) carry the right check digit; "FEHLER" otherwise, also for any
// character that is not a digit.
std::string EAN13_Check(std::string_view ean);

// Replaces the slice of `width` characters from `start` (1-based) by
// `new_value`, cut or padded with blanks to exactly `width`. The new value
// first loses every character with a code from 1 to 31 when
// `remove_all_controls` is set, else only its CR and LF. A start past the
// end appends the slice directly after the text.
std::string String_Teil_Aenderung(std::string_view text, std::string_view new_value, int start,
                                  int width, bool remove_all_controls = false);

}  // namespace juv
