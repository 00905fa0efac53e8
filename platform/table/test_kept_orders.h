#pragma once
// Checks for a table opened with an order it cannot keep in step: the order
// is named with its file and why, and every writer is refused naming it,
// while the records stay as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"

namespace plat::table {

inline void ExpectHeldReadOnly(WorkArea& area, const std::filesystem::path& file,
                               std::string_view name, std::string_view why) {
  bool named = false;
  for (const KeptOrder& k : area.KeptOrders()) {
    if (k.file != file || !text::EqualIgnoringCase1252(k.name, name)) continue;
    named = true;
    EXPECT_NE(k.why.find(why), std::string::npos) << k.why;
  }
  EXPECT_TRUE(named) << file.string() << " (" << name << ") not among the kept orders";
  const Status refused = area.WriteRefusal();
  EXPECT_EQ(refused.kind(), Status::Kind::kAccessDenied) << refused.ToString();
  EXPECT_NE(refused.message().find(file.string()), std::string::npos) << refused.message();
  Result<uint32_t> before = area.RecordCount();
  ASSERT_TRUE(before.ok());
  const Status appended = area.AppendBlank();
  EXPECT_EQ(appended.kind(), Status::Kind::kAccessDenied) << appended.ToString();
  EXPECT_NE(appended.message().find(file.string()), std::string::npos) << appended.message();
  Result<uint32_t> after = area.RecordCount();
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(*after, *before);
}

}  // namespace plat::table
