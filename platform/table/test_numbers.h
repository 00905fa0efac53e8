#pragma once
// Numeric fields of every shape and the texts a writer leaves in them, for
// tests that carry numbers through the table layer and the converters.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/table/dbf_header.h"

namespace plat::table {

// Every width and decimals an N (or F) field may be created with, named
// "<type><width>_<decimals>".
inline std::vector<FieldDescriptor> EveryNumberShape(char type) {
  std::vector<FieldDescriptor> fields;
  const auto add = [&](int width, int decimals) {
    fields.push_back({std::string(1, type) + std::to_string(width) + "_" + std::to_string(decimals),
                      type, width, decimals});
  };
  for (int width = 1; width <= 20; ++width) {
    add(width, 0);
    for (int decimals = 1; decimals <= 15 && decimals <= width - 2; ++decimals) add(width, decimals);
  }
  return fields;
}

// A field's text as a writer leaves it: right-aligned, 1 up to every digit
// the width holds, no leading zeros, a sign only before a number that is
// not zero; or, one time in twelve, blanks.
inline std::string DrawNumberText(std::mt19937_64& rng, int width, int decimals) {
  if (rng() % 12 == 0) return std::string(static_cast<size_t>(width), ' ');
  const int fraction = decimals > 0 ? decimals + 1 : 0;
  bool negative = rng() % 2 == 0 && width - fraction >= 2;
  const int most = width - fraction - (negative ? 1 : 0);
  const int whole = 1 + static_cast<int>(rng() % static_cast<uint64_t>(most));
  std::string digits;
  for (int i = 0; i < whole; ++i) {
    const int low = i == 0 && whole > 1 ? 1 : 0;
    digits += static_cast<char>('0' + low + static_cast<int>(rng() % (10 - low)));
  }
  std::string places;
  for (int i = 0; i < decimals; ++i) places += static_cast<char>('0' + rng() % 10);
  if ((digits + places).find_first_not_of('0') == std::string::npos) negative = false;
  const std::string text = (negative ? "-" : "") + digits + (decimals > 0 ? "." + places : "");
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// JUV_TEST_SEED when set (to repeat a run), else a fresh one.
inline uint64_t NumberTestSeed() {
  if (const char* fixed = std::getenv("JUV_TEST_SEED")) return std::strtoull(fixed, nullptr, 10);
  return std::random_device{}();
}

}  // namespace plat::table
