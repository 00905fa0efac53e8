#include "framework/util/array_helpers.h"

#include <gtest/gtest.h>

#include "platform/base/thread_settings.h"

namespace juv {
namespace {

TEST(ScanSubarrayTest, FindsByColumn) {
  const plat::Date d = plat::Date::FromYmd(2025, 3, 5);
  const plat::ValueArray rows = {
      plat::Value("kein Feld"),  // no row: passed over
      plat::Value(plat::ValueArray{plat::Value("5"), plat::Value(1)}),
      plat::Value(plat::ValueArray{plat::Value("ABC"), plat::Value(5)}),
      plat::Value(plat::ValueArray{plat::Value("XY")}),  // too short for column 2
      plat::Value(plat::ValueArray{plat::Value("AB"), plat::Value(d), plat::Value(true)}),
  };
  struct Case {
    plat::Value sought;
    int column;
    int row;
  };
  const Case kCases[] = {
      {plat::Value("AB"), 1, 3},                             // "ABC" begins with "AB"
      {plat::Value("ABCD"), 1, 0}, {plat::Value(""), 1, 2},  // an empty text matches every text
      {plat::Value(5), 2, 3},                                // skips the text "5"
      {plat::Value(d), 2, 5},      {plat::Value(true), 3, 5}, {plat::Value("5"), 1, 2},
      {plat::Value(7), 2, 0},      {plat::Value("AB"), 0, 0},
  };
  plat::ThreadSettings saved = plat::CurrentSettings();
  plat::CurrentSettings().exact = false;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sought.type() << " column " << c.column);
    EXPECT_EQ(JUV_SCAN_SUBARRAY(rows, c.sought, c.column), c.row);
  }
  plat::CurrentSettings() = saved;
}

}  // namespace
}  // namespace juv
