#include "framework/util/memo_helpers.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

using Strings = std::vector<std::string>;

TEST(MemoToArrayTest, EveryKindOfBreakEndsOneLine) {
  struct Case {
    const char* memo;
    Strings lines;
  };
  const Case kCases[] = {
      {"a\r\nb\r\n", {"a", "b"}},  // no empty last line
      {"\r\na", {"", "a"}},
      {"a\rb\nc\x8D\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"", {}},
      {"x[Zeilenumbruch-kjscn676239]y", {"x", "y"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.memo);
    EXPECT_EQ(JUV_MEMO_TO_ARRAY(c.memo), c.lines);
  }
}

TEST(TextToRowsTest, SplitsTrimsAndFills) {
  using Rows = std::vector<Strings>;
  EXPECT_EQ(JUV_TEXT_TO_MULTIDIMTEXTARRAY("x;y\r\nz", ";", 3),
            (Rows{{"x", "y", ""}, {"z", "", ""}}));
  EXPECT_EQ(JUV_TEXT_TO_MULTIDIMTEXTARRAY(" a ; b \r\n\r\nc;", ";", 0),
            (Rows{{"a", "b"}, {}, {"c"}}));
  EXPECT_EQ(JUV_TEXT_TO_MULTIDIMTEXTARRAY("a;b\r\n\r\n", ";", 2), (Rows{{"a", "b"}, {"", ""}}));
  EXPECT_EQ(JUV_TEXT_TO_MULTIDIMTEXTARRAY("a;b", "", 0), (Rows{{"a;b"}}));
}

TEST(TextAufTest, LinesAndWrapping) {
  const CharsetSettings oem{};
  const CharsetSettings ansi{.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'};
  struct Case {
    const char* memo;
    int width;
    bool ansi;
    Strings lines;
  };
  const Case kCases[] = {
      {"Die Katze schläft", 10, false, {"Die Katze", "schläft"}},
      {"Donaudampfer", 10, false, {"Donaudampf", "er"}},  // no blank: cut hard
      {"eins\r\nx", 0, false, {"eins", "x"}},
      {"eins\r\n", 0, false, {"eins"}},
      {"a\nb\rc", 0, false, {"a\nb\rc"}},  // lone LF and CR stay
      {"a\xEC\nb", 0, true, {"a", "b"}},   // ANSI soft return
      {"a\x8D\nb", 0, false, {"a", "b"}},  // OEM soft return
      {"a\x8D\nb", 0, true, {"a\x8D\nb"}},
      {"\r\nab", 5, false, {"", "ab"}},  // an empty line stays
      {"ab cd ef", -3, false, {"ab cd ef"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.memo);
    EXPECT_EQ(TEXTAUF(c.memo, c.width, c.ansi ? ansi : oem), c.lines);
  }
}

TEST(AddStringToMemoTest, JoinsWithCrLf) {
  EXPECT_EQ(JUV_ADDSTRINGTOMEMO("", "x"), "x");
  EXPECT_EQ(JUV_ADDSTRINGTOMEMO("a", "b"), "a\r\nb");
  EXPECT_EQ(JUV_ADDSTRINGTOMEMO(JUV_ADDSTRINGTOMEMO("a", "b"), ""), "a\r\nb\r\n");
}

}  // namespace
}  // namespace juv
