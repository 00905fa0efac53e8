#include "platform/table/collation.h"

#include <algorithm>
#include <vector>

namespace plat::table {
namespace {

struct Moved {
  uint8_t byte;   // the byte that leaves its place
  uint8_t after;  // the ASCII letter it follows
  uint8_t lower;  // its lower-case form's byte where it is upper case, else 0
};

// The seven bytes whose place is not their value, each with the letter the
// other program's files put it right after.
constexpr Moved k1252[] = {{0xC4, 'A', 0xE4}, {0xD6, 'O', 0xF6}, {0xDC, 'U', 0xFC},
                           {0xE4, 'a', 0},    {0xF6, 'o', 0},    {0xDF, 's', 0},
                           {0xFC, 'u', 0}};
constexpr Moved k850[] = {{0x8E, 'A', 0x84}, {0x99, 'O', 0x94}, {0x9A, 'U', 0x81},
                          {0x84, 'a', 0},    {0x94, 'o', 0},    {0xE1, 's', 0},
                          {0x81, 'u', 0}};

template <size_t N>
GermanSequence Make(const Moved (&moved)[N]) {
  std::vector<uint8_t> order;
  for (int b = 0; b < 256; ++b) {
    const bool moves = std::any_of(std::begin(moved), std::end(moved),
                                   [&](const Moved& m) { return m.byte == b; });
    if (!moves) order.push_back(static_cast<uint8_t>(b));
  }
  for (const Moved& m : moved) {
    auto at = std::find(order.begin(), order.end(), m.after);
    order.insert(at + 1, m.byte);
  }
  GermanSequence seq{};
  for (size_t i = 0; i < order.size(); ++i) {
    seq.place[order[i]] = static_cast<uint8_t>(i);
    seq.byte[i] = order[i];
  }
  for (int b = 0; b < 256; ++b) seq.upper[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
  for (const Moved& m : moved) {
    if (m.lower != 0) seq.upper[m.lower] = m.byte;
  }
  return seq;
}

}  // namespace

const GermanSequence& German(CodePage page) {
  static const GermanSequence s1252 = Make(k1252);
  static const GermanSequence s850 = Make(k850);
  return page == CodePage::k1252 ? s1252 : s850;
}

void ToPlaces(const GermanSequence& seq, uint8_t* key, size_t n) {
  for (size_t i = 0; i < n; ++i) key[i] = seq.place[key[i]];
}
void ToBytes(const GermanSequence& seq, uint8_t* key, size_t n) {
  for (size_t i = 0; i < n; ++i) key[i] = seq.byte[key[i]];
}
void ToPlaces(const GermanSequence& seq, std::string& key) {
  ToPlaces(seq, reinterpret_cast<uint8_t*>(key.data()), key.size());
}
void ToBytes(const GermanSequence& seq, std::string& key) {
  ToBytes(seq, reinterpret_cast<uint8_t*>(key.data()), key.size());
}

int CompareGerman(const GermanSequence& seq, std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = seq.place[static_cast<uint8_t>(a[i])];
    const uint8_t y = seq.place[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string GermanUpper(CodePage page, std::string_view text) {
  const GermanSequence& seq = German(page);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(seq.upper[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace plat::table
