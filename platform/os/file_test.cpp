#include "platform/os/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/file_ops.h"
#include "platform/os/os_test_fixture.h"

namespace plat::os {
namespace {

class FileTest : public OsTest {
 protected:
  void TearDown() override {
    FailNthWriteForTest(0);
    OsTest::TearDown();
  }
};

TEST_F(FileTest, ReadsInChunksAndSeeksBack) {
  MakeHostFile("F/IMPORT/BLZ.TXT", "a;b\r\nc\r\nlast");
  OsResult<File> file = File::Open(R"(F:\import\blz.txt)", File::Access::kRead);
  ASSERT_TRUE(file.ok()) << file.status().message();
  EXPECT_EQ(file->Size().value(), 12);
  EXPECT_EQ(file->Read(5).value(), "a;b\r\n");
  EXPECT_EQ(file->Read(100).value(), "c\r\nlast");
  EXPECT_EQ(file->Read(100).value(), "");
  EXPECT_EQ(file->Seek(-4, File::From::kCurrent).value(), 8);
  EXPECT_EQ(file->Read(2).value(), "la");
  EXPECT_EQ(file->Seek(0, File::From::kStart).value(), 0);
  EXPECT_EQ(file->Read(3).value(), "a;b");
  EXPECT_EQ(file->Write("x").code(), -(kUnnamedBase + EBADF));  // opened for reading
  EXPECT_TRUE(file->Close().ok());
  EXPECT_FALSE(file->is_open());
}

TEST_F(FileTest, CreateWritesAndReportsFailures) {
  MakeHostFile("F/PROT/old.txt", "old");
  {
    OsResult<File> file = File::Create(R"(F:\prot\Turnier.TXT)");
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->Write("JUV_UTIL Protokoll\r\n").ok());
    ASSERT_TRUE(file->Write("Zeile\r\n").ok());
    FailNthWriteForTest(1);
    EXPECT_EQ(file->Write("lost").code(), kDiskFull);
  }  // closed by the destructor
  EXPECT_EQ(ReadHostFile(root_ / "F/PROT/Turnier.TXT"), "JUV_UTIL Protokoll\r\nZeile\r\n");

  OsResult<File> again = File::Create(R"(F:\PROT\OLD.TXT)");  // empties the existing file
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->Size().value(), 0);
  EXPECT_EQ(HostNames(root_ / "F/PROT"), (std::vector<std::string>{"Turnier.TXT", "old.txt"}));

  EXPECT_EQ(File::Open(R"(F:\PROT\fehlt.txt)", File::Access::kRead).code(), kFileNotFound);
  EXPECT_EQ(File::Open(R"(F:\FEHLT\a.txt)", File::Access::kRead).code(), kPathNotFound);
  EXPECT_EQ(File::Open(R"(F:\PROT)", File::Access::kRead).code(), kAccessDenied);
  EXPECT_EQ(File::Create(R"(F:\FEHLT\a.txt)").code(), kPathNotFound);
}

TEST_F(FileTest, CreateOwnerOnlyMakesANewFileOrNone) {
  MakeHostFile("F/PROT/da.txt", "da");
  std::filesystem::create_symlink(root_ / "F/PROT/da.txt", root_ / "F/PROT/link.txt");
  {
    OsResult<File> file = File::CreateOwnerOnly(R"(F:\PROT\neu.txt)");
    ASSERT_TRUE(file.ok()) << file.status().message();
    ASSERT_TRUE(file->Write("neu").ok());
  }
  EXPECT_EQ(ReadHostFile(root_ / "F/PROT/neu.txt"), "neu");
  EXPECT_EQ(
      std::filesystem::status(root_ / "F/PROT/neu.txt").permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A name that is there, a link included, is refused and left as it was.
  for (const char* name : {R"(F:\PROT\da.txt)", R"(F:\PROT\link.txt)", R"(F:\PROT\NEU.TXT)"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(File::CreateOwnerOnly(name).code(), kAlreadyExists);
  }
  EXPECT_EQ(ReadHostFile(root_ / "F/PROT/da.txt"), "da");
  EXPECT_EQ(ReadHostFile(root_ / "F/PROT/neu.txt"), "neu");
}

}  // namespace
}  // namespace plat::os
