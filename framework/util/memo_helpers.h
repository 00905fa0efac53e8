#pragma once
// Memo texts as lines and lines as rows of fields, and memo texts built up
// line by line.
// Line break: CR LF. Memo texts also carry a soft return before a line feed
// where a line breaks softly: the character 141 while the tables hold OEM
// text, 236 while they hold ANSI text.
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>
#include <vector>

#include "framework/util/conversions.h"

namespace juv {

// The lines of a memo text: split at CR LF, a lone CR, a lone LF and 141 LF.
// A break at the very end gives no empty last line; a break at the start
// gives an empty first one.
std::vector<std::string> JUV_MEMO_TO_ARRAY(std::string_view memo);

// The lines of the text (as JUV_MEMO_TO_ARRAY splits them), each split at
// `separator` into trimmed fields and filled with empty fields up to
// `minimum`. An empty separator leaves each line one field.
std::vector<std::vector<std::string>> JUV_TEXT_TO_MULTIDIMTEXTARRAY(std::string_view text,
                                                                    std::string_view separator,
                                                                    int minimum);

// A memo text as display lines: the soft return of the tables' code page
// becomes a break, lines end at CR LF only (a lone CR or LF stays inside the
// line), and with `width` > 0 each line is wrapped at its last blank within
// the width, or cut hard at the width when it has none.
std::vector<std::string> TEXTAUF(std::string_view memo, int width = 0);
std::vector<std::string> TEXTAUF(std::string_view memo, int width, const CharsetSettings& charset);

// The memo with CR LF and `line` appended; an empty memo gives `line` alone.
std::string JUV_ADDSTRINGTOMEMO(std::string_view memo, std::string_view line);

}  // namespace juv
