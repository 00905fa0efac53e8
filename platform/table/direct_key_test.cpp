// An UPPER() key made straight from the record bytes is the field's bytes
// in the code page's upper case, cut or padded with blanks to the key's
// length: whatever the bytes (every value, ASCII runs made a word at a
// time, bytes above 0x7F among them), widths and offsets.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/table/collation.h"
#include "platform/table/table_orders.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"

namespace plat::table {
namespace {

std::string DirectKeyTestExpected(std::string_view field, int key_length, bool ansi) {
  std::string want;
  for (char c : field.substr(0, static_cast<size_t>(key_length))) {
    want.push_back(static_cast<char>(German(ansi ? CodePage::k1252 : CodePage::k850).upper[static_cast<uint8_t>(c)]));
  }
  want.resize(static_cast<size_t>(key_length), ' ');
  return want;
}

TEST(DirectKeyTest, UpperKeyIsEveryByteInUpperCase) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int offset = static_cast<int>(rng() % 9);
    const int length = 1 + static_cast<int>(rng() % 64);
    const int key_length = 1 + static_cast<int>(rng() % 72);
    const bool ansi = rng() % 2 == 0;
    // Mostly ASCII, so that whole words go the fast way; sometimes any byte.
    const int high_every = 1 + static_cast<int>(rng() % 40);
    std::string record(static_cast<size_t>(1 + offset + length + rng() % 5), '\0');
    for (char& c : record) {
      c = rng() % high_every == 0 ? static_cast<char>(rng() % 256)
                                  : static_cast<char>(rng() % 0x80);
    }
    DbfHeader header;
    FieldDescriptor f;
    f.name = "NAME";
    f.length = length;
    f.offset = 1 + offset;
    header.fields.push_back(f);
    const Expression::FieldText direct{.slot = 0, .upper = true, .ansi = ansi};
    const KeySpec form{.type = 'C', .length = key_length};
    ASSERT_TRUE(DirectKey(direct, form, header, record));
    std::string out(static_cast<size_t>(key_length), '\x01');
    DirectKey(direct, form, header, record, out.data());
    const std::string_view field = std::string_view(record).substr(1 + offset, length);
    EXPECT_EQ(out, DirectKeyTestExpected(field, key_length, ansi));
  }
}

}  // namespace
}  // namespace plat::table
