#pragma once
// Checks for a table opened with an order it cannot keep in step: the order
// is named with its file and why, and every writer is refused naming it,
// while the records stay as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/cdx_index.h"
#include "platform/table/cdx_tag.h"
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
  // It holds its place in the order list: found by name, refused by number
  // and name, and no read goes by it once it controls the area.
  int number = 0;
  for (int n = 1; n <= area.order_count(); ++n) {
    const KeptOrder* k = area.KeptOrderAt(n);
    if (k != nullptr && k->file == file && text::EqualIgnoringCase1252(k->name, name)) number = n;
  }
  EXPECT_NE(number, 0) << name << " has no place in the order list";
  if (number != 0) {
    const int before_order = area.order();
    const Status focus = area.SetOrder(number);
    EXPECT_EQ(focus.kind(), Status::Kind::kNotSupported) << focus.ToString();
    EXPECT_NE(focus.message().find(std::string(name)), std::string::npos) << focus.message();
    EXPECT_NE(focus.message().find(why), std::string::npos) << focus.message();
    EXPECT_EQ(area.order(), number);
    EXPECT_EQ(area.GoTop().kind(), Status::Kind::kNotSupported);
    EXPECT_EQ(area.Skip(1).kind(), Status::Kind::kNotSupported);
    EXPECT_EQ(area.Seek(Value("A")).status().kind(), Status::Kind::kNotSupported);
    // Put back as it was, a kept order or not.
    EXPECT_EQ(area.SetOrder(0).kind(), Status::Kind::kOk);
    EXPECT_EQ(area.SetOrder(name).kind(), Status::Kind::kNotSupported);
    (void)area.SetOrder(before_order);
    EXPECT_EQ(area.order(), before_order);
  }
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

// The pages of tag `name` in `cdx`, its header and its tree, each with its
// offset: what a rebuild of the file's other tags must leave as it is.
inline std::string TagPages(const std::filesystem::path& cdx, const std::string& name) {
  Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(cdx, ShareMode::kReadOnly);
  EXPECT_TRUE(file.ok()) << file.status().ToString();
  if (!file.ok()) return "";
  auto* tag = static_cast<CdxTag*>((*file)->Tag(name));
  EXPECT_NE(tag, nullptr) << name;
  if (tag == nullptr) return "";
  std::vector<uint32_t> pages = tag->TreePages();
  EXPECT_FALSE(pages.empty()) << name;
  pages.push_back(tag->header_offset());
  pages.push_back(tag->header_offset() + cdx::kPageSize);
  std::ifstream in(cdx, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::string out;
  for (uint32_t page : pages) {
    out += std::to_string(page) + ":" + bytes.substr(page, cdx::kPageSize);
  }
  return out;
}

}  // namespace plat::table
