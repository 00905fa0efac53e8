#include "framework/util/low_level_file.h"

#include <gtest/gtest.h>

#include "framework/util/file_test_fixture.h"

namespace juv {
namespace {

class LowLevelFileTest : public FileTest {};

TEST_F(LowLevelFileTest, HandlesReadWriteAndSeekAtOnePosition) {
  Put("C/TEMP/A.TXT", "0123456789");
  const int reader = FOpen(R"(c:\temp\a.txt)");
  ASSERT_GT(reader, 0);
  EXPECT_EQ(FRead(reader, 4), "0123");
  EXPECT_EQ(FSeek(reader, -2, kSeekEnd), 8);
  EXPECT_EQ(FRead(reader, 5), "89");
  EXPECT_EQ(FRead(reader, 5), "");
  EXPECT_EQ(FError(), 0);
  EXPECT_TRUE(FClose(reader));

  // Opened for writing, a file starts at 0; appending means seeking first.
  const int writer = FOpen(R"(C:\TEMP\A.TXT)", kOpenWrite);
  ASSERT_GT(writer, 0);
  EXPECT_EQ(FWrite(writer, "ab"), 2u);
  EXPECT_EQ(FSeek(writer, 0, kSeekEnd), 10);
  EXPECT_EQ(FWrite(writer, "\r\n"), 2u);
  EXPECT_TRUE(FClose(writer));
  EXPECT_EQ(Get("C/TEMP/A.TXT"), "ab23456789\r\n");

  const int created = FCreate(R"(C:\TEMP\A.TXT)");
  EXPECT_TRUE(FClose(created));
  EXPECT_EQ(Get("C/TEMP/A.TXT"), "");
}

TEST_F(LowLevelFileTest, FailuresLeaveTheirNumber) {
  struct Case {
    const char* name;
    int (*step)();
    int result;
    int error;
  };
  const Case cases[] = {
      {"missing file", [] { return FOpen(R"(C:\TEMP\NONE.TXT)"); }, -1, 2},
      {"missing folder", [] { return FCreate(R"(C:\NONE\A.TXT)"); }, -1, 3},
      {"closed handle", [] { return FClose(4711) ? 1 : 0; }, 0, 6},
      {"read of a closed handle", [] { return static_cast<int>(FRead(4711, 1).size()); }, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.step(), c.result);
    EXPECT_EQ(FError(), c.error);
  }
}

}  // namespace
}  // namespace juv
