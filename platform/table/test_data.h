#pragma once
// The reference tables under testdata/ beside this file, written by another
// xBase program. A test that needs one asks for it through RequireTestData,
// so a missing file fails that test with its name instead of crashing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace plat::table {

inline const std::filesystem::path kTestData =
    std::filesystem::path(JUV_SOURCE_DIR) / "platform" / "table" / "testdata";

// Passes when every named file is in testdata/; use as
// ASSERT_TRUE(RequireTestData({"WERKE.cdx"})).
inline ::testing::AssertionResult RequireTestData(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!std::filesystem::is_regular_file(kTestData / name)) {
      return ::testing::AssertionFailure()
             << "reference file missing: " << (kTestData / name).string()
             << " (see platform/table/testdata/README.md)";
    }
  }
  return ::testing::AssertionSuccess();
}

// The whole of testdata/`name`; empty when it cannot be read.
inline std::string ReadTestData(const char* name) {
  std::ifstream in(kTestData / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace plat::table
