#pragma once
// The OEM code page 858 (code page 850 with the euro sign at 0xD5), in which
// the tables of an OEM installation hold their text, to and from code page
// 1252, one byte for one byte.
//
// Bytes 0x00..0x7F are the same in both. Of the upper halves, 98 characters
// exist in both code pages (all of Latin-1's 0xA0..0xFF, the euro sign and
// the florin sign); those round-trip exactly in either direction. The other
// 30 bytes of each side have no counterpart and get a look-alike instead,
// so they do not round-trip:
//   858 -> 1252: corners and junctions "+", horizontal lines "-", double
//                horizontal lines "=", vertical lines "|", shades and blocks
//                "#", the double low line (0xF2) "_".
//   1252 -> 858: typographic quotes ' and ", dashes "-", "…" ".", "†‡" "+",
//                "ˆ" "^", "‰" "%", "‹›" "<>", "˜" "~", "™" "T", "•" "·",
//                Š š Ž ž Œ œ Ÿ their base letters, and the five bytes 1252
//                leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) "?".
// A look-alike was preferred over a pairing of the 30 left-over bytes that
// would round-trip: a pairing would store box-drawing characters in the tables
// for quotes and dashes pasted from Windows, which other programs on the same
// tables would show as such.
// Pure functions; any thread.

#include <string>
#include <string_view>

namespace plat::text {

inline constexpr char kOem858Euro = '\xD5';

// The Unicode code point of an 858 byte.
char32_t Oem858ToCodePoint(unsigned char byte);

char Oem858ToCp1252(char oem);
char Cp1252ToOem858(char ansi);

std::string Oem858ToCp1252(std::string_view oem);
std::string Cp1252ToOem858(std::string_view ansi);

}  // namespace plat::text
