#include "platform/text/cp858.h"

#include <array>

#include "platform/text/cp1252.h"

namespace plat::text {
namespace {

// 0x80..0xFF of code page 858.
constexpr char32_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// Look-alikes for the characters only one side has (see the header).
struct LookAlike {
  char32_t cp;
  char32_t like;  // a character both code pages hold
};
constexpr LookAlike kLookAlikes[] = {
    // Graphics of 858.
    {0x2591, '#'}, {0x2592, '#'}, {0x2593, '#'}, {0x2588, '#'}, {0x2584, '#'},
    {0x2580, '#'}, {0x25A0, '#'}, {0x2502, '|'}, {0x2551, '|'}, {0x2500, '-'},
    {0x2550, '='}, {0x2017, '_'}, {0x2524, '+'}, {0x2563, '+'}, {0x2557, '+'},
    {0x255D, '+'}, {0x2510, '+'}, {0x2514, '+'}, {0x2534, '+'}, {0x252C, '+'},
    {0x251C, '+'}, {0x253C, '+'}, {0x255A, '+'}, {0x2554, '+'}, {0x2569, '+'},
    {0x2566, '+'}, {0x2560, '+'}, {0x256C, '+'}, {0x2518, '+'}, {0x250C, '+'},
    // Punctuation and letters of 1252.
    {0x201A, '\''}, {0x2018, '\''}, {0x2019, '\''}, {0x201E, '"'}, {0x201C, '"'},
    {0x201D, '"'}, {0x2026, '.'}, {0x2020, '+'}, {0x2021, '+'}, {0x02C6, '^'},
    {0x2030, '%'}, {0x2039, '<'}, {0x203A, '>'}, {0x02DC, '~'}, {0x2122, 'T'},
    {0x2022, 0x00B7}, {0x2013, '-'}, {0x2014, '-'}, {0x0160, 'S'}, {0x0161, 's'},
    {0x017D, 'Z'}, {0x017E, 'z'}, {0x0152, 'O'}, {0x0153, 'o'}, {0x0178, 'Y'},
};

struct OemTables {
  std::array<unsigned char, 256> to_ansi{};
  std::array<unsigned char, 256> to_oem{};
};

constexpr char32_t OemCodePoint(int byte) { return byte < 0x80 ? char32_t(byte) : kOemHigh[byte - 0x80]; }

constexpr char32_t AnsiCodePoint(int byte) { return Cp1252ToCodePoint(static_cast<unsigned char>(byte)); }

constexpr char32_t LookAlikeFor(char32_t cp) {
  for (const LookAlike& l : kLookAlikes) {
    if (l.cp == cp) return l.like;
  }
  return U'?';
}

// The byte whose code point is `cp` under `decode`, or '?' when none is.
template <typename Decode>
constexpr unsigned char Encode(char32_t cp, Decode decode) {
  for (int b = 0; b < 256; ++b) {
    if (decode(b) == cp) return static_cast<unsigned char>(b);
  }
  return '?';
}

constexpr OemTables MakeOemTables() {
  OemTables t;
  for (int b = 0; b < 256; ++b) {
    unsigned char ansi = Encode(OemCodePoint(b), AnsiCodePoint);
    if (ansi == '?') ansi = Encode(LookAlikeFor(OemCodePoint(b)), AnsiCodePoint);
    t.to_ansi[b] = ansi;
    unsigned char oem = Encode(AnsiCodePoint(b), OemCodePoint);
    if (oem == '?') oem = Encode(LookAlikeFor(AnsiCodePoint(b)), OemCodePoint);
    t.to_oem[b] = oem;
  }
  return t;
}

constexpr OemTables kOemTables = MakeOemTables();

static_assert(kOemTables.to_ansi[0xD5] == 0x80 && kOemTables.to_oem[0x80] == 0xD5, "euro sign");
static_assert(kOemTables.to_ansi[0x81] == 0xFC && kOemTables.to_oem[0xFC] == 0x81, "u umlaut");
static_assert(kOemTables.to_ansi[0x8D] == 0xEC, "soft return of OEM memos is the ANSI one");

}  // namespace

char32_t Oem858ToCodePoint(unsigned char byte) { return OemCodePoint(byte); }

char Oem858ToCp1252(char oem) {
  return static_cast<char>(kOemTables.to_ansi[static_cast<unsigned char>(oem)]);
}

char Cp1252ToOem858(char ansi) {
  return static_cast<char>(kOemTables.to_oem[static_cast<unsigned char>(ansi)]);
}

std::string Oem858ToCp1252(std::string_view oem) {
  std::string out(oem);
  for (char& c : out) c = Oem858ToCp1252(c);
  return out;
}

std::string Cp1252ToOem858(std::string_view ansi) {
  std::string out(ansi);
  for (char& c : out) c = Cp1252ToOem858(c);
  return out;
}

}  // namespace plat::text
