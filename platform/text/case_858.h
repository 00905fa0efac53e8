#pragma once
// Case mapping of OEM code page 858 text, one byte to one byte, as keys of
// an OEM installation's indexes need it (UPPER(NAME) of "Müller" holds 0x9A
// for Ü, where a 1252 installation holds 0xDC). A letter changes only where
// its partner exists in 858 too (ü 0x81 <-> Ü 0x9A, é 0x82 <-> É 0x90, ...);
// ÿ, whose capital 858 lacks, and the letters 1252 gives no partner stay as
// they are, so the length never changes. Pure functions; any thread.

#include <string>
#include <string_view>

namespace plat::text {

char UpperByte858(char c);
char LowerByte858(char c);

std::string Upper858(std::string_view text);
std::string Lower858(std::string_view text);

}  // namespace plat::text
