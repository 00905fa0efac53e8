#pragma once
// Test check: every record sits in every order of `a` under its key, once,
// and nothing else does (CheckOrdersWhole, every order followed).
// `orders` > 0 also checks how many orders are open.

#include <gtest/gtest.h>

#include "platform/table/test_orders_check.h"
#include "platform/table/work_area.h"

namespace plat::table {

inline void ExpectOrdersWhole(WorkArea& a, int orders = 0) {
  if (orders > 0) {
    ASSERT_EQ(a.order_count(), orders);
  }
  const Status s = CheckOrdersWhole(a);
  EXPECT_TRUE(s.ok()) << s.ToString();
}

}  // namespace plat::table
