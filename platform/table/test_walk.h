#pragma once
// Test helper: the record numbers of a work area's order, walked from the
// top, each step expected to succeed.

#include <gtest/gtest.h>

#include <vector>

#include "platform/table/work_area.h"

namespace plat::table {

inline std::vector<RecNo> WalkedFromTop(WorkArea& a) {
  std::vector<RecNo> seq;
  EXPECT_TRUE(a.GoTop().ok());
  while (!a.eof()) {
    seq.push_back(a.recno());
    EXPECT_TRUE(a.Skip(1).ok());
  }
  return seq;
}

}  // namespace plat::table
