#include "framework/util/excel_values.h"

#include <gtest/gtest.h>

#include "platform/base/thread_settings.h"

namespace juv {
namespace {

constexpr CharsetSettings kAnsiTables{.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'};
constexpr CharsetSettings kOemTables{};

TEST(StringToExcelFormatTest, CleansToOneLine) {
  struct Case {
    const char* in;
    std::vector<std::string> kept;
    const char* out;
  };
  const Case kCases[] = {
      {"  Zeile eins\r\nZeile zwei  ", {}, "Zeile eins Zeile zwei"},
      {"a\x8D\nb", {}, "a b"},   // soft return + LF is one break
      {"a\nb\rc", {}, "a b c"},  // lone LF and lone CR
      {"Meier-Schulz, Tel. +49", {}, "Meier_Schulz, Tel. _49"},
      {"Meier-Schulz, Tel. +49", {"-"}, "Meier-Schulz, Tel. _49"},
      {"Meier-Schulz, Tel. +49", {"-", "+"}, "Meier-Schulz, Tel. +49"},
      {"a\tb", {}, "a   b"},
      {"Sta\"rk", {}, "Sta'rk"},
      {"", {}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(STRING_TO_EXCELFORMAT(c.in, {.kept_signs = c.kept}, kAnsiTables), c.out);
  }
}

TEST(StringToExcelFormatTest, WrapsAtBlanksAndKeepsForcedBreaks) {
  struct Case {
    const char* in;
    const char* brk;
    int width;
    const char* out;
  };
  constexpr Case kCases[] = {
      {"aaaa bbbb cccc", "|", 9, "aaaa|bbbb cccc"},  // last line may fill the width
      {"ab|cdefgh ij", "|", 5, "ab|cdefg|h ij"},     // long word cut hard
      {"aaaa bbbb cccc", "|", 0, "aaaa bbbb cccc"},  // width 0: no wrapping
      {"aaaa bbbb cccc", " ", 4, "aaaa bbbb cccc"},  // blank break: no wrapping
      {"eins\r\nzwei drei", "<br>", 6, "eins<br>zwei<br>drei"},
      {"x\r\ny", "\r\n", 0, "x\r\ny"},  // a CR LF break string survives
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(
        STRING_TO_EXCELFORMAT(c.in, {.break_string = c.brk, .wrap_width = c.width}, kAnsiTables),
        c.out);
  }
}

TEST(StringToExcelFormatTest, ConvertsOemTableTextOnlyWhenAsked) {
  const std::string oem_ae = "\x84";  // "ä" in OEM 858
  EXPECT_EQ(STRING_TO_EXCELFORMAT(oem_ae, {}, kOemTables), "ä");
  EXPECT_EQ(STRING_TO_EXCELFORMAT(oem_ae, {.convert_to_ansi = false}, kOemTables), oem_ae);
  EXPECT_EQ(STRING_TO_EXCELFORMAT("ä", {}, kAnsiTables), "ä");
}

TEST(NumToExcelFormatTest, Formats) {
  EXPECT_EQ(NUM_TO_EXCELFORMAT(4567.5), "4567.50");
  EXPECT_EQ(NUM_TO_EXCELFORMAT(4567.5, true), "4567,50");
  EXPECT_EQ(NUM_TO_EXCELFORMAT(-3, false, 1), "-3.0");
  EXPECT_EQ(NUM_TO_EXCELFORMAT(2.675), "2.68");
  EXPECT_EQ(NUM_TO_EXCELFORMAT(12345678901.5), "12345678901.50");  // wider than 12: in full
}

TEST(DateToExcelFormatTest, ThreadFormatAndEmptyDate) {
  plat::ThreadSettings saved = plat::CurrentSettings();
  plat::CurrentSettings().date_format = "dd.mm.yyyy";
  plat::CurrentSettings().century = true;
  EXPECT_EQ(DATE_TO_EXCELFORMAT(plat::Date::FromYmd(2025, 3, 5)), "05.03.2025");
  EXPECT_EQ(DATE_TO_EXCELFORMAT(plat::Date()), "");
  plat::CurrentSettings().century = false;
  EXPECT_EQ(DATE_TO_EXCELFORMAT(plat::Date::FromYmd(2025, 3, 5)), "05.03.25");
  EXPECT_EQ(DATE_TO_EXCELFORMAT(plat::Date()), "");
  plat::CurrentSettings() = saved;
}

TEST(TimeToExcelFormatTest, PartsFromTheRight) {
  struct Case {
    const char* in;
    double days;
  };
  constexpr Case kCases[] = {
      {"45", 45.0 / 86400},        {"", 0},
      {"1:30:00", 0.0625},         {"12:30", (12 * 60 + 30) / 86400.0},  // minutes and seconds
      {" 0:3:25 ", 205.0 / 86400}, {"x", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(TIME_TO_EXCELFORMAT(c.in), c.days);
  }
}

TEST(ExcelTimeToTimeStringTest, PlayingTimes) {
  std::vector<MeldungArgs> shown;
  MeldungHook hook = [&shown](const MeldungArgs& args) {
    shown.push_back(args);
    return 13;
  };
  struct Case {
    double value;
    const char* text;
    double number;
  };
  constexpr Case kCases[] = {
      {205.0 / 86400, "3:25", 3.25},
      {0, "0:00", 0},
      {1.5 / 24, "90:00", 90.0},         // hours count into the minutes
      {24.99999 / 86400, "0:25", 0.25},  // binary noise rounds up
      {(59.0 + 59.02 / 60) / 1440, "59:60", 59.60},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EXCELTIMEFORMAT_TO_TIMESTRING(c.value, "C", hook).AsString(), c.text);
    const plat::Value n = EXCELTIMEFORMAT_TO_TIMESTRING(c.value, "N", hook);
    ASSERT_TRUE(n.IsNumeric());
    EXPECT_DOUBLE_EQ(n.AsNumber(), c.number);
  }
  EXPECT_EQ(EXCELTIMEFORMAT_TO_TIMESTRING(205.0 / 86400, "Char", hook).AsString(), "3:25");
  EXPECT_TRUE(shown.empty());

  EXPECT_TRUE(EXCELTIMEFORMAT_TO_TIMESTRING(0.1, "X", hook).IsNil());
  EXPECT_TRUE(EXCELTIMEFORMAT_TO_TIMESTRING(0.1, 5, hook).IsNil());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].picture, 2029);
  EXPECT_EQ(shown[0].lines, (std::vector<std::string>{
                                "Programmfehler: Aufruf ExcelTimeFormat_To_TimeString() mit",
                                "ungültigem Parameter cTyp: X", "Gültig wären 'C' oder 'N'"}));
  EXPECT_EQ(shown[1].lines[1], "ungültigem Parameter cTyp: 5");
}

TEST(ExcelQuotingTest, DoubledQuotesAndEnclosure) {
  struct Case {
    const char* in;
    const char* out;
  };
  constexpr Case kCases[] = {
      {R"("24"" Monitor")", R"(24" Monitor)"},  // the export of one quote
      {R"(24"" Monitor)", R"(24" Monitor)"},    // no enclosure: only the pair halves
      {R"("quoted")", R"("quoted")"},           // no doubled quote: unchanged
      {R"("")", ""},                            // quoted empty cell
      {R"(a""""b)", R"(a""b)"},
      {"plain", "plain"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(STRING_OHNE_DOPPELTEANFUEHRUNGSZEICHEN(c.in), c.out);
  }
}

TEST(ExcelQuotingTest, CleansArraysAtEveryDepth) {
  const plat::Date d = plat::Date::FromYmd(2025, 1, 2);
  const plat::Value inner(plat::ValueArray{plat::Value(R"("a""b")"), plat::Value(7)});
  plat::ValueArray outer{plat::Value(R"(x""y)"), inner, plat::Value(d), plat::Value(true),
                         plat::Value::MakeMemo(R"("")")};
  plat::ValueArray& same = GETCLEANARRAY_FROM_EXCELFORMAT(outer);
  EXPECT_EQ(&same, &outer);
  EXPECT_EQ(outer[0].AsString(), R"(x"y)");
  EXPECT_EQ(outer[1].AsArray()[0].AsString(), R"(a"b)");
  EXPECT_EQ(inner.AsArray()[0].AsString(), R"(a"b)");  // the caller's nested array itself
  EXPECT_EQ(outer[1].AsArray()[1].AsNumber(), 7);
  EXPECT_EQ(outer[2].AsDate(), d);
  EXPECT_TRUE(outer[3].AsLogical());
  EXPECT_EQ(outer[4].type(), 'M');
  EXPECT_EQ(outer[4].AsString(), "");
  EXPECT_EQ(GETCLEANSTRING_FROM_EXCELFORMAT(plat::Value(3.5)).AsNumber(), 3.5);
}

TEST(TxtCsvConvertTest, OneField) {
  struct Case {
    const char* in;
    const char* out;
  };
  constexpr Case kCases[] = {
      {"  a\r\nb  ", "a b"}, {"a\nb", "a\nb"},  // a lone LF stays
      {"a\rb", "a\rb"},      {"a\x8D\nb", "a b"},
      {"a\tb", "a b"},       {"\"x\"-+", "'x'-+"},  // signs stay
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TXT_CSV_CONVERT(c.in), c.out);
  }
}

}  // namespace
}  // namespace juv
