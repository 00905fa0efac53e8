#pragma once
// Test check: every record sits in every order of `a` under its key, once,
// and nothing else does. `orders` > 0 also checks how many orders are open.

#include <gtest/gtest.h>

#include <string>

#include "platform/table/work_area.h"

namespace plat::table {

inline void ExpectOrdersWhole(WorkArea& a, int orders = 0) {
  Result<uint32_t> count = a.RecordCount();
  ASSERT_TRUE(count.ok());
  if (orders > 0) {
    ASSERT_EQ(a.order_count(), orders);
  }
  for (int number = 1; number <= a.order_count(); ++number) {
    SCOPED_TRACE("order " + std::to_string(number));
    ASSERT_TRUE(a.SetOrder(number).ok());
    IndexOrder& index = *a.OrderAt(number).index;
    uint64_t expected = 0;
    for (RecNo recno = 1; recno <= *count; ++recno) {
      ASSERT_TRUE(a.Goto(recno).ok());
      Result<std::string> key = a.KeyValue();
      ASSERT_TRUE(key.ok()) << key.status().message();
      if (key->empty()) continue;  // FOR leaves it out
      ++expected;
      Result<bool> found = index.Locate(*key, recno);
      ASSERT_TRUE(found.ok()) << found.status().message();
      ASSERT_TRUE(*found) << "record " << recno << " missing";
    }
    Result<uint64_t> entries = index.Count();
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(*entries, expected);
  }
}

}  // namespace plat::table
