#include "platform/os/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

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

// Whoever may write a shared folder can plant something at the name of a
// file the program is about to make: a link to a file of the user running
// it, a link to a name that does not exist yet, a second name of such a
// file, a FIFO. The making and the appending both refuse it, and the
// planted thing and its target stay as they were.
TEST_F(FileTest, NothingPlantedAtTheNameIsWrittenThrough) {
  namespace fs = std::filesystem;
  enum class Planted { kLinkToFile, kDanglingLink, kSecondName, kFifo };
  const struct {
    const char* what;
    Planted planted;
  } kPlanted[] = {{"link to a file", Planted::kLinkToFile},
                  {"dangling link", Planted::kDanglingLink},
                  {"second name of a file", Planted::kSecondName},
                  {"FIFO", Planted::kFifo}};
  const struct {
    const char* what;
    std::function<int(const std::string&)> write;  // the code of the outcome
  } kWriters[] = {
      {"File::Create",
       [](const std::string& path) {
         OsResult<File> file = File::Create(path);
         if (file.ok()) (void)file->Write("overwritten");
         return file.ok() ? kOk : file.code();
       }},
      {"AppendToFile",
       [](const std::string& path) { return AppendToFile(path, "appended").code(); }},
  };
  const std::string precious = "years of business data\n";
  for (const auto& writer : kWriters) {
    for (const auto& planted : kPlanted) {
      SCOPED_TRACE(std::string(writer.what) + ", " + planted.what);
      fs::remove_all(root_ / "F/PROT");
      fs::create_directories(root_ / "F/PROT");
      const fs::path victim = root_ / "F/victim.txt";
      fs::remove(victim);
      const fs::path name = root_ / "F/PROT/liste.txt";
      switch (planted.planted) {
        case Planted::kLinkToFile:
          MakeHostFile("F/victim.txt", precious);
          fs::create_symlink(victim, name);
          break;
        case Planted::kDanglingLink:
          fs::create_symlink(victim, name);
          break;
        case Planted::kSecondName:
          MakeHostFile("F/victim.txt", precious);
          fs::create_hard_link(victim, name);
          break;
        case Planted::kFifo:
          ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
          break;
      }
      const fs::file_type before = fs::symlink_status(name).type();
      EXPECT_EQ(writer.write(R"(F:\PROT\liste.txt)"), kAccessDenied);
      EXPECT_EQ(fs::symlink_status(name).type(), before);
      if (planted.planted == Planted::kDanglingLink || planted.planted == Planted::kFifo) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
      } else {
        EXPECT_EQ(ReadHostFile(victim), precious);
      }
    }
  }
  // A plain file of one name is still emptied or appended to.
  MakeHostFile("F/PROT/plain.txt", "old");
  ASSERT_TRUE(AppendToFile(R"(F:\PROT\plain.txt)", "+").ok());
  EXPECT_EQ(ReadHostFile(root_ / "F/PROT/plain.txt"), "old+");
  OsResult<File> plain = File::Create(R"(F:\PROT\plain.txt)");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->Size().value(), 0);
}

// A plain file another user left at the name is replaced by one of ours,
// never written into: its owner would keep reading and changing it.
TEST_F(FileTest, CreateReplacesAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
  const std::filesystem::path planted = MakeHostFile("F/PROT/liste.txt", "planted");
  std::filesystem::permissions(planted, std::filesystem::perms(0666));
  ASSERT_EQ(::chown(planted.c_str(), 4343, 4343), 0);
  OsResult<File> file = File::Create(R"(F:\PROT\liste.txt)");
  ASSERT_TRUE(file.ok()) << file.status().message();
  ASSERT_TRUE(file->Write("ours").ok());
  struct stat st {};
  ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(ReadHostFile(planted), "ours");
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
