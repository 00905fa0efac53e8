#include "platform/office/cell_range.h"

#include <gtest/gtest.h>

namespace plat::office {
namespace {

TEST(CellRangeTest, ColumnLettersBothWays) {
  const std::pair<int, const char*> cases[] = {
      {1, "A"},    {26, "Z"},    {27, "AA"},     {52, "AZ"}, {53, "BA"},
      {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""},    {16385, ""},
  };
  for (const auto& [number, letters] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ColumnLetters(number), letters);
    if (*letters != '\0') {
      EXPECT_EQ(ColumnNumber(letters), number);
    }
  }
  EXPECT_EQ(ColumnNumber("ab"), 28);
  EXPECT_FALSE(ColumnNumber("A1").has_value());
  EXPECT_FALSE(ColumnNumber("").has_value());
}

TEST(CellRangeTest, ParsesCellsRangesAndWholeColumns) {
  struct Case {
    const char* text;
    bool ok;
    CellRange range;
    bool whole;
  };
  const Case cases[] = {
      {"A1", true, {1, 1, 1, 1}, false},
      {"B5:D5", true, {5, 2, 5, 4}, false},
      {"D5:B5", true, {5, 2, 5, 4}, false},
      {"B:D", true, {1, 2, kMaxRows, 4}, true},
      {"C:C", true, {1, 3, kMaxRows, 3}, true},
      {"B-1:D-1", false, {}, false},
      {"B:D5", false, {}, false},
      {"A0", false, {}, false},
      {"", false, {}, false},
      {"1:2", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<CellRange> range = ParseRange(c.text);
    ASSERT_EQ(range.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(range->first_row, c.range.first_row);
    EXPECT_EQ(range->first_col, c.range.first_col);
    EXPECT_EQ(range->last_row, c.range.last_row);
    EXPECT_EQ(range->last_col, c.range.last_col);
    EXPECT_EQ(range->whole_columns(), c.whole);
  }
}

}  // namespace
}  // namespace plat::office
