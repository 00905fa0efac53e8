#include "framework/util/conversions.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

constexpr CharsetSettings kOem{.lCharset_ANSI = false, .cAnsiWaehrung = '\xD5'};
constexpr CharsetSettings kAnsi{.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'};

class ConversionsTest : public testing::Test {
 protected:
  void TearDown() override { SetCharsetSettings(CharsetSettings{}); }
};

TEST_F(ConversionsTest, ConditionalConversionsActOnlyForOemTables) {
  struct Case {
    std::string oem;
    std::string ansi;
  };
  const Case cases[] = {
      {"\x81", "ü"},
      {"M\x81ller & S\x94hne \xD5", "Müller & Söhne €"},
      {"\xE1\x8E\x99\x9A", "ßÄÖÜ"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(CONV_BEDINGT_TOANSICP(c.oem, kOem), c.ansi);
    EXPECT_EQ(CONV_BEDINGT_TOOEMCP(c.ansi, kOem), c.oem);
    EXPECT_EQ(CONV_BEDINGT_TOANSICP(c.oem, kAnsi), c.oem);
    EXPECT_EQ(CONV_BEDINGT_TOOEMCP(c.ansi, kAnsi), c.ansi);
  }
}

TEST_F(ConversionsTest, OneArgumentFormsFollowTheProcessSettings) {
  EXPECT_FALSE(GetCharsetSettings().lCharset_ANSI);  // tables are OEM unless configured
  EXPECT_EQ(GetCharsetSettings().cAnsiWaehrung, '\xD5');
  EXPECT_EQ(CONV_BEDINGT_TOANSICP("\x81"), "ü");
  EXPECT_EQ(JUV_CONVERT_TO_UTF8("\xD5"), "\xE2\x82\xAC");

  SetCharsetSettings(kAnsi);
  EXPECT_EQ(CONV_BEDINGT_TOANSICP("\x81"), "\x81");
  EXPECT_EQ(CONV_BEDINGT_TOOEMCP("ü"), "ü");
  EXPECT_EQ(JUV_CONVERT_TO_UTF8("\xD5"), "\xC3\x95");  // Õ, no longer the euro sign
}

TEST_F(ConversionsTest, ToUtf8ForMySqlLiterals) {
  using namespace std::string_literals;
  struct Case {
    std::string in;
    std::string oem_tables;   // cAnsiWaehrung 0xD5
    std::string ansi_tables;  // cAnsiWaehrung 0x80
  };
  const Case cases[] = {
      {"", "", ""},
      {R"(C:\TEMP)", R"(C:\\TEMP)", R"(C:\\TEMP)"},
      {"O'Neil", R"(O\'Neil)", R"(O\'Neil)"},
      {"\\'", R"(\\\')", R"(\\\')"},
      {"\"a\"\r\n\0"s, "\"a\"\r\n\0"s, "\"a\"\r\n\0"s},
      {"é", "\xC3\xA9", "\xC3\xA9"},
      {"\xA0", " ", " "},
      {"\x0B", "[0B]", "[0B]"},
      {"\xD5", "\xE2\x82\xAC", "\xC3\x95"},
      {"\x80", "\xE2\x82\xAC", "\xE2\x82\xAC"},  // never a bare byte 0x80
      {"\x9A\x84\x93", "\xC5\xA1\xE2\x80\x9E\xE2\x80\x9C", "\xC5\xA1\xE2\x80\x9E\xE2\x80\x9C"},
      {"\x81", "\xC2\x81", "\xC2\x81"},
      {"ÿ", "\xC3\xBF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(JUV_CONVERT_TO_UTF8(c.in, kOem), c.oem_tables);
    EXPECT_EQ(JUV_CONVERT_TO_UTF8(c.in, kAnsi), c.ansi_tables);
  }
}

TEST_F(ConversionsTest, Utf8RoundTripOfEveryByteWithoutARule) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    if (one == "\\" || one == "'" || one == "\x0B" || one == "\xA0") continue;
    SCOPED_TRACE(b);
    EXPECT_EQ(JUV_CONVERT_FROM_UTF8(JUV_CONVERT_TO_UTF8(one, kAnsi)), one);
  }
}

TEST_F(ConversionsTest, FromUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain ASCII 123", "plain ASCII 123"},
      {"\xC3\xA4", "ä"},
      {"M\xC3\xBCller \xC3\x9F", "Müller ß"},
      {"\xC3\xB1\xC3\xB2\xC3\xB3", "ñòó"},
      {"\xC3\x97", "×"},
      {"\xC3\xB0\xC3\xB7\xC3\x9D\xC3\x9E", "ð÷ÝÞ"},
      {"\xC2\xB0", "°"},
      {"\xC2\xA0", "\xA0"},
      {"\xE2\x82\xAC", "\x80"},
      {"\xE2\x80\x9E" "x\xE2\x80\x9C", "\x84" "x\x93"},
      {"\xC5\xA0\xC5\xB8", "\x8A\x9F"},
      {"\xE4\xB8\xAD", "?"},                  // not in 1252
      {"\xF0\x9F\x98\x80!", "?!"},
      {"\xEF\xBB\xBF" "Abc", "Abc"},          // byte-order mark
      {"M\xFCller", "Müller"},                // was 1252 already
      {"\xC0\xA7", "\xC0\xA7"},               // overlong "'" is no apostrophe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(JUV_CONVERT_FROM_UTF8(c.in), c.out);
  }
}

TEST_F(ConversionsTest, FromUtf16Le) {
  using namespace std::string_literals;
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"AB", "AB"},
      {"\xFE\xFF\0A"s, "\xFE\xFF\0A"s},  // big-endian mark: not ours
      {"\xFF\xFE" "A\0B\0"s, "AB"},
      {"\xFF\xFE" "A\0\x3A\x04"s, "A?"},
      {"\xFF\xFE" "A\0B"s, "A?"},
      {"\xFF\xFE\0\0"s, "\0"s},
      {"\xFF\xFE\xAC\x20\xFC\0"s, "€ü"},
      {"\xFF\xFE\x3D\xD8\x00\xDE"s, "?"},
      {"\xFF\xFE\r\0\n\0"s, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(JUV_CONVERT_FROM_UTF16LE_TO_ANSI(c.in), c.out);
  }
}

TEST_F(ConversionsTest, FromHtmlInOnePass) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"M&uuml;ller &amp; S&ouml;hne", "Müller & Söhne"},
      {"&Auml;&auml;&Euml;&euml;&iuml;&Ouml;&ouml;&Uuml;&uuml;&yuml;", "ÄäËëïÖöÜüÿ"},
      {"&szlig;&copy;&reg;&middot;&laquo;&raquo;&iexcl;&iquest;&sect;", "ß©®·«»¡¿§"},
      {"&cent;&euro;&pound;&yen;&dollar;", "¢\x80£¥$"},
      {"a&nbsp;b", "a b"},
      {"a&lt;b&gt;c &quot;x&quot; 5&#37;", "a<b>c \"x\" 5%"},
      {"&amp;lt;", "&lt;"},      // a replacement is not read again
      {"&amp;amp;", "&amp;"},
      {"1&#xD;&#xA;2", "1\r\n2"},
      {"1&#xA;&#xD;2", "1\r\n\r\n2"},
      {"&#xD;|&#xA;", "\r\n|\r\n"},
      {"&AMP; &#38; &Uuml &auml &hellip;", "&AMP; &#38; &Uuml &auml &hellip;"},
      {"&&amp;&", "&&&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(JUV_CONVERT_FROM_HTML(c.in), c.out);
  }
}

}  // namespace
}  // namespace juv
