#include "platform/text/case_858.h"

#include <array>

#include "platform/text/case_1252.h"
#include "platform/text/cp858.h"

namespace plat::text {
namespace {

struct CaseTables858 {
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
};

// Through 1252, whose case pairs are the reference: a byte maps to the 858
// byte of its 1252 partner when both exist exactly in 858.
char Map(char oem, char (*map1252)(char)) {
  const char ansi = Oem858ToCp1252(oem);
  if (Cp1252ToOem858(ansi) != oem) return oem;  // a box or line character
  const char mapped = map1252(ansi);
  const char back = Cp1252ToOem858(mapped);
  return Oem858ToCp1252(back) == mapped ? back : oem;
}

const CaseTables858& Tables() {
  static const CaseTables858 tables = [] {
    CaseTables858 t;
    for (int b = 0; b < 256; ++b) {
      t.upper[b] = Map(static_cast<char>(b), UpperByte1252);
      t.lower[b] = Map(static_cast<char>(b), LowerByte1252);
    }
    return t;
  }();
  return tables;
}

}  // namespace

char UpperByte858(char c) { return Tables().upper[static_cast<unsigned char>(c)]; }

char LowerByte858(char c) { return Tables().lower[static_cast<unsigned char>(c)]; }

std::string Upper858(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperByte858(c);
  return out;
}

std::string Lower858(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerByte858(c);
  return out;
}

}  // namespace plat::text
