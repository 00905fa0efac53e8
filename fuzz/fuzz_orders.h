#pragma once
// Shared by the index fuzz targets: one order from hostile bytes walked both
// ways, sought, counted, and changed by inserts and removes of one key.

#include <string>

#include "platform/table/index_order.h"

namespace plat::fuzz {

// Bounds each walk: a damaged order may not end by itself.
inline constexpr int kMaxSteps = 5000;

inline void Walk(table::IndexOrder& order) {
  Result<table::RecNo> r = order.First();
  for (int steps = 0; steps < kMaxSteps && r.ok() && *r != 0; ++steps) r = order.Next();
  r = order.Last();
  for (int steps = 0; steps < kMaxSteps && r.ok() && *r != 0; ++steps) r = order.Prev();
}

inline void ExerciseOrder(table::IndexOrder& order) {
  Walk(order);
  (void)order.Seek("1", false);
  (void)order.Seek("1", true);
  (void)order.Count();
  const std::string key(static_cast<size_t>(order.key_length()), 'M');
  for (table::RecNo recno = 1; recno <= 40; ++recno) (void)order.Insert(key, recno);
  (void)order.Locate(key, 3);
  (void)order.Next();
  for (table::RecNo recno = 1; recno <= 40; recno += 2) (void)order.Remove(key, recno);
  Walk(order);
}

}  // namespace plat::fuzz
