#include "framework/util/date_helpers.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

plat::Date Ymd(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

TEST(LastQuarterTest, FirstAndLastDayOfThePreviousQuarter) {
  int messages = 0;
  MeldungHook hook = [&messages](const MeldungArgs&) { return ++messages, 13; };
  struct Case {
    plat::Date today;
    plat::Date first;
    plat::Date last;
  };
  const Case kCases[] = {
      {Ymd(2025, 5, 15), Ymd(2025, 1, 1), Ymd(2025, 3, 31)},
      {Ymd(2025, 2, 20), Ymd(2024, 10, 1), Ymd(2024, 12, 31)},  // into last year
      {Ymd(2025, 1, 1), Ymd(2024, 10, 1), Ymd(2024, 12, 31)},
      {Ymd(2025, 4, 1), Ymd(2025, 1, 1), Ymd(2025, 3, 31)},
      {Ymd(2025, 8, 31), Ymd(2025, 4, 1), Ymd(2025, 6, 30)},
      {Ymd(2025, 12, 31), Ymd(2025, 7, 1), Ymd(2025, 9, 30)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.today.Dtos());
    EXPECT_EQ(GET_LASTQUARTAL_DATUM("ANFANG", c.today, hook), c.first);
    EXPECT_EQ(GET_LASTQUARTAL_DATUM("ENDE", c.today, hook), c.last);
  }
  EXPECT_EQ(GET_LASTQUARTAL_DATUM("ENDEN", Ymd(2025, 5, 15), hook), Ymd(2025, 3, 31));
  EXPECT_EQ(messages, 0);
}

TEST(LastQuarterTest, WrongArgumentShowsTheCallError) {
  std::vector<MeldungArgs> shown;
  MeldungHook hook = [&shown](const MeldungArgs& a) { return shown.push_back(a), 13; };
  EXPECT_TRUE(GET_LASTQUARTAL_DATUM("ende", Ymd(2025, 5, 15), hook).empty());
  EXPECT_TRUE(GET_LASTQUARTAL_DATUM(3, Ymd(2025, 5, 15), hook).empty());
  EXPECT_TRUE(GET_LASTQUARTAL_DATUM("", Ymd(2025, 5, 15), hook).empty());
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].lines, std::vector<std::string>{
                                "Programmfehler: Get_LastQuartal_Datum/ungültiger Parameter!"});
  EXPECT_TRUE(shown[0].buttons.empty());
  EXPECT_EQ(shown[0].picture, 0);
}

TEST(DateTextsTest, EnglishAndSlashDates) {
  EXPECT_EQ(GETENGLDATE(Ymd(2025, 3, 5)), "05 Mar 2025");
  EXPECT_EQ(GETENGLDATE(Ymd(1999, 12, 31)), "31 Dec 1999");
  EXPECT_EQ(GETENGLDATE(Ymd(2100, 1, 1)), "01 Jan 2100");
  EXPECT_EQ(GETENGLDATE(Ymd(2101, 1, 1)), "");
  EXPECT_EQ(GETENGLDATE(plat::Date()), "");
  EXPECT_EQ(GETSLASHDATUM(Ymd(2025, 3, 5)), "2025/03/05");
  EXPECT_EQ(GETSLASHDATUM(plat::Date()), "");
  EXPECT_EQ(GermanDateText(Ymd(812, 7, 1)), "01.07.0812");
}

TEST(DatExtractTest, FindsFullDatesOnly) {
  struct Case {
    const char* text;
    std::vector<plat::Date> dates;
  };
  const Case kCases[] = {
      {"Lieferung 01.02.2025, Rechnung vom 3.2.2025 und 15.02.2025",
       {Ymd(2025, 2, 1), Ymd(2025, 2, 15)}},
      {"31.02.2025 und 28.02.2025", {Ymd(2025, 2, 28)}},  // no such day: skipped
      {"01.02.25 oder 01-02-2025", {}},
      {"01.02.202", {}},  // too short at the end
      {"Ende.", {}},
      {"", {}},
      {"x1.02.2025", {}},
      {"29.02.2024;01.03.2024", {Ymd(2024, 2, 29), Ymd(2024, 3, 1)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DATEXTRACT(c.text), c.dates);
  }
}

TEST(UnixTimeTest, CutsTheTimeOfDay) {
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("86399999"), Ymd(1970, 1, 1));
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("86400000"), Ymd(1970, 1, 2));
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("0"), Ymd(1970, 1, 1));
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("1735689600000"), Ymd(2025, 1, 1));  // 2025-01-01T00:00Z
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("abc"), Ymd(1970, 1, 1));
  // Numbers no calendar holds: no date (and no int overflow on the way).
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("99999999999999999999999"), plat::Date());
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("-99999999999999999999999"), plat::Date());
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("999999999999999999"), plat::Date());
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("253402300799999"), Ymd(9999, 12, 31));
  EXPECT_EQ(JUV_UNIXTIME_TO_DATE("253402300800000"), plat::Date());  // 01.01.10000
}

TEST(SecondsToClockTextTest, Formats) {
  struct Case {
    double seconds;
    bool hide;
    const char* text;
  };
  constexpr Case kCases[] = {
      {3725, true, "01:02:05"},   {125, true, "02:05"},
      {125, false, "00:02:05"},   {360000, true, "100:00:00"},
      {0, true, "00:00"},         {59.6, true, "01:00"},  // rounded before it is split
      {3599.5, true, "01:00:00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(JUV_SEKUNDEN_ZU_ZEITSTRING(c.seconds, c.hide), c.text);
  }
}

}  // namespace
}  // namespace juv
