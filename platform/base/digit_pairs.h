// The digits of 0..99 two by two ("00" "01" ... "99"), for writing numbers
// two digits a step: every number and date field written goes that way.
#pragma once

#include <array>
#include <cstring>

namespace plat {

inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The two digits of `n` (0..99) at `out`.
inline void PutDigitPair(char* out, unsigned n) { std::memcpy(out, &kDigitPairs[2 * n], 2); }

}  // namespace plat
