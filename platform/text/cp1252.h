#pragma once
// Code page 1252, the program's own text, to and from Unicode.
// Every byte of 1252 maps to one code point; the five bytes 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// number, so any byte string survives the trip to UTF-8 or UTF-16 and back.
// Code points 1252 cannot hold become "?".
// Pure functions; any thread.

#include <string>
#include <string_view>

namespace plat::text {

namespace internal {
// 0x80..0x9F; the rest of 1252 is Latin-1.
inline constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace internal

// The Unicode code point of a 1252 byte.
constexpr char32_t Cp1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? internal::kCp1252High[byte - 0x80] : char32_t{byte};
}
// The 1252 byte of a code point, or '?' when 1252 has none.
char CodePointToCp1252(char32_t cp);

// Appends the UTF-8 form of a code point (REQUIRES: cp <= 0x10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

std::string Cp1252ToUtf8(std::string_view cp1252);

// What becomes of bytes that are not well-formed UTF-8 (cut or overlong
// sequences, encoded surrogates, stray continuation bytes).
enum class BadUtf8 {
  kQuestionMark,  // each bad byte becomes "?"
  kKeepByte,      // each bad byte is taken as a 1252 byte: text that was
                  // 1252 already passes unharmed
};
std::string Utf8ToCp1252(std::string_view utf8, BadUtf8 bad = BadUtf8::kQuestionMark);

// UTF-16LE, two bytes a code unit, low byte first.
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
bool HasUtf16LeBom(std::string_view bytes);
// A leading byte-order mark is dropped. A surrogate pair (a character beyond
// U+FFFF, which 1252 never holds), a lone surrogate and a last odd byte each
// become one "?".
std::string Utf16LeToCp1252(std::string_view bytes);
std::string Cp1252ToUtf16Le(std::string_view cp1252, bool with_bom);

}  // namespace plat::text
