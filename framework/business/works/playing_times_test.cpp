#include "framework/business/works/playing_times.h"

#include <gtest/gtest.h>

#include <string>

namespace juv {
namespace {

TEST(PlayingTimeTest, Seconds) {
  const struct {
    const char* text;
    double seconds;
  } cases[] = {
      {"1:02:03", 3723}, {"3,30", 210},     {"3.30", 210}, {"45", 45},
      {"125:00", 7500},  {"", 0},           {"abc", 0},    {"1:2:3:4", 3784},
      {" 0:90 ", 90},    {"1,02.03", 3723}, {":30", 30},   {"2:", 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert_Spieldauer_to_Sekunden(c.text), c.seconds);
  }
}

TEST(PlayingTimeTest, Iso8601) {
  const struct {
    const char* text;
    const char* iso;
  } cases[] = {
      {"1:02:03", "PT1H2M3S"}, {"3600", "PT1H"},     {"0:90", "PT1M30S"},
      {"1:00:05", "PT1H5S"},   {"0:00", ""},         {"", ""},
      {"45", "PT45S"},         {"125:00", "PT2H5M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert_Spieldauer_To_ISO8601(c.text), c.iso);
  }
}

TEST(PlayingTimeTest, DisplayForms) {
  const struct {
    std::string text;
    const char* form;
    std::string result;
  } cases[] = {
      {"  3,30  ", "MMM:SS", "    3:30"},
      {"  3,30  ", "HH:MM:SS", "    3:30"},
      {"   75:10", "HH:MM:SS", " 1:15:10"},
      {"   75:10", "hh:mm:ss", " 1:15:10"},
      {"0:45:00 ", "HH:MM:SS", "   45:00"},
      {" 1:15:10", "MMM:SS", "   75:10"},
      {"330     ", "HH:MM:SS", " 5:30:00"},
      {"330     ", "MMM:SS", "  330:00"},
      {"   0:00 ", "HH:MM:SS", "        "},
      {"   0:00 ", "MMM:SS", "        "},
      {"   3:30 ", "MM:SS", "        "},
      {"  2:125 ", "MMM:SS", "    4:05"},  // seconds above 59 move to the minutes
      // Too wide for the place: asterisks.
      {"  100:00:00", "HH:MM:SS", "   **:00:00"},
      {"  1000:00", "MMM:SS", "   ***:00"},
      // Longer than the input: returned whole.
      {"1:0:0", "HH:MM:SS", "1:00:00"},
      {"75", "HH:MM:SS", "1:15:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + c.form);
    EXPECT_EQ(Convert_String_to_hhmmss(c.text, c.form), c.result);
  }
}

}  // namespace
}  // namespace juv
