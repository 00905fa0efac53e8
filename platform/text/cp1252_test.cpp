#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

namespace plat::text {
namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

TEST(Cp1252Test, EveryByteSurvivesUtf8) {
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(AllBytes())), AllBytes());
}

TEST(Cp1252Test, KnownCharacters) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");          // euro sign
  EXPECT_EQ(Cp1252ToUtf8("Öffne"), "\xC3\x96" "ffne");  // "Ö" is one byte in code
  EXPECT_EQ(Cp1252ToUtf8("\x9F\x8A"), "\xC5\xB8\xC5\xA0");  // Ÿ Š
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9E" "a\xE2\x80\x9C"), "\x84" "a\x93");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");             // no CJK in 1252
}

TEST(Cp1252Test, MalformedUtf8) {
  struct Case {
    std::string in;
    std::string question;  // BadUtf8::kQuestionMark
    std::string keep;      // BadUtf8::kKeepByte
  };
  const Case cases[] = {
      {"a\xC3", "a?", "a\xC3"},                          // cut sequence
      {"\xFF" "b", "?b", "\xFF" "b"},
      {"M\xFCller", "M?ller", "Müller"},                 // 1252 already
      {"\xC0\xA7", "??", "\xC0\xA7"},                    // overlong apostrophe
      {"\xE0\x80\xDC", "???", "\xE0\x80\xDC"},           // overlong backslash
      {"\xED\xA0\x80", "???", "\xED\xA0\x80"},           // encoded surrogate
      {"\xF4\x90\x80\x80", "????", "\xF4\x90\x80\x80"},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80x", "?x", "?x"},                 // well-formed, not in 1252
      {"\xC3\xA4\x80", "ä?", "ä\x80"},                   // stray continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Utf8ToCp1252(c.in), c.question);
    EXPECT_EQ(Utf8ToCp1252(c.in, BadUtf8::kKeepByte), c.keep);
  }
}

TEST(Cp1252Test, FromUtf16Le) {
  using namespace std::string_literals;
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"\xFF\xFE", ""},
      {"A\0B\0"s, "AB"},                  // without byte-order mark
      {"\xFF\xFE" "A\0B\0"s, "AB"},
      {"\xFF\xFE\xE4\0"s, "ä"},
      {"\xFF\xFE\xAC\x20", "\x80"},       // euro sign
      {"\xFF\xFE\x60\x01\x78\x01", "\x8A\x9F"},  // Š Ÿ
      {"\xFF\xFE\x1C\x20\x1D\x20", "\x93\x94"},  // typographic quotes
      {"\xFF\xFE" "A\0\x3A\x04"s, "A?"},  // Cyrillic
      {"\xFF\xFE\x80\0"s, "?"},           // U+0080: 1252 puts the euro sign there
      {"\xFF\xFE\x81\0"s, "\x81"},
      {"\xFF\xFE\x3D\xD8\x00\xDE" "A\0"s, "?A"},  // surrogate pair: one character
      {"\xFF\xFE\x3D\xD8" "A\0"s, "?A"},          // lone high surrogate
      {"\xFF\xFE\x00\xDE" "A\0"s, "?A"},          // lone low surrogate
      {"\xFF\xFE\x3D\xD8", "?"},
      {"\xFF\xFE" "A\0B"s, "A?"},                 // odd length
      {"\xFF\xFE\0\0"s, "\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(Utf16LeToCp1252(c.in), c.out);
  }
}

TEST(Cp1252Test, ToUtf16LeAndBack) {
  EXPECT_EQ(Cp1252ToUtf16Le("A€", true), std::string("\xFF\xFE" "A\0\xAC\x20", 6));
  EXPECT_EQ(Cp1252ToUtf16Le("", false), "");
  EXPECT_EQ(Cp1252ToUtf16Le("", true), "\xFF\xFE");
  for (bool bom : {false, true}) {
    const std::string utf16 = Cp1252ToUtf16Le(AllBytes(), bom);
    EXPECT_EQ(utf16.size(), 512u + (bom ? 2 : 0));
    EXPECT_EQ(HasUtf16LeBom(utf16), bom);
    EXPECT_EQ(Utf16LeToCp1252(utf16), AllBytes());
  }
}

}  // namespace
}  // namespace plat::text
