#pragma once
// Values prepared for one spreadsheet cell or one field of a separated line,
// and spreadsheet values cleaned after reading them back: cell texts on one
// line, numbers, dates, playing times (minutes:seconds) and the time values
// of the spreadsheet (fractions of a day).
// Soft return: memo texts hold the character 141 before a line feed where a
// line breaks softly; every cleaner here turns it into a carriage return
// first, so 141 LF counts as one line break.
// Thread safety: plain functions, any thread; dates follow the calling
// thread's date format.

#include <string>
#include <string_view>
#include <vector>

#include "framework/util/conversions.h"
#include "framework/util/meldung_hook.h"
#include "platform/base/date.h"
#include "platform/base/value.h"

namespace juv {

struct ExcelTextOptions {
  // Stands for every line break. Wrapping needs a break string that does not
  // begin with a blank; the default " " never wraps.
  std::string break_string = " ";
  std::vector<std::string> kept_signs = {};  // "-" and/or "+" stay; others become "_"
  int wrap_width = 0;                        // 0 (or less): no wrapping
  bool convert_to_ansi = true;               // table text from OEM to 1252 when the tables are OEM
};

// The shared first step of every one-line cleaner: trimmed, the soft return
// taken as a carriage return, then every line break (CR LF, a lone CR, a
// lone LF) replaced by `replacement` in one pass, so a replacement that holds
// CR or LF is not broken again.
std::string ONE_LINE_TEXT(std::string_view text, std::string_view replacement);

// One line of cell text: trimmed, line breaks to the break string, '"' to
// "'", a tab to three blanks, "-" and "+" to "_" unless kept, wrapped into
// lines of `wrap_width` joined by the break string when asked.
std::string STRING_TO_EXCELFORMAT(std::string_view text, const ExcelTextOptions& options = {});
std::string STRING_TO_EXCELFORMAT(std::string_view text, const ExcelTextOptions& options,
                                  const CharsetSettings& charset);

// The number with `decimals` decimals (rounded), no leading blanks, a point
// or, with `decimal_comma`, a comma. Numbers wider than 12 places are written
// in full.
std::string NUM_TO_EXCELFORMAT(double value, bool decimal_comma = false, int decimals = 2);

// The thread's date text; "" for the empty date.
std::string DATE_TO_EXCELFORMAT(plat::Date date);

// "h:m:s", "m:s" or "s" (parts taken from the right) as a fraction of a day.
double TIME_TO_EXCELFORMAT(std::string_view time_text);

// A spreadsheet time value as playing time: whole hours count into the
// minutes. cTyp "C" gives the text "3:25", "N" the number 3.25 (a text that
// begins with C or N counts as that letter). Any other cTyp shows the
// call-error message through `meldung` and gives NIL.
plat::Value EXCELTIMEFORMAT_TO_TIMESTRING(double value, const plat::Value& cTyp,
                                          const MeldungHook& meldung);

// Cleans every text element at any depth with GETCLEANSTRING_FROM_EXCELFORMAT,
// in place; other elements stay. Returns the array it was given.
plat::ValueArray& GETCLEANARRAY_FROM_EXCELFORMAT(plat::ValueArray& array);

// A text goes through STRING_OHNE_DOPPELTEANFUEHRUNGSZEICHEN; any other value
// comes back unchanged.
plat::Value GETCLEANSTRING_FROM_EXCELFORMAT(const plat::Value& value);

// Undoes the spreadsheet's quoting: only when the text holds a doubled '"',
// each pair becomes one, and then a '"' at both ends is removed.
std::string STRING_OHNE_DOPPELTEANFUEHRUNGSZEICHEN(std::string_view text);

// One field of a separated line: trimmed, '"' to "'", CR LF and tab to one
// blank; a lone CR or LF stays.
std::string TXT_CSV_CONVERT(std::string_view text);

}  // namespace juv
