#include "platform/os/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/os/os_test_fixture.h"
#include "platform/os/path_map.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

class FileOpsTest : public OsTest {
 protected:
  void TearDown() override {
    FailNthWriteForTest(0);
    OsTest::TearDown();
  }
};

TEST_F(FileOpsTest, FailuresCarryTheCodesCallersBranchOn) {
  using namespace std::string_literals;
  MakeHostFile("F/ALLGEM/DATEN/RBET.DBF", "old");
  MakeHostFile("F/ALLGEM/DATEN/rbetk1.ntx", "index");
  MakeHostFile("F/ALLGEM/VOLL/A.TXT", "x");
  struct Case {
    const char* name;
    std::function<OsStatus()> call;
    int code;
  };
  const Case kCases[] = {
      {"delete a missing file", [] { return FileDelete(R"(F:\ALLGEM\DATEN\fehlt.dbf)"); },
       kFileNotFound},
      {"delete in a missing folder", [] { return FileDelete(R"(F:\FEHLT\a.dbf)"); }, kPathNotFound},
      {"delete a folder", [] { return FileDelete(R"(F:\ALLGEM\DATEN)"); }, kAccessDenied},
      {"rename a missing file",
       [] { return FileRename(R"(F:\ALLGEM\fehlt.txt)", R"(F:\ALLGEM\b.txt)"); }, kFileNotFound},
      {"rename into a missing folder",
       [] { return FileRename(R"(F:\ALLGEM\DATEN\rbet.dbf)", R"(F:\FEHLT\rbet.dbf)"); },
       kPathNotFound},
      {"rename onto a case variant of an existing file",
       [] { return FileRename(R"(F:\ALLGEM\DATEN\rbet.dbf)", R"(F:\ALLGEM\DATEN\RBETK1.NTX)"); },
       kAlreadyExists},
      {"make a folder twice", [] { return MakeDir(R"(F:\allgem\daten)"); }, kAlreadyExists},
      {"make a folder in a missing one", [] { return MakeDir(R"(F:\A\B)"); }, kPathNotFound},
      {"remove a folder that is not empty", [] { return RemoveDir(R"(F:\ALLGEM\VOLL)"); },
       kDirNotEmpty},
      {"copy a missing file",
       [] { return FileCopy(R"(F:\fehlt.txt)", R"(F:\b.txt)", IfExists::kReplace); },
       kFileNotFound},
      {"copy into a missing folder",
       [] { return FileCopy(R"(F:\ALLGEM\VOLL\A.TXT)", R"(F:\FEHLT\A.TXT)", IfExists::kReplace); },
       kPathNotFound},
      {"copy onto an existing file without leave",
       [] {
         return FileCopy(R"(F:\ALLGEM\VOLL\A.TXT)", R"(F:\allgem\daten\RBET.dbf)", IfExists::kFail);
       },
       kAlreadyExists},
      {"size of a missing file", [] { return FileSize(R"(F:\fehlt.txt)").status(); },
       kFileNotFound},
      {"read a missing file", [] { return ReadWholeFile(R"(F:\X\fehlt.txt)").status(); },
       kPathNotFound},
      {"a zero byte in a name",
       [] { return WriteFileAtomic("F:\\ALLGEM\\DATEN\\RBET.DBF\0.bak"s, "x"); }, kInvalidName},
      {"a zero byte in a folder", [] { return MakeDirs("F:\\A\0B"s); }, kInvalidName},
      {"free space of a configured drive that is missing", [] { return FreeSpace("Q").status(); },
       kPathNotFound},
  };
  SetHostEnv("JUV_DRIVE_Q", (root_ / "not-mounted").string());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const OsStatus s = c.call();
    EXPECT_EQ(s.code(), c.code) << s.message();
  }
  // Nothing was overwritten or lost on the way.
  EXPECT_EQ(ReadHostFile(root_ / "F/ALLGEM/DATEN/RBET.DBF"), "old");
  EXPECT_EQ(ReadHostFile(root_ / "F/ALLGEM/DATEN/rbetk1.ntx"), "index");
  EXPECT_FALSE(fs::exists(root_ / "F/FEHLT"));
}

TEST_F(FileOpsTest, AccessDeniedWhereTheUserLacksRights) {
  if (::geteuid() == 0) GTEST_SKIP() << "root passes every permission check";
  MakeHostFile("F/LOCKED/A.TXT", "x");
  fs::permissions(root_ / "F/LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(FileDelete(R"(F:\LOCKED\A.TXT)").code(), kAccessDenied);
  EXPECT_EQ(WriteFileAtomic(R"(F:\LOCKED\A.TXT)", "y").code(), kAccessDenied);
  EXPECT_EQ(ReadHostFile(root_ / "F/LOCKED/A.TXT"), "x");
}

TEST_F(FileOpsTest, RenameAcrossFileSystemsIsAnotherDrive) {
  char tmpl[] = "/dev/shm/plat_os_test_XXXXXX";
  struct stat shm, tmp;
  if (::mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const fs::path other = tmpl;
  if (::stat(other.c_str(), &shm) != 0 || ::stat(root_.c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev) {
    fs::remove_all(other);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  SetHostEnv("JUV_DRIVE_S", other.string());
  MakeHostFile("F/A.TXT", "x");
  EXPECT_EQ(FileRename(R"(F:\A.TXT)", R"(S:\A.TXT)").code(), kNotSameDevice);
  EXPECT_TRUE(fs::exists(root_ / "F/A.TXT"));
  // A copy crosses file systems.
  EXPECT_TRUE(FileCopy(R"(F:\A.TXT)", R"(S:\A.TXT)", IfExists::kFail).ok());
  EXPECT_EQ(ReadHostFile(other / "A.TXT"), "x");
  fs::remove_all(other);
}

TEST_F(FileOpsTest, CopyAsDataDropsExecuteBitsAndNeverReplaces) {
  MakeHostFile("F/IN/run.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((root_ / "F/IN/run.sh").c_str(), 04755), 0);
  ASSERT_TRUE(FileCopyAsData(R"(F:\IN\run.sh)", R"(F:\IN\0000001.sh)").ok());
  struct stat st;
  ASSERT_EQ(::stat((root_ / "F/IN/0000001.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  MakeHostFile("F/IN/0000002.sh", "old");
  EXPECT_EQ(FileCopyAsData(R"(F:\IN\run.sh)", R"(F:\IN\0000002.sh)").code(), kAlreadyExists);
  EXPECT_EQ(ReadHostFile(root_ / "F/IN/0000002.sh"), "old");
}

TEST_F(FileOpsTest, RenameMovesReplacesOnRequestAndChangesCase) {
  MakeHostFile("F/DATEN/rbet.dbf", "table");
  MakeHostFile("F/DATEN/OLD.TXT", "old");
  MakeHostFile("F/DATEN/NEW.TXT", "new");
  ASSERT_TRUE(FileRename(R"(F:\daten\RBET.DBF)", R"(F:\DATEN\RBET.DBF)").ok());
  EXPECT_EQ(HostNames(root_ / "F/DATEN"),
            (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "RBET.DBF"}));

  EXPECT_EQ(FileRename(R"(F:\DATEN\new.txt)", R"(F:\DATEN\old.txt)").code(), kAlreadyExists);
  ASSERT_TRUE(FileRename(R"(F:\DATEN\new.txt)", R"(F:\DATEN\old.txt)", IfExists::kReplace).ok());
  EXPECT_EQ(HostNames(root_ / "F/DATEN"), (std::vector<std::string>{"OLD.TXT", "RBET.DBF"}));
  EXPECT_EQ(ReadHostFile(root_ / "F/DATEN/OLD.TXT"), "new");

  ASSERT_TRUE(MakeDir(R"(F:\Archiv)").ok());
  ASSERT_TRUE(FileRename(R"(F:\DATEN\old.txt)", R"(F:\ARCHIV\Alt.txt)").ok());
  EXPECT_EQ(ReadHostFile(root_ / "F/Archiv/Alt.txt"), "new");
}

TEST_F(FileOpsTest, AtomicWriteReplacesWholeOrKeepsTheOldFile) {
  const fs::path ini = MakeHostFile("C/Tonvera/LOCAX/JUVPARAM.INI", "old content");
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  FailNthWriteForTest(1);
  const OsStatus failed = WriteFileAtomic(R"(C:\Tonvera\LOCAX\juvparam.ini)", "new content");
  EXPECT_EQ(failed.code(), kDiskFull);
  EXPECT_EQ(ReadHostFile(ini), "old content");
  EXPECT_EQ(HostNames(ini.parent_path()),
            std::vector<std::string>{"JUVPARAM.INI"});  // no temp left

  ASSERT_TRUE(WriteFileAtomic(R"(C:\Tonvera\LOCAX\juvparam.ini)", "new content").ok());
  EXPECT_EQ(ReadHostFile(ini), "new content");
  EXPECT_EQ(fs::status(ini).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(HostNames(ini.parent_path()), std::vector<std::string>{"JUVPARAM.INI"});
  EXPECT_EQ(ReadWholeFile(R"(C:\TONVERA\LOCAX\JUVPARAM.INI)").value(), "new content");

  // A new file keeps the case it was given.
  ASSERT_TRUE(WriteFileAtomic(R"(C:\tonvera\locax\Neu.ini)", std::string("a\0b", 3)).ok());
  EXPECT_EQ(ReadHostFile(root_ / "C/Tonvera/LOCAX/Neu.ini"), std::string("a\0b", 3));
  EXPECT_EQ(WriteFileAtomic(R"(C:\Tonvera\FEHLT\x.ini)", "x").code(), kPathNotFound);
}

TEST_F(FileOpsTest, CopyKeepsTimeAndLeavesTheTargetAloneOnFailure) {
  MakeHostFile("F/SRC/RBET.DBF", std::string(200000, 'r'));
  MakeHostFile("C/TEMP/rbet.dbf", "target");
  const LocalTime stamp{plat::Date::FromYmd(2024, 3, 15), 10, 15, 42, 0};
  ASSERT_TRUE(SetFileTime(R"(F:\SRC\RBET.DBF)", stamp).ok());

  FailNthWriteForTest(2);  // the second block of the copy
  EXPECT_EQ(FileCopy(R"(F:\SRC\rbet.dbf)", R"(C:\TEMP\RBET.DBF)", IfExists::kReplace).code(),
            kDiskFull);
  EXPECT_EQ(ReadHostFile(root_ / "C/TEMP/rbet.dbf"), "target");
  EXPECT_EQ(HostNames(root_ / "C/TEMP"), std::vector<std::string>{"rbet.dbf"});

  ASSERT_TRUE(FileCopy(R"(F:\SRC\rbet.dbf)", R"(C:\TEMP\RBET.DBF)", IfExists::kReplace).ok());
  EXPECT_EQ(ReadHostFile(root_ / "C/TEMP/rbet.dbf"), std::string(200000, 'r'));
  const LocalTime copied = FileTime(R"(C:\TEMP\rbet.dbf)").value();
  EXPECT_EQ(copied.date, stamp.date);
  EXPECT_EQ(FormatTime(copied), "10:15:42");
  EXPECT_EQ(FileSize(R"(C:\TEMP\RBET.DBF)").value(), 200000);
  EXPECT_EQ(ReadHostFile(root_ / "F/SRC/RBET.DBF"), std::string(200000, 'r'));
}

TEST_F(FileOpsTest, AppendAddsEachEntryWhole) {
  ASSERT_TRUE(MakeDirs(R"(F:\ALLGEM\PROT\Archiv)").ok());
  ASSERT_TRUE(AppendToFile(R"(F:\allgem\prot\JUV_QPSYSLOG.TXT)", "16.12.2026|a\r\n").ok());
  ASSERT_TRUE(AppendToFile(R"(F:\ALLGEM\PROT\juv_qpsyslog.txt)", "16.12.2026|b\r\n").ok());
  EXPECT_EQ(ReadHostFile(root_ / "F/ALLGEM/PROT/JUV_QPSYSLOG.TXT"),
            "16.12.2026|a\r\n16.12.2026|b\r\n");
  FailNthWriteForTest(1);
  EXPECT_FALSE(AppendToFile(R"(F:\ALLGEM\PROT\JUV_QPSYSLOG.TXT)", "lost\r\n").ok());
  EXPECT_EQ(ReadHostFile(root_ / "F/ALLGEM/PROT/JUV_QPSYSLOG.TXT"),
            "16.12.2026|a\r\n16.12.2026|b\r\n");
}

// What another may have put in a shared folder is read only as a plain
// file of one name and of a bounded size; a link, a second name, a folder
// or a larger file is told apart and never read.
TEST_F(FileOpsTest, APlainFileIsToldFromWhatElseStandsThere) {
  ASSERT_TRUE(MakeDirs(R"(F:\DATEN)").ok());
  const std::filesystem::path folder = root_ / "F" / "DATEN";
  ASSERT_TRUE(WriteFileAtomic(R"(F:\DATEN\plain.txt)", "inhalt").ok());
  std::filesystem::create_symlink(folder / "plain.txt", folder / "link.txt");
  std::filesystem::create_hard_link(folder / "plain.txt", folder / "second.txt");
  ASSERT_TRUE(WriteFileAtomic(R"(F:\DATEN\other.txt)", "x").ok());
  std::filesystem::create_hard_link(folder / "other.txt", folder / "other2.txt");
  std::filesystem::remove(folder / "other2.txt");
  std::filesystem::create_directory(folder / "sub");
  struct Case {
    const char* path;
    EntryKind kind;
    bool reads;
  };
  const Case cases[] = {
      {R"(F:\DATEN\PLAIN.TXT)", EntryKind::kOther, false},  // two names now
      {R"(F:\DATEN\link.txt)", EntryKind::kOther, false},
      {R"(F:\DATEN\sub)", EntryKind::kOther, false},
      {R"(F:\DATEN\missing.txt)", EntryKind::kNone, false},
      {R"(F:\DATEN\other.txt)", EntryKind::kPlainFile, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(EntryAt(c.path), c.kind);
    EXPECT_EQ(ReadPlainFile(c.path, 100).ok(), c.reads);
  }
  std::filesystem::remove(folder / "second.txt");
  EXPECT_EQ(EntryAt(R"(F:\DATEN\plain.txt)"), EntryKind::kPlainFile);
  EXPECT_EQ(*ReadPlainFile(R"(F:\DATEN\plain.txt)", 6), "inhalt");
  // One byte past the bound: refused before a byte is read.
  EXPECT_EQ(ReadPlainFile(R"(F:\DATEN\plain.txt)", 5).code(), kAccessDenied);
}

TEST_F(FileOpsTest, FoldersAndDefaultDrivesAreMadeOnNeed) {
  // D: has no JUV_DRIVE_D: its folder does not exist yet but counts as there.
  EXPECT_TRUE(DirExists("D:"));
  EXPECT_TRUE(DirExists(R"(D:\)"));
  EXPECT_FALSE(DirExists(R"(D:\TEMP)"));
  EXPECT_TRUE(FreeSpace("D").ok());
  ASSERT_TRUE(MakeDir(R"(D:\TEMP)").ok());
  EXPECT_TRUE(fs::is_directory(root_ / "xdg/tonvera/D/TEMP"));
  ASSERT_TRUE(WriteFileAtomic(R"(E:\a.txt)", "x").ok());
  EXPECT_TRUE(FileExists(R"(e:\A.TXT)"));

  // A configured drive that is missing stays missing.
  SetHostEnv("JUV_DRIVE_Q", (root_ / "not-mounted").string());
  EXPECT_FALSE(DirExists("Q:"));
  EXPECT_EQ(MakeDir(R"(Q:\TEMP)").code(), kPathNotFound);
  EXPECT_FALSE(fs::exists(root_ / "not-mounted"));

  ASSERT_TRUE(MakeDirs(R"(F:\A\b\C\)").ok());
  ASSERT_TRUE(MakeDirs(R"(F:\a\B\c\d)").ok());  // existing levels are found regardless of case
  EXPECT_TRUE(fs::is_directory(root_ / "F/A/b/C/d"));
  EXPECT_TRUE(DirExists(R"(F:\a\b\c\D)"));
  EXPECT_FALSE(FileExists(R"(F:\a\b\c\D)"));
  MakeHostFile("F/A/FILE", "x");
  EXPECT_EQ(MakeDirs(R"(F:\A\FILE\X)").code(), kPathNotFound);
  ASSERT_TRUE(RemoveDir(R"(F:\a\b\c\d)").ok());
  EXPECT_FALSE(fs::exists(root_ / "F/A/b/C/d"));
  EXPECT_GT(FreeSpace(R"(F:\A)").value(), 0u);
}

TEST_F(FileOpsTest, FileTimeRoundTripsThroughLocalTime) {
  MakeHostFile("F/A.TXT", "x");
  const LocalTime kTimes[] = {
      {plat::Date::FromYmd(2026, 12, 16), 4, 30, 12, 0},
      {plat::Date::FromYmd(2024, 2, 29), 23, 59, 59, 50},
      {plat::Date::FromYmd(1999, 7, 1), 0, 0, 0, 0},
  };
  for (const LocalTime& t : kTimes) {
    SCOPED_TRACE(t.date.Dtos() + " " + FormatTime(t));
    ASSERT_TRUE(SetFileTime(R"(F:\a.txt)", t).ok());
    const LocalTime read = FileTime(R"(F:\A.txt)").value();
    EXPECT_EQ(read.date, t.date);
    EXPECT_EQ(FormatTime(read), FormatTime(t));
    EXPECT_EQ(read.hundredth, t.hundredth);
  }
  EXPECT_EQ(SetFileTime(R"(F:\a.txt)", LocalTime{}).code(), kInvalidParameter);
}

}  // namespace
}  // namespace plat::os
