#pragma once
// Code page 1252, the program's own text, to and from Unicode.
// Every byte of 1252 maps to one code point; the five bytes 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// number, so any byte string survives the trip to UTF-8 and back.
// Code points 1252 cannot hold become "?".

#include <string>
#include <string_view>

namespace plat::text {

// The Unicode code point of a 1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);
// The 1252 byte of a code point, or '?' when 1252 has none.
char CodePointToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view cp1252);
// Malformed UTF-8 bytes become "?".
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace plat::text
