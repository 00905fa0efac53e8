#include "platform/os/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/os_test_fixture.h"
#include "platform/os/testing/file_size_limit.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public OsTest {
 protected:
  void TearDown() override {
    FailNthWriteForTest(0);
    OsTest::TearDown();
  }
};

// Links planted under every name a temporary file beside `target` used to get
// (".<name>.<pid>.tmp" and ".<name>.<pid>.<n>.tmp"), all pointing at `victim`.
void PlantLinks(const fs::path& target, const fs::path& victim) {
  const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid());
  fs::create_symlink(victim, target.parent_path() / (stem + ".tmp"));
  for (int n = 0; n < 8; ++n) {
    fs::create_symlink(victim, target.parent_path() / (stem + "." + std::to_string(n) + ".tmp"));
  }
}

TEST_F(AtomicFileTest, PlantedLinksAreNotWrittenThrough) {
  const fs::path victim = MakeHostFile("home/secret.txt", "untouched");
  const fs::path target = MakeHostFile("F/FORMS/RECHNUNG.LST", "old form");
  PlantLinks(target, victim);

  ASSERT_TRUE(WriteHostFileAtomic(target, "new form").ok());
  ASSERT_TRUE(WriteFileAtomic(R"(F:\FORMS\RECHNUNG.LST)", "newer form").ok());
  ASSERT_TRUE(FileCopy(R"(F:\FORMS\RECHNUNG.LST)", R"(F:\FORMS\KOPIE.LST)", IfExists::kFail).ok());

  EXPECT_EQ(ReadHostFile(victim), "untouched");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadHostFile(target), "newer form");
  EXPECT_EQ(ReadHostFile(target.parent_path() / "KOPIE.LST"), "newer form");
  EXPECT_EQ(HostNames(target.parent_path()).size(), 2u + 9u);  // the links, no temporary file
}

// A mask is no name: every way a file comes into being refuses one that
// holds "*", and leaves nothing behind, not even a temporary file.
TEST_F(AtomicFileTest, NameHoldingAStarIsRefused) {
  const fs::path folder = MakeHostFile("F/FORMS/Plan_Std.lst", "form").parent_path();
  for (const char* name : {"Plan_*.lst", "*", "*.lst", "Plan*"}) {
    SCOPED_TRACE(name);
    const OsStatus written = WriteHostFileAtomic(folder / name, "x");
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.code(), kInvalidName);
    EXPECT_FALSE(WriteFileAtomic(std::string(R"(F:\FORMS\)") + name, "x").ok());
    EXPECT_FALSE(
        FileCopy(R"(F:\FORMS\Plan_Std.lst)", std::string(R"(F:\FORMS\)") + name, IfExists::kReplace)
            .ok());
    errno = 0;
    EXPECT_EQ(CreateNewHostFile(folder / name, 0644), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(HostNames(folder), std::vector<std::string>{"Plan_Std.lst"});
}

TEST_F(AtomicFileTest, TemporaryNamesAreUnpredictable) {
  const fs::path target = root_ / "F/a.txt";
  OsResult<AtomicFile> one = AtomicFile::Create(target);
  OsResult<AtomicFile> two = AtomicFile::Create(target);
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_NE(one->temp_path(), two->temp_path());
  EXPECT_EQ(one->temp_path().parent_path(), target.parent_path());
  const std::string name = one->temp_path().filename().string();
  EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
  EXPECT_TRUE(name.starts_with(".a.txt.") && name.ends_with(".tmp")) << name;
}

struct FailureCase {
  const char* name;
  int fail_write;     // FailNthWriteForTest, 0: none
  bool caller_fails;  // the caller reports its own writer's failure
};

TEST_F(AtomicFileTest, FailureKeepsTheOriginalAndRemovesTheTemporaryFile) {
  constexpr FailureCase kCases[] = {
      {"write fails", 2, false},
      {"caller's writer fails", 0, true},
  };
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path target = MakeHostFile("F/EXPORT/liste.pdf", "original");
    {
      OsResult<AtomicFile> out = AtomicFile::Create(target);
      ASSERT_TRUE(out.ok());
      FailNthWriteForTest(c.fail_write);
      (void)out->Append("first");
      (void)out->Append("second");
      if (c.caller_fails) out->Fail("QPainter::end");
      const OsStatus committed = out->Commit();
      EXPECT_FALSE(committed.ok());
      EXPECT_NE(committed.message().find(target.string()), std::string::npos)
          << committed.message();
      FailNthWriteForTest(0);
    }
    EXPECT_EQ(ReadHostFile(target), "original");
    EXPECT_EQ(HostNames(target.parent_path()), std::vector<std::string>{"liste.pdf"});
  }
}

// A program ended by std::_Exit (the job driver's watchdog) removes the
// temporary files of its unfinished writes first; finished ones and the
// targets stay.
TEST_F(AtomicFileTest, EndWithoutDestructorsLeavesNoTemporaryFile) {
  const fs::path target = MakeHostFile("F/TEMP/qw_bestand_an_qs.txt", "original");
  const fs::path done = root_ / "F/TEMP/fertig.txt";
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's folder
  EXPECT_EXIT(
      {
        OsResult<AtomicFile> finished = AtomicFile::Create(done);
        (void)finished->Append("fertig");
        (void)finished->Commit();
        OsResult<AtomicFile> moved = AtomicFile::Create(target);
        (void)moved->Append("halb");
        AtomicFile unfinished = std::move(moved).value();
        OsResult<AtomicFile> second = AtomicFile::Create(target);
        RemoveUncommittedTempFiles();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadHostFile(target), "original");
  EXPECT_EQ(ReadHostFile(done), "fertig");
  EXPECT_EQ(HostNames(target.parent_path()),
            (std::vector<std::string>{"fertig.txt", "qw_bestand_an_qs.txt"}));
}

TEST_F(AtomicFileTest, FileSizeLimitIsReportedWithTheFileName) {
  const fs::path target = MakeHostFile("F/EXPORT/gross.txt", "original");
  const int result = testing::InChildWithFileSizeLimit(1000, [&] {
    const OsStatus s = WriteHostFileAtomic(target, std::string(1954, 'x'));
    if (s.ok()) return 1;
    return s.message().find("gross.txt") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadHostFile(target), "original");
  EXPECT_EQ(HostNames(target.parent_path()), std::vector<std::string>{"gross.txt"});
}

TEST_F(AtomicFileTest, KeepsTheModeAndRefusesAnExistingTargetWhenAsked) {
  const fs::path target = MakeHostFile("F/a.ini", "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteHostFileAtomic(target, "new").ok());
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  OsResult<AtomicFile> out = AtomicFile::Create(target);
  ASSERT_TRUE(out.ok());
  ASSERT_TRUE(out->Append("other").ok());
  EXPECT_EQ(out->Commit(IfExists::kFail).code(), kAlreadyExists);
  EXPECT_EQ(ReadHostFile(target), "new");
  EXPECT_EQ(HostNames(target.parent_path()), std::vector<std::string>{"a.ini"});

  EXPECT_EQ(WriteHostFileAtomic(root_ / "F/FEHLT/x.ini", "x").code(), kPathNotFound);
}

// A group other than the one new files get, that this user may give a file;
// nullopt when there is none.
std::optional<gid_t> AnotherGroup() {
  if (::geteuid() == 0) return static_cast<gid_t>(4242);
  gid_t groups[256];
  const int n = ::getgroups(256, groups);
  for (int i = 0; i < n; ++i) {
    if (groups[i] != ::getegid()) return groups[i];
  }
  return std::nullopt;
}

// Users of other workstations reach a shared file through its group: it
// stays, whichever way the file is replaced, and so does a mode that keeps
// others out.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsGroup) {
  const std::optional<gid_t> group = AnotherGroup();
  if (!group) GTEST_SKIP() << "no second group";
  const fs::path source = MakeHostFile("F/neu.ini", "copied");
  fs::permissions(source, fs::perms(0660));
  ASSERT_EQ(::chown(source.c_str(), static_cast<uid_t>(-1), *group), 0);
  struct Case {
    const char* what;
    std::function<OsStatus()> replace;
  };
  const Case cases[] = {
      {"host path", [&] { return WriteHostFileAtomic(root_ / "F/a.ini", "new"); }},
      {"system path", [] { return WriteFileAtomic(R"(F:\a.ini)", "new"); }},
      {"copy over it", [] { return FileCopy(R"(F:\neu.ini)", R"(F:\a.ini)", IfExists::kReplace); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = MakeHostFile("F/a.ini", "old");
    fs::permissions(target, fs::perms(0660));
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), *group), 0);

    ASSERT_TRUE(c.replace().ok());

    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, *group);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_NE(ReadHostFile(target), "old");
  }
}

// What stands at the name may be another user's, or a link to a file with
// wide permissions: the new file takes neither its mode nor its group, and
// gets what a new file gets. Without root there is no other user's file to
// plant, and only the link case runs.
TEST_F(AtomicFileTest, PlantedFilesLendNeitherModeNorGroup) {
  const fs::path wide = MakeHostFile("elsewhere/wide.ini", "wide");
  fs::permissions(wide, fs::perms(0777));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(wide.c_str(), 4343, 4343), 0);
  }
  const mode_t umask_now = ::umask(022);
  ::umask(umask_now);
  const mode_t fresh = 0666 & ~umask_now;
  struct Case {
    const char* what;
    bool needs_root;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"link to a wide file", false, [&](const fs::path& at) { fs::create_symlink(wide, at); }},
      {"another user's wide file", true,
       [&](const fs::path& at) {
         fs::copy_file(wide, at);
         fs::permissions(at, fs::perms(0777));
         ASSERT_EQ(::chown(at.c_str(), 4343, 4343), 0);
       }},
  };
  for (const Case& c : cases) {
    if (c.needs_root && !root) continue;
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "F/PROT");
    fs::create_directories(root_ / "F/PROT");
    const fs::path target = root_ / "F/PROT/liste.txt";
    c.plant(target);
    ASSERT_TRUE(WriteHostFileAtomic(target, "ours").ok());
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, fresh);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(ReadHostFile(target), "ours");
  }
  EXPECT_EQ(ReadHostFile(wide), "wide");
  EXPECT_EQ(fs::status(wide).permissions(), fs::perms(0777));
  // Our own file hands on its read and write bits, never an execute bit.
  const fs::path own = MakeHostFile("F/own.sh", "old");
  fs::permissions(own, fs::perms(0750));
  ASSERT_TRUE(WriteHostFileAtomic(own, "new").ok());
  EXPECT_EQ(fs::status(own).permissions(), fs::perms(0640));
}

// Only what a killed writer of this user left goes: a temporary file that is
// old enough and unlocked. A locked one (a live writer), a fresh one (between
// its close and its rename), other names and links stay.
TEST_F(AtomicFileTest, StaleTemporaryFilesOfAKilledWriterAreRemoved) {
  const fs::path target = MakeHostFile("C/TEMP/bestand.txt", "old");
  const fs::path folder = target.parent_path();
  const auto plant = [&](const std::string& name, int age_seconds) {
    const fs::path path = folder / name;
    {
      std::ofstream out(path);
      out << "half";
    }
    const timespec times[2] = {{::time(nullptr) - age_seconds, 0},
                               {::time(nullptr) - age_seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  };
  const fs::path stale = plant(".bestand.txt.0123456789abcdef.tmp", 60);
  const fs::path locked = plant(".bestand.txt.fedcba9876543210.tmp", 60);
  const fs::path fresh = plant(".bestand.txt.00000000000000ff.tmp", 0);
  const fs::path other_target = plant(".anderes.txt.0123456789abcdef.tmp", 60);
  const fs::path not_ours = plant(".bestand.txt.0123.tmp", 60);
  const fs::path victim = plant("victim.txt", 60);
  fs::create_symlink(victim, folder / ".bestand.txt.1111111111111111.tmp");
  const int holder = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

  EXPECT_EQ(RemoveStaleTempFiles(target, std::chrono::seconds(5)), 1);
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& kept : {locked, fresh, other_target, not_ours, victim, target}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  EXPECT_TRUE(fs::is_symlink(folder / ".bestand.txt.1111111111111111.tmp"));
  ::close(holder);
  // Its writer gone, the locked one goes too.
  EXPECT_EQ(RemoveStaleTempFiles(target, std::chrono::seconds(5)), 1);
  EXPECT_FALSE(fs::exists(locked));
}

// A held temporary file is locked from before its name can be seen until it
// is renamed or removed: a remover that takes no age into account never
// takes a live writer's file, at any step, and takes what one left unlocked.
TEST_F(AtomicFileTest, HeldTemporaryFileIsNeverTakenForALeftover) {
  const fs::path target = MakeHostFile("C/TEMP/bestand.txt", "old");
  const fs::path folder = target.parent_path();
  const auto temps = [&] {
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      n += e.path().filename().string().rfind(".bestand.txt.", 0) == 0;
    }
    return n;
  };
  {
    OsResult<AtomicFile> file = AtomicFile::Create(target, {}, TempLock::kHeld);
    ASSERT_TRUE(file.ok()) << file.status().message();
    EXPECT_EQ(RemoveStaleTempFiles(target, std::chrono::seconds(0)), 0);
    ASSERT_TRUE(file->Append("new").ok());
    EXPECT_EQ(RemoveStaleTempFiles(target, std::chrono::seconds(0)), 0);
    EXPECT_EQ(temps(), 1);
    ASSERT_TRUE(file->Commit().ok());
  }
  EXPECT_EQ(ReadHostFile(target), "new");
  EXPECT_EQ(temps(), 0);
  // Held by a process that is then killed: the next remover takes it at once.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OsResult<AtomicFile> file = AtomicFile::Create(target, {}, TempLock::kHeld);
    if (file.ok()) (void)file->Append("half");
    ::pause();
    ::_exit(0);
  }
  for (int i = 0; i < 200 && temps() == 0; ++i) ::usleep(10'000);
  ASSERT_EQ(temps(), 1);
  EXPECT_EQ(RemoveStaleTempFiles(target, std::chrono::seconds(0)), 0);  // still alive
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(RemoveStaleTempFiles(target, std::chrono::seconds(0)), 1);
  EXPECT_EQ(temps(), 0);
  EXPECT_EQ(ReadHostFile(target), "new");
}

}  // namespace
}  // namespace plat::os
