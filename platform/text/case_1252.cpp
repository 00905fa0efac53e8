#include "platform/text/case_1252.h"

#include <array>

namespace plat::text {
namespace {

struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  std::array<bool, 256> alpha{};
};

constexpr CaseTables MakeTables() {
  CaseTables t;
  for (int b = 0; b < 256; ++b) {
    t.upper[b] = static_cast<unsigned char>(b);
    t.lower[b] = static_cast<unsigned char>(b);
  }
  auto pair = [&t](int upper, int lower) {
    t.upper[lower] = static_cast<unsigned char>(upper);
    t.lower[upper] = static_cast<unsigned char>(lower);
    t.alpha[upper] = true;
    t.alpha[lower] = true;
  };
  for (int b = 'A'; b <= 'Z'; ++b) pair(b, b + 0x20);
  // Latin-1 block: 0xC0..0xDE pairs with 0xE0..0xFE; 0xD7 (×) and 0xF7 (÷) are signs.
  for (int b = 0xC0; b <= 0xDE; ++b) {
    if (b != 0xD7) pair(b, b + 0x20);
  }
  pair(0x8A, 0x9A);  // Š š
  pair(0x8C, 0x9C);  // Œ œ
  pair(0x8E, 0x9E);  // Ž ž
  pair(0x9F, 0xFF);  // Ÿ ÿ
  // Letters without a one-byte partner.
  for (int b : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) t.alpha[b] = true;
  return t;
}

constexpr CaseTables kTables = MakeTables();

}  // namespace

char UpperByte1252(char c) {
  return static_cast<char>(kTables.upper[static_cast<unsigned char>(c)]);
}

char LowerByte1252(char c) {
  return static_cast<char>(kTables.lower[static_cast<unsigned char>(c)]);
}

bool EqualIgnoringCase1252(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperByte1252(a[i]) != UpperByte1252(b[i])) return false;
  }
  return true;
}

std::string Upper1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperByte1252(c);
  return out;
}

std::string Lower1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerByte1252(c);
  return out;
}

bool IsAlpha1252(char c) { return kTables.alpha[static_cast<unsigned char>(c)]; }

}  // namespace plat::text
