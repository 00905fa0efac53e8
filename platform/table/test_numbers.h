#pragma once
// Numeric fields of every shape and the texts a writer leaves in them, for
// tests that carry numbers through the table layer and the converters.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/work_area.h"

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

// Every field's bytes of the table at `path` (opened EXCLUSIVE), record by
// record; empty, with a failure, when it does not open.
inline std::vector<std::vector<std::string>> EveryFieldBytes(const std::filesystem::path& path,
                                                             TableEngine engine) {
  std::vector<std::vector<std::string>> rows;
  Result<std::unique_ptr<WorkArea>> area =
      WorkArea::Open({path, "", ShareMode::kExclusive, engine, {}});
  EXPECT_TRUE(area.ok()) << path.string() << ": " << area.status().message();
  if (!area.ok()) return rows;
  for (uint32_t r = 1; r <= *(*area)->RecordCount(); ++r) {
    EXPECT_TRUE((*area)->Goto(r).ok());
    std::vector<std::string> row;
    for (int f = 1; f <= (*area)->field_count(); ++f) row.emplace_back((*area)->FieldBytes(f));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace plat::table
