#include "platform/table/index_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/table/cdx_index.h"

namespace plat::table {
namespace {

int Sign(int c) { return (c > 0) - (c < 0); }

// Keys of every length up to beyond the widest, of random bytes that agree
// up to a random place: the comparison answers as memcmp does.
TEST(IndexKeyTest, KeyBytesCompareAsMemcmp) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  uint8_t a[300], b[300];
  for (int round = 0; round < 20000; ++round) {
    const size_t n = rng() % 260;
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<uint8_t>(rng());
    std::memcpy(b, a, n);
    const size_t same = n == 0 ? 0 : rng() % (n + 1);
    for (size_t i = same; i < n; ++i) {
      if (rng() % 3 == 0) b[i] = static_cast<uint8_t>(rng());
    }
    ASSERT_EQ(Sign(CompareKeyBytes(a, b, n)), Sign(std::memcmp(a, b, n))) << "length " << n;
    ASSERT_EQ(Sign(CompareKeyBytes(b, a, n)), Sign(std::memcmp(b, a, n))) << "length " << n;
  }
}

std::string Blanks(size_t n) { return std::string(n, ' '); }
std::string Zeros(size_t n) { return std::string(n, '0'); }

struct KeyCase {
  const char* what;
  Value value;
  KeySpec key_spec;
  bool seek;  // else an index key
  std::string expected;
};

// Numbers fill the key's width exactly, whatever that width: it comes from
// an index header or from a text order sought with a number. A numeric NTX
// keeps them zero-filled, negative ones with their digits complemented.
TEST(IndexKeyTest, NumbersFillTheKeyWidthExactly) {
  // 2^70, exact in a double, but written as every program writes it: 16
  // significant digits, then zeros.
  const std::string two_to_70 = "1180591620717411000000";
  const KeyCase cases[] = {
      {"field width", Value(12.5), {IndexFormat::kNtx, 'N', 10, 2}, false, "0000012.50"},
      {"negative", Value(-925.08), {IndexFormat::kNtx, 'N', 10, 2}, false, ",,,,#*'.,$"},
      {"halves away from zero", Value(-2.5), {IndexFormat::kNtx, 'N', 4, 0}, false, ",,,)"},
      {"tiny negative is zero", Value(-0.001), {IndexFormat::kNtx, 'N', 6, 2}, false, "000.00"},
      {"too wide", Value(12345.0), {IndexFormat::kNtx, 'N', 4, 0}, false, "****"},
      {"width 63", Value(7.0), {IndexFormat::kNtx, 'N', 63, 0}, false, Zeros(62) + "7"},
      {"width 64", Value(7.0), {IndexFormat::kNtx, 'N', 64, 0}, true, Zeros(63) + "7"},
      {"width 200",
       Value(-3.25),
       {IndexFormat::kNtx, 'N', 200, 2},
       false,
       std::string(196, ',') + ").*'"},
      {"digits beyond 64",
       Value(1180591620717411303424.0),
       {IndexFormat::kNtx, 'N', 240, 50},
       false,
       Zeros(240 - 73) + two_to_70 + "." + std::string(50, '0')},
      {"digits beyond the width",
       Value(1180591620717411303424.0),
       {IndexFormat::kNtx, 'N', 72, 50},
       false,
       std::string(72, '*')},
      {"seek on a text order of 200",
       Value(12.5),
       {IndexFormat::kNtx, 'C', 200, 0},
       true,
       Blanks(198) + "13"},
      {"seek on a text order of 240",
       Value(0.0),
       {IndexFormat::kNtx, 'C', 240, 0},
       true,
       Blanks(239) + "0"},
      {"index key on a text order of 100",
       Value(1.0),
       {IndexFormat::kNtx, 'C', 100, 0},
       false,
       Blanks(99) + "1"},
      {"CDX numbers are binary",
       Value(12.5),
       {IndexFormat::kCdx, 'N', 200, 0},
       true,
       CdxNumericKey(12.5)},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::string> key =
        c.seek ? MakeSeekKey(c.value, c.key_spec) : MakeIndexKey(c.value, c.key_spec);
    ASSERT_TRUE(key.ok()) << key.status().ToString();
    EXPECT_EQ(*key, c.expected);
  }
}

TEST(IndexKeyTest, OtherTypesOnWideKeys) {
  const KeySpec wide{IndexFormat::kNtx, 'C', 200, 0};
  const KeyCase cases[] = {
      {"text sought unpadded", Value("M\xFCller"), wide, true, "M\xFCller"},
      {"text keyed padded", Value("M\xFCller"), wide, false, "M\xFCller" + Blanks(194)},
      {"text cut", Value(std::string(300, 'x')), wide, true, std::string(200, 'x')},
      {"date", Value(Date::FromYmd(2024, 1, 4)), wide, true, "20240104"},
      {"logical", Value(true), wide, true, "T"},
      {"CDX date", Value(Date::FromYmd(2024, 1, 4)), {IndexFormat::kCdx, 'D', 8, 0}, true,
       CdxNumericKey(Date::FromYmd(2024, 1, 4).julian())},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::string> key =
        c.seek ? MakeSeekKey(c.value, c.key_spec) : MakeIndexKey(c.value, c.key_spec);
    ASSERT_TRUE(key.ok()) << key.status().ToString();
    EXPECT_EQ(*key, c.expected);
  }
  EXPECT_FALSE(MakeSeekKey(Value(), wide).ok());
}

}  // namespace
}  // namespace plat::table
