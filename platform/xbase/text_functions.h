#pragma once
// The xBase text functions on code page 1252 bytes, one byte a character.
// Positions are 1-based as in xBase, and out-of-range arguments are tolerated
// the way the runtime tolerates them: a start past the end gives "", a count
// past the end stops at the end, a negative count gives "".
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>

namespace plat::xbase {

// Pads with `fill` or cuts to exactly `len` characters; a cut keeps the
// leftmost characters for all three. len <= 0 gives "".
std::string PadR(std::string_view s, int len, char fill = ' ');
std::string PadL(std::string_view s, int len, char fill = ' ');
// Centred; an odd remainder goes to the right.
std::string PadC(std::string_view s, int len, char fill = ' ');

// Blanks (code 32) only; tabs and line ends stay.
std::string AllTrim(std::string_view s);
std::string Trim(std::string_view s);   // trailing blanks (RTRIM)
std::string LTrim(std::string_view s);  // leading blanks

// Case in code page 1252: every letter whose partner 1252 holds maps to it
// ("ä" and "Ä", "š" and "Š", "ÿ" and "Ÿ"); "ß" and "µ" stay as they are.
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// EMPTY() of a text: nothing but blanks, tabs, CR and LF (as Value::Empty).
bool Empty(std::string_view s);

std::string Replicate(std::string_view s, int count);
std::string Space(int count);

// Position of the first (At) or last (Rat) occurrence, 0 when none or when
// the sought text is empty.
int At(std::string_view needle, std::string_view haystack);
int Rat(std::string_view needle, std::string_view haystack);

// SUBSTR: `start` 1-based; 0 counts as 1; a negative start counts from the
// end (-1 is the last character). Without `count`, to the end.
std::string SubStr(std::string_view s, int start);
std::string SubStr(std::string_view s, int start, int count);
std::string Left(std::string_view s, int count);
std::string Right(std::string_view s, int count);

// STRTRAN: replaces occurrences of `search`, left to right without overlap,
// beginning with occurrence number `start` (1-based) and replacing at most
// `count` of them (count < 0: all). An empty `search` changes nothing.
std::string StrTran(std::string_view s, std::string_view search, std::string_view replace = "",
                    int start = 1, int count = -1);

}  // namespace plat::xbase
