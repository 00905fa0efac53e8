#include "platform/xbase/date_format.h"

#include <gtest/gtest.h>

namespace plat::xbase {
namespace {

ThreadSettings Settings(const char* format, bool century, int epoch = 1950) {
  ThreadSettings s;
  s.date_format = format;
  s.century = century;
  s.epoch = epoch;
  return s;
}

TEST(DtocTest, FollowsFormatAndCentury) {
  struct Case {
    const char* format;
    bool century;
    int y, m, d;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {"dd.mm.yyyy", true, 2025, 3, 5, "05.03.2025"},
      {"DD.MM.YYYY", false, 2025, 3, 5, "05.03.25"},  // century off shortens the year
      {"dd.mm.yy", true, 1999, 12, 31, "31.12.1999"},
      {"mm/dd/yy", false, 2004, 1, 9, "01/09/04"},
      {"yyyy-mm-dd", true, 812, 7, 1, "0812-07-01"},
      {"dd.mm.yyyy", true, 0, 0, 0, "  .  .    "},  // the empty date
      {"dd.mm.yy", false, 0, 0, 0, "  .  .  "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    const Date d = c.y == 0 ? Date() : Date::FromYmd(c.y, c.m, c.d);
    EXPECT_EQ(Dtoc(d, Settings(c.format, c.century)), c.expected);
  }
}

TEST(CtodTest, ReadsFieldsInFormatOrderThroughTheEpoch) {
  struct Case {
    const char* text;
    const char* format;
    int epoch;
    const char* dtos;
  };
  constexpr Case kCases[] = {
      {"05.03.2025", "dd.mm.yyyy", 1950, "20250305"},
      {"5.3.2025", "dd.mm.yyyy", 1950, "20250305"},
      {"05.03.49", "dd.mm.yyyy", 1950, "20490305"},  // two digits: through the window
      {"05.03.50", "dd.mm.yy", 1950, "19500305"},
      {"05.03.99", "dd.mm.yy", 1950, "19990305"},
      {"05.03.49", "dd.mm.yy", 1900, "19490305"},
      {"05.03.10", "dd.mm.yy", 1980, "20100305"},
      {"03/05/25", "mm/dd/yy", 1950, "20250305"},
      {"2025-03-05", "yyyy-mm-dd", 1950, "20250305"},
      {"29.02.2024", "dd.mm.yyyy", 1950, "20240229"},
      {"29.02.2023", "dd.mm.yyyy", 1950, "        "},  // no such day
      {"31.02.2025", "dd.mm.yyyy", 1950, "        "},
      {"  .  .    ", "dd.mm.yyyy", 1950, "        "},
      {"", "dd.mm.yyyy", 1950, "        "},
      {"05.03", "dd.mm.yyyy", 1950, "        "},  // a field missing
      {"00.00.0000", "dd.mm.yyyy", 1950, "        "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.format << " " << c.epoch);
    EXPECT_EQ(Ctod(c.text, Settings(c.format, true, c.epoch)).Dtos(), c.dtos);
  }
}

TEST(DateTextTest, ThreadSettingsAreUsed) {
  ThreadSettings saved = CurrentSettings();
  CurrentSettings() = Settings("dd.mm.yyyy", false, 1950);
  EXPECT_EQ(Dtoc(Date::FromYmd(2049, 1, 2)), "02.01.49");
  EXPECT_EQ(Ctod(Dtoc(Date::FromYmd(2049, 1, 2))), Date::FromYmd(2049, 1, 2));
  CurrentSettings() = saved;
}

TEST(DtosTest, RoundTripAndEmpty) {
  EXPECT_EQ(Dtos(Date::FromYmd(2025, 3, 5)), "20250305");
  EXPECT_EQ(Dtos(Date()), "        ");
  EXPECT_EQ(Stod("20250305"), Date::FromYmd(2025, 3, 5));
  EXPECT_TRUE(Stod("        ").empty());
  EXPECT_TRUE(Stod("2025x305").empty());
  EXPECT_EQ(Dow(Date::FromYmd(2025, 10, 3)), 6);  // a Friday
  EXPECT_EQ(Dow(Date()), 0);
}

}  // namespace
}  // namespace plat::xbase
