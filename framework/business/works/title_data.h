#pragma once
// Title data of works and editions: the pages, format and weight text of a
// title record, and the unquoting of a quoted text field.
//
// Thread safety: IDNV_SEIT_FORM_Ersatz reads a work area of the calling
// thread; IDNV_StringConvertierung is a plain function, any thread.

#include <string>
#include <string_view>

namespace juv {

// "120 S. - 23,50 x 31,00 cm (450 g)" from the current record of the title
// table open under `alias` (numeric SEITEN, FORMAT1, FORMAT2, GEWICHT, text
// SEITENTEXT, used when SEITEN is 0). Parts whose values are 0 are left out;
// the format needs both dimensions. A number too wide for its picture shows
// asterisks. An alias that is not open, or a missing field, reads as 0 or
// blank. Reads only; the record pointer does not move.
std::string IDNV_SEIT_FORM_Ersatz(std::string_view alias);

// Removes one pair of enclosing double quotes, then turns every run of three
// double quotes, and after that every pair, into one.
std::string IDNV_StringConvertierung(std::string_view text);

}  // namespace juv
