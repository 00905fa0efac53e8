#include "platform/os/holder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/os_test_fixture.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

class HolderLockTest : public OsTest {};

TEST_F(HolderLockTest, SecondTakerReadsTheHolderUntilTheLockGoes) {
  OsResult<HolderLockAttempt> first = HolderLock::TryTake(R"(F:\LOCK.LCK)", "Arbeitsplatz A");
  ASSERT_TRUE(first.ok()) << first.status().message();
  ASSERT_TRUE(first->lock.has_value());
  EXPECT_EQ(ReadHostFile(root_ / "F/LOCK.LCK"), "Arbeitsplatz A\n");

  // Another description in the same process conflicts as another program does.
  OsResult<HolderLockAttempt> second = HolderLock::TryTake(R"(F:\LOCK.LCK)", "Arbeitsplatz B");
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->lock.has_value());
  EXPECT_EQ(second->holder, "Arbeitsplatz A");

  first->lock.reset();
  EXPECT_EQ(ReadHostFile(root_ / "F/LOCK.LCK"), "");  // no line of a holder that is gone
  OsResult<HolderLockAttempt> third = HolderLock::TryTake(R"(F:\LOCK.LCK)", "Arbeitsplatz B");
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(third->lock.has_value());
  EXPECT_EQ(ReadHostFile(root_ / "F/LOCK.LCK"), "Arbeitsplatz B\n");
}

TEST_F(HolderLockTest, LockOfAKilledProcessBlocksNobody) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    OsResult<HolderLockAttempt> held = HolderLock::TryTake(R"(F:\LOCK.LCK)", "Kind");
    const char mark = held.ok() && held->lock ? 'y' : 'n';
    (void)!::write(ready[1], &mark, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(mark, 'y');
  OsResult<HolderLockAttempt> busy = HolderLock::TryTake(R"(F:\LOCK.LCK)", "Eltern");
  ASSERT_TRUE(busy.ok());
  EXPECT_FALSE(busy->lock.has_value());
  EXPECT_EQ(busy->holder, "Kind");

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The killed holder's line stays until the next holder replaces it.
  OsResult<HolderLockAttempt> taken = HolderLock::TryTake(R"(F:\LOCK.LCK)", "Eltern");
  ASSERT_TRUE(taken.ok());
  EXPECT_TRUE(taken->lock.has_value());
  EXPECT_EQ(ReadHostFile(root_ / "F/LOCK.LCK"), "Eltern\n");
}

TEST_F(HolderLockTest, LinkAndMissingFolderAreRefused) {
  MakeHostFile("victim.txt", "data\n");
  fs::create_symlink(root_ / "victim.txt", root_ / "F/LINK.LCK");
  OsResult<HolderLockAttempt> linked = HolderLock::TryTake(R"(F:\LINK.LCK)", "X");
  EXPECT_FALSE(linked.ok());
  EXPECT_EQ(ReadHostFile(root_ / "victim.txt"), "data\n");

  fs::create_directories(root_ / "F/DIR.LCK");
  EXPECT_FALSE(HolderLock::TryTake(R"(F:\DIR.LCK)", "X").ok());

  OsResult<HolderLockAttempt> missing = HolderLock::TryTake(R"(F:\FEHLT\LOCK.LCK)", "X");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.code(), kPathNotFound);
}

}  // namespace
}  // namespace plat::os
