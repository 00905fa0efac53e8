#include <gtest/gtest.h>

#include "framework/print/druck_standard.h"
#include "framework/util/conversions.h"

namespace juv {
namespace {

class ValueFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCharsetSettings({.lCharset_ANSI = true}); }
  void TearDown() override { SetCharsetSettings(saved_); }
  CharsetSettings saved_ = GetCharsetSettings();
  DruckStandard job_;
};

TEST_F(ValueFormatsTest, MemoEndLosesTrailingBreaksAndBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"Wort\r\n \r\n  ", "Wort"},
      {"abc", "abc"},
      {"a  ", "a "},  // the loop stops at two characters
      {"Wort\n", "Wort\n"},
      {"Wort\r", "Wort\r"},
      {"Wort\x8D\n", "Wort\x8D\n"},
      {"\r\n", "\r\n"},
      {"Wort \r\n", "Wort"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(job_.Kill_cLF_an_MemoEnde(in), out);
  }
}

TEST_F(ValueFormatsTest, TextsBecomeOneLine) {
  struct Case {
    std::string text;
    plat::Value replacement;
    const char* excel;
    const char* csv;
  };
  const Case cases[] = {
      {"Zeile 1\r\nZeile 2", {}, "Zeile 1 Zeile 2", "Zeile 1 Zeile 2"},
      {"Zeile 1\r\nZeile 2", " / ", "Zeile 1 / Zeile 2", "Zeile 1 / Zeile 2"},
      {"Zeile 1\x8D\nZeile 2", " / ", "Zeile 1 / Zeile 2", "Zeile 1 / Zeile 2"},
      {"a\rb\nc", "|", "a|b|c", "a|b|c"},
      {"  Er sagte \"ja\"  ", {}, "Er sagte 'ja'", "Er sagte ja"},
      {"a;b", {}, "a;b", "a,b"},
      {"a\r\nb", plat::Value(5), "a b", "a b"},  // not a text: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(job_.String_TO_ExcelFormat(c.text, c.replacement), c.excel);
    EXPECT_EQ(job_.String_TO_CSV_Format(c.text, c.replacement), c.csv);
  }
}

TEST_F(ValueFormatsTest, OemTablesGive1252) {
  SetCharsetSettings({.lCharset_ANSI = false});
  EXPECT_EQ(job_.String_TO_ExcelFormat("M\x81ller"), "M\xFCller");
  EXPECT_EQ(job_.String_TO_CSV_Format("M\x81ller"), "M\xFCller");
}

TEST_F(ValueFormatsTest, NumbersWithDecimalsAndSeparator) {
  struct Case {
    double number;
    plat::Value comma;
    plat::Value decimals;
    const char* expected;
  };
  const Case cases[] = {
      {987.5, {}, {}, "987.50"},
      {987.5, true, {}, "987,50"},
      {987.56, {}, 0, "988"},
      {-3, {}, {}, "-3.00"},
      {2.675, {}, {}, "2.68"},
      {1.5, "J", "3", "1.50"},  // wrong types count as not given
      {1.5, false, 3, "1.500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(job_.Num_TO_ExcelFormat(c.number, c.comma, c.decimals), c.expected);
  }
}

}  // namespace
}  // namespace juv
