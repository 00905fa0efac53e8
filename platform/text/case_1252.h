#pragma once
// Case mapping of code page 1252 text, one byte to one byte, the same on every
// machine (no <cctype>, no locale). Covers ASCII, the Latin-1 letters
// (à..þ <-> À..Þ, except ß and the division/multiplication signs) and the 1252
// extras š/Š, œ/Œ, ž/Ž and ÿ/Ÿ (0xFF <-> 0x9F). Letters without a one-byte
// partner (ß, µ, ƒ, ª, º) stay as they are, so the length never changes.
// Pure functions; any thread.

#include <string>
#include <string_view>

namespace plat::text {

char UpperByte1252(char c);
char LowerByte1252(char c);

std::string Upper1252(std::string_view text);
std::string Lower1252(std::string_view text);

// Equal but for case (names of fields, tags, aliases, settings).
bool EqualIgnoringCase1252(std::string_view a, std::string_view b);

// True for the bytes that are letters in 1252 (either case, ß, µ, ƒ, ª, º included).
bool IsAlpha1252(char c);

}  // namespace plat::text
