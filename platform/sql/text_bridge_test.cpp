#include "platform/sql/text_bridge.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::sql {
namespace {

TEST(TextBridgeTest, AgreesWithTheTextModule) {
  std::string all;
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    all += c;
    EXPECT_EQ(UpperCp1252Byte(c), text::UpperByte1252(c)) << i;
  }
  std::string utf8;
  AppendCp1252AsUtf8(utf8, all);
  EXPECT_EQ(utf8, text::Cp1252ToUtf8(all));
  std::string back;
  AppendUtf8AsCp1252(back, utf8);
  EXPECT_EQ(back, all);
  std::string upper;
  AppendUtf8Upper(upper, utf8);
  EXPECT_EQ(upper, text::Cp1252ToUtf8(text::Upper1252(all)));
  std::string upper_1252;
  AppendUtf8AsUpperCp1252(upper_1252, utf8);
  EXPECT_EQ(upper_1252, text::Upper1252(all));
}

TEST(TextBridgeTest, OddUtf8) {
  const struct {
    const char* utf8;  // bytes as written
    const char* cp1252;
  } cases[] = {
      {"\xC3", "\xC3"},                      // cut sequence: the byte itself
      {"\xE2\x82", "\xE2\x82"},              // cut three-byte sequence
      {"\xF0\x9F\x98\x80", "?"},             // beyond 1252
      {"\xE4\xB8\xAD", "?"},                 // a code point 1252 lacks
      {"\xC5\xA1", "\x9A"},                  // U+0161 is 0x9A, not 0x61
      {"a\xED\xA0\x80z", "a\xED\xA0\x80z"},  // an encoded surrogate stays bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp1252);
    std::string out;
    AppendUtf8AsCp1252(out, c.utf8);
    EXPECT_EQ(out, c.cp1252);
  }
}

}  // namespace
}  // namespace plat::sql
