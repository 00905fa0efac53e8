#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

namespace plat::text {
namespace {

TEST(Cp1252Test, EveryByteSurvivesUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252Test, KnownCharacters) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");          // euro sign
  EXPECT_EQ(Cp1252ToUtf8("Öffne"), "\xC3\x96" "ffne");  // "Ö" is one byte in code
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");             // no CJK in 1252
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                   // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xFF" "b"), "?b");
}

}  // namespace
}  // namespace plat::text
