#include "platform/table/table_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

// `mapped` reads and writes through its shared map; `other` stands for
// another program, with plain pread and pwrite.
struct Pair {
  TableFile mapped, other;
};

Pair OpenPair(const std::filesystem::path& path, size_t size) {
  {
    Result<TableFile> created = TableFile::Create(path);
    EXPECT_TRUE(created.ok());
    EXPECT_TRUE(created->WriteAt(0, std::string(size, 'a')).ok());
  }
  Result<TableFile> mapped = TableFile::Open(path, ShareMode::kShared);
  Result<TableFile> other = TableFile::Open(path, ShareMode::kShared);
  EXPECT_TRUE(mapped.ok() && other.ok());
  mapped->ShareMap();
  return {std::move(*mapped), std::move(*other)};
}

// Reads often enough that the bytes come from the map, not the file.
std::string Read(const TableFile& file, uint64_t offset, size_t size) {
  std::string out(size, '\0');
  Status s;
  for (int i = 0; i < 10 && s.ok(); ++i) s = file.ReadAt(offset, out.data(), size);
  return s.ok() ? out : "<" + s.message() + ">";
}

// A waiting lock waits while the other holder works and lets go, and gives
// up at its bound when the holder never does: read and write locks alike.
TEST(TableFileLockTest, WaitingLockEndsWhenTheHolderLetsGoOrAtTheBound) {
  TestTempDir dir;
  const std::filesystem::path path = dir.path() / "t.dbf";
  Pair files = OpenPair(path, 64);
  constexpr uint64_t kByte = 1000000000;
  struct Case {
    const char* name;
    bool write;
  };
  for (const Case c : {Case{"write", true}, Case{"read", false}}) {
    SCOPED_TRACE(c.name);
    const auto wait = [&] { return c.write ? files.mapped.LockWrite(kByte, 1)
                                           : files.mapped.LockRead(kByte, 1); };
    ASSERT_TRUE(*files.other.TryLockWrite(kByte, 1));
    TableFile::SetLockWaitBound(std::chrono::milliseconds(150));
    const Status refused = wait();
    EXPECT_EQ(refused.kind(), Status::Kind::kLocked) << refused.message();
    EXPECT_NE(refused.message().find("t.dbf"), std::string::npos) << refused.message();
    // Let go while the other waits: it gets the byte.
    TableFile::SetLockWaitBound(std::chrono::milliseconds(20000));
    std::thread holder([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_TRUE(files.other.Unlock(kByte, 1).ok());
    });
    const Status got = wait();
    holder.join();
    EXPECT_TRUE(got.ok()) << got.message();
    EXPECT_FALSE(*files.other.TryLockWrite(kByte, 1));
    ASSERT_TRUE(files.mapped.Unlock(kByte, 1).ok());
  }
  TableFile::SetLockWaitBound(std::chrono::milliseconds(kDefaultLockWaitMs));
}

TEST(TableFileMapTest, SeesWhatAnotherWriterChangesAndAppends) {
  TestTempDir dir;
  Pair p = OpenPair(dir / "t.dbf", 4096);
  EXPECT_EQ(Read(p.mapped, 100, 3), "aaa");
  // A change within the mapped bytes shows at once.
  ASSERT_TRUE(p.other.WriteAt(100, "bcd").ok());
  EXPECT_EQ(Read(p.mapped, 100, 3), "bcd");
  // Growth just past the end, and far beyond the map's slack.
  ASSERT_TRUE(p.other.WriteAt(4096, "efg").ok());
  EXPECT_EQ(Read(p.mapped, 4096, 3), "efg");
  const uint64_t far = uint64_t{200} << 20;
  ASSERT_TRUE(p.other.WriteAt(far, "hij").ok());
  EXPECT_EQ(Read(p.mapped, far, 3), "hij");
  EXPECT_EQ(Read(p.mapped, 100, 3), "bcd");
  // Reads past the end stay short, as pread's are.
  char buffer[8];
  Result<size_t> some = p.mapped.ReadSomeAt(far + 1, buffer, sizeof buffer);
  ASSERT_TRUE(some.ok());
  EXPECT_EQ(*some, 2u);
  EXPECT_FALSE(p.mapped.ReadAt(far + 1, buffer, sizeof buffer).ok());
  // Our writes, within the file and past its end, reach the other.
  ASSERT_TRUE(p.mapped.WriteAt(200, "klm").ok());
  ASSERT_TRUE(p.mapped.WriteAt(far + 3, "nop").ok());
  EXPECT_EQ(Read(p.other, 200, 3), "klm");
  EXPECT_EQ(Read(p.other, far + 3, 3), "nop");
  EXPECT_EQ(Read(p.mapped, far + 3, 3), "nop");
}

// A gathered write puts its parts one after another, through the map and
// through the file, within the file and past its end, more parts than one
// system call takes; a write the test fails changes nothing.
TEST(TableFileMapTest, GatheredWriteLandsItsPartsInOrder) {
  TestTempDir dir;
  Pair p = OpenPair(dir / "t.dbf", 1 << 20);
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int round = 0; round < 12; ++round) {
    TableFile& writer = round % 2 == 0 ? p.mapped : p.other;
    const TableFile& reader = round % 2 == 0 ? p.other : p.mapped;
    const size_t count = round < 4 ? 1 + rng() % 8 : 1 + rng() % 2500;
    std::vector<std::string> bytes(count);
    std::vector<iovec> parts;
    std::string whole;
    for (std::string& b : bytes) {
      b.resize(rng() % 4 == 0 ? 0 : rng() % 700);
      for (char& c : b) c = static_cast<char>(rng());
      parts.push_back({b.data(), b.size()});
      whole += b;
    }
    // Inside the file, or reaching past its end.
    const uint64_t offset = round % 3 == 2 ? (1 << 20) - 100 + rng() % 100 : rng() % 100000;
    ASSERT_TRUE(writer.WriteGathered(offset, parts).ok());
    EXPECT_EQ(Read(reader, offset, whole.size()), whole) << "round " << round;
    EXPECT_EQ(Read(writer, offset, whole.size()), whole) << "round " << round;
  }
  std::vector<iovec> refused{{const_cast<char*>("zzz"), 3}};
  const std::string before = Read(p.other, 10, 3);
  TableFile::FailNthWriteOnce(1);
  EXPECT_FALSE(p.mapped.WriteGathered(10, refused).ok());
  EXPECT_EQ(Read(p.other, 10, 3), before);
}

// A program that ignores the share locks cuts the file under our map: the
// access that would fault reads and writes through the file instead.
TEST(TableFileMapTest, FileShrunkUnderTheMapNeverFaults) {
  TestTempDir dir;
  Pair p = OpenPair(dir / "t.ntx", 1 << 20);
  EXPECT_EQ(Read(p.mapped, 512 * 1024, 3), "aaa");
  ASSERT_TRUE(p.other.Truncate(4096).ok());
  // The page is read through the map by now: the read faults.
  char buffer[3];
  Status s = p.mapped.ReadAt(512 * 1024, buffer, sizeof buffer);
  EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.message();
  EXPECT_EQ(Read(p.mapped, 0, 3), "aaa");
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(p.mapped.WriteAt(600 * 1024, "xyz").ok());
  EXPECT_EQ(Read(p.other, 600 * 1024, 3), "xyz");
}

// Whether this kernel fills page tables on request (MADV_POPULATE_READ).
bool KernelPopulates() {
  void* p = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool known = madvise(p, 4096, 22 /* MADV_POPULATE_READ */) == 0 || errno != EINVAL;
  munmap(p, 4096);
  return known;
}

// Pages of a region read often are served from the map from their first
// touch on, without a system call, and still show every change of another
// writer; a region cut off under the map reads as the file's end, not as
// a fault, and writes go on through the file.
TEST(TableFileMapTest, FilledRegionsCostNoCallsAndStayCoherent) {
  if (!KernelPopulates()) GTEST_SKIP() << "kernel without MADV_POPULATE_READ";
  TestTempDir dir;
  constexpr uint64_t kRegion = uint64_t{2} << 20;
  Pair p = OpenPair(dir / "t.dbf", 3 * kRegion);
  char byte;
  // A few reads of one page each in the second region: it gets filled.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(p.mapped.ReadAt(kRegion + i * 4096, &byte, 1).ok());
  }
  const uint64_t calls = TableFile::SystemCalls();
  for (uint64_t at = kRegion + 100 * 4096; at < 2 * kRegion; at += 4096) {
    ASSERT_TRUE(p.mapped.ReadAt(at, &byte, 1).ok());
    ASSERT_EQ(byte, 'a');
  }
  EXPECT_EQ(TableFile::SystemCalls(), calls);
  ASSERT_TRUE(p.other.WriteAt(kRegion + 300 * 4096 + 7, "xyz").ok());
  char three[3];
  ASSERT_TRUE(p.mapped.ReadAt(kRegion + 300 * 4096 + 7, three, 3).ok());
  EXPECT_EQ(std::string(three, 3), "xyz");
  // Cut in the middle of the filled region.
  ASSERT_TRUE(p.other.Truncate(kRegion + 4096).ok());
  Status s = p.mapped.ReadAt(kRegion + 200 * 4096, &byte, 1);
  EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.message();
  EXPECT_EQ(Read(p.mapped, kRegion, 3), "aaa");
  ASSERT_TRUE(p.mapped.WriteAt(kRegion + 400 * 4096, "uvw").ok());
  EXPECT_EQ(Read(p.other, kRegion + 400 * 4096, 3), "uvw");
}

// A small file is mapped and filled whole when shared: its first read
// already comes from the map, and it too never faults when cut.
TEST(TableFileMapTest, SmallFileIsFilledAtOnce) {
  if (!KernelPopulates()) GTEST_SKIP() << "kernel without MADV_POPULATE_READ";
  TestTempDir dir;
  Pair p = OpenPair(dir / "t.cdx", 64 * 1024);
  const uint64_t calls = TableFile::SystemCalls();
  char byte;
  for (uint64_t at = 0; at < 64 * 1024; at += 512) {
    ASSERT_TRUE(p.mapped.ReadAt(at, &byte, 1).ok());
    ASSERT_EQ(byte, 'a');
  }
  EXPECT_EQ(TableFile::SystemCalls(), calls);
  ASSERT_TRUE(p.other.WriteAt(1000, "b").ok());
  ASSERT_TRUE(p.mapped.ReadAt(1000, &byte, 1).ok());
  EXPECT_EQ(byte, 'b');
  ASSERT_TRUE(p.other.Truncate(100).ok());
  EXPECT_EQ(p.mapped.ReadAt(32 * 1024, &byte, 1).kind(), Status::Kind::kCorruption);
  EXPECT_EQ(Read(p.mapped, 0, 3), "aaa");
}

// Several programs make one file at the same moment (two starts taking the
// instance lock, two jobs building one export table): exactly one of them
// gets it, and the file at the name is the winner's, not a removed one.
TEST(TableFileCreateTest, OfSeveralCreatorsExactlyOneWins) {
  constexpr int kCreators = 4;
  constexpr int kRounds = 200;
  TestTempDir dir;
  const std::filesystem::path path = dir / "juv_util.lck";
  int rounds_with_leftover = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every other round the last winner's file, no longer in use, is there
    // for the creators to replace.
    if (round % 2 == 0) {
      std::filesystem::remove(path);
    } else {
      rounds_with_leftover += std::filesystem::exists(path) ? 1 : 0;
    }
    int start[2], report[2], release[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(release), 0);
    std::vector<pid_t> children;
    for (int id = 0; id < kCreators; ++id) {
      const pid_t pid = fork();
      if (pid == 0) {
        ::close(start[1]);
        ::close(report[0]);
        ::close(release[1]);
        char byte = 0;
        (void)!::read(start[0], &byte, 1);  // all go when the parent closes its end
        Result<TableFile> made = TableFile::Create(path);
        char answer[2] = {static_cast<char>('0' + id), 'L'};
        if (made.ok()) {
          answer[1] = made->WriteAt(0, "creator " + std::to_string(id)).ok() ? 'W' : 'E';
        } else if (made.status().kind() != Status::Kind::kLocked) {
          answer[1] = 'E';
        }
        (void)!::write(report[1], answer, sizeof answer);
        (void)!::read(release[0], &byte, 1);  // the winner holds the file till then
        _exit(0);
      }
      ASSERT_GT(pid, 0);
      children.push_back(pid);
    }
    ::close(start[0]);
    ::close(report[1]);
    ::close(release[0]);
    ::close(start[1]);
    std::string answers;
    char buffer[2 * kCreators];
    for (ssize_t n; answers.size() < sizeof buffer &&
                    (n = ::read(report[0], buffer, sizeof buffer - answers.size())) > 0;) {
      answers.append(buffer, static_cast<size_t>(n));
    }
    std::vector<int> winners;
    for (size_t i = 0; i + 1 < answers.size(); i += 2) {
      EXPECT_NE(answers[i + 1], 'E') << "creator " << answers[i] << " failed";
      if (answers[i + 1] == 'W') winners.push_back(answers[i] - '0');
    }
    EXPECT_EQ(answers.size(), sizeof buffer);
    EXPECT_EQ(winners.size(), 1u) << answers;
    if (winners.size() == 1) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      EXPECT_EQ(content.str(), "creator " + std::to_string(winners[0]));
    }
    ::close(release[1]);
    ::close(report[0]);
    for (const pid_t pid : children) waitpid(pid, nullptr, 0);
    if (HasFailure()) break;
  }
  EXPECT_GT(rounds_with_leftover, 0);
}

// A workstation opens a file while two others make it anew (the instance
// lock, an export table). Whatever it gets hold of is the file at the name:
// what it writes there, another reader of the name sees.
TEST(TableFileOpenTest, OpenerRacingCreatorsHoldsTheFileAtTheName) {
  constexpr int kCreators = 2;
  constexpr int kOpens = 30000;
  constexpr int kMostCreates = 1000000;  // a bound should the opener die
  TestTempDir dir;
  const std::filesystem::path path = dir / "juv_util.lck";
  ASSERT_TRUE(TableFile::Create(path).ok());
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  std::vector<pid_t> creators;
  for (int id = 0; id < kCreators; ++id) {
    const pid_t pid = fork();
    if (pid == 0) {
      ::close(stop[1]);
      (void)fcntl(stop[0], F_SETFL, O_NONBLOCK);
      int failed = 0;
      for (int i = 0; i < kMostCreates; ++i) {
        if (i % 16 == 0) {
          char byte;
          if (::read(stop[0], &byte, 1) == 0) break;  // the opener is done
        }
        Result<TableFile> made = TableFile::Create(path);
        if (!made.ok() && made.status().kind() != Status::Kind::kLocked) ++failed;
      }
      _exit(failed == 0 ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    creators.push_back(pid);
  }
  ::close(stop[0]);
  int held = 0, nameless = 0, failed = 0;
  std::string first_failure;
  for (int i = 0; i < kOpens; ++i) {
    Result<TableFile> f = TableFile::Open(path, ShareMode::kShared);
    if (!f.ok()) {
      // Locked by a creator, or between a creator's removal and its new file.
      const Status::Kind kind = f.status().kind();
      if (kind != Status::Kind::kLocked && kind != Status::Kind::kNotFound) {
        if (failed++ == 0) first_failure = f.status().ToString();
      }
      continue;
    }
    ++held;
    const std::string mark = "opener " + std::to_string(i);
    if (!f->WriteAt(0, mark).ok()) {
      ++failed;
      continue;
    }
    // While the opener holds it, no creator can replace the file.
    std::ifstream in(path, std::ios::binary);
    std::string seen(mark.size(), '\0');
    in.read(seen.data(), static_cast<std::streamsize>(seen.size()));
    if (seen != mark) ++nameless;
  }
  ::close(stop[1]);
  for (const pid_t pid : creators) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a creator failed";
  }
  std::printf("%d of %d opens held the file\n", held, kOpens);
  EXPECT_EQ(nameless, 0) << "of " << held << " files held";
  EXPECT_EQ(failed, 0) << first_failure;
  EXPECT_GT(held, 0);
}

// A file at the name that no one has open is replaced. It lends the new
// file its group and permission bits only when it is ours, and never more
// than a new file gets: a file another user planted in a shared folder
// with rwxrwxrwx must not make the new table writable for everyone.
TEST(TableFileCreateTest, ReplacedFileLendsPermissionsOnlyWhenOurs) {
  const bool root = geteuid() == 0;  // only root can plant another user's file
  constexpr uid_t kOtherUser = 4243;
  constexpr gid_t kOtherGroup = 4242;
  struct Case {
    const char* what;
    bool ours;
    mode_t mode;
    mode_t expected;  // 0: as a new file
  };
  const Case cases[] = {
      {"ours, shared through its group", true, 0660, 0660},
      {"ours, private", true, 0600, 0600},
      {"ours, open to everyone", true, 0777, 0664},
      {"another user's, open to everyone", false, 0777, 0},
      {"another user's, private", false, 0640, 0},
  };
  TestTempDir dir;
  struct stat fresh {};
  {
    Result<TableFile> made = TableFile::Create(dir / "fresh.dbf");
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(stat((dir / "fresh.dbf").c_str(), &fresh), 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.ours && !root) {
      std::cout << "skipped without root: " << c.what << "\n";
      continue;
    }
    const std::filesystem::path path = dir / "kunden.dbf";
    std::filesystem::remove(path);
    std::ofstream(path) << "left behind";
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    gid_t group = fresh.st_gid;
    if (root) {
      group = kOtherGroup;
      ASSERT_EQ(chown(path.c_str(), c.ours ? geteuid() : kOtherUser, group), 0);
    }
    Result<TableFile> made = TableFile::Create(path);
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 07777, c.ours ? c.expected : fresh.st_mode & 07777);
    EXPECT_EQ(st.st_gid, c.ours ? group : fresh.st_gid);
  }
}

}  // namespace
}  // namespace plat::table
