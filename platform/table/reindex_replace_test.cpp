// The rebuild of an exclusive table's orders writes each index file beside
// the old one and renames it over; killed at any moment, it leaves the old
// file or the new one. Shared tables rebuild in place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "platform/table/test_orders_check.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

constexpr uint32_t kIndexed = 3000;  // records the orders were built with
constexpr uint32_t kBehind = 500;    // appended behind their backs

std::string ReplaceBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A name of the form a run's own temporary file beside `f` takes.
std::filesystem::path TempBeside(const std::filesystem::path& f, const char* hex16) {
  return f.parent_path() / ("." + f.filename().string() + "." + hex16 + ".tmp");
}

// What rebuilds left beside `f`: the fixed name, or a run's own.
std::vector<std::filesystem::path> LeftBeside(const std::filesystem::path& f) {
  std::vector<std::filesystem::path> found;
  const std::string own = "." + f.filename().string() + ".";
  for (const auto& e : std::filesystem::directory_iterator(f.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name == f.filename().string() + ".rebuild" ||
        (name.starts_with(own) && name.ends_with(".tmp"))) {
      found.push_back(e.path());
    }
  }
  return found;
}

// Dates `p` an hour back: left by a run killed long ago.
void Age(const std::filesystem::path& p) {
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) - std::chrono::hours(1));
}

class ReindexReplaceTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(Table(), {{"KONTO", 'C', 7, 0}, {"NAME", 'C', 20, 0}}, engine())
                    .ok());
    {
      auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, engine(), {}});
      ASSERT_TRUE(a.ok());
      Append(**a, 0, kIndexed);
      struct Index {
        const char* name;
        const char* key;
        const char* condition;
        bool descending;
      };
      constexpr Index kIndexes[] = {{"konto", "KONTO", "", false},
                                    {"name", "UPPER(NAME)", "", true},
                                    {"aktiv", "KONTO", "!DELETED()", false}};
      for (const Index& i : kIndexes) {
        IndexCreateOptions options;
        if (ntx()) {
          options.file = dir_ / (std::string(i.name) + ".ntx");
          indexes_.push_back(options.file);
        }
        options.tag = i.name;
        options.key_expression = i.key;
        options.for_expression = i.condition;
        options.descending = i.descending;
        ASSERT_TRUE((*a)->CreateIndex(options).ok());
      }
      ASSERT_TRUE((*a)->Close().ok());
    }
    // Records the orders do not know: every rebuild changes every file.
    const std::filesystem::path cdx = dir_ / "konten.cdx";
    if (!ntx()) std::filesystem::rename(cdx, dir_ / "aside");
    {
      auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, engine(), {}});
      ASSERT_TRUE(a.ok());
      Append(**a, kIndexed, kBehind);
      ASSERT_TRUE((*a)->Close().ok());
    }
    if (!ntx()) std::filesystem::rename(dir_ / "aside", cdx);
    files_ = ntx() ? indexes_ : std::vector<std::filesystem::path>{cdx};
  }

  static void Append(WorkArea& a, uint32_t first, uint32_t count) {
    for (uint32_t i = first; i < first + count; ++i) {
      ASSERT_TRUE(a.AppendBlank().ok());
      ASSERT_TRUE(a.Put(1, Value(std::to_string(1000000 + i * 7919 % 9000000))).ok());
      ASSERT_TRUE(a.Put(2, Value("Name " + std::to_string(i * 31 % 997))).ok());
      if (i % 10 == 0) {
        ASSERT_TRUE(a.Delete().ok());
      }
    }
  }

  TableEngine engine() const { return GetParam(); }
  bool ntx() const { return engine() == TableEngine::kDbfNtx; }
  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  OpenOptions Options(ShareMode mode) const { return {Table(), "", mode, engine(), indexes_}; }


  TestTempDir dir_;
  std::vector<std::filesystem::path> indexes_;
  std::vector<std::filesystem::path> files_;  // the index files on disk
};

TEST_P(ReindexReplaceTest, ExclusiveRebuildPutsNewFilesInPlaceSharedRebuildsInPlace) {
  // What a rebuild killed earlier left behind: NTX builds in a file of the
  // run's own, CDX under a fixed name.
  for (const auto& f : files_) {
    const std::filesystem::path left =
        ntx() ? TempBeside(f, "00112233445566ff") : std::filesystem::path(f.string() + ".rebuild");
    std::ofstream(left) << "half a file";
    Age(left);
  }
  std::map<std::filesystem::path, ino_t> before;
  for (const auto& f : files_) before[f] = Inode(f);
  {
    auto a = WorkArea::Open(Options(ShareMode::kExclusive));
    ASSERT_TRUE(a.ok()) << a.status().message();
    std::vector<std::tuple<std::string, std::string, std::string, bool>> described;
    for (int n = 1; n <= (*a)->order_count(); ++n) {
      const IndexOrder& o = *(*a)->OrderAt(n).index;
      described.emplace_back(o.name(), o.key_expression(), o.for_expression(), o.descending());
    }
    ASSERT_TRUE((*a)->Reindex().ok());
    for (int n = 1; n <= (*a)->order_count(); ++n) {
      const IndexOrder& o = *(*a)->OrderAt(n).index;
      EXPECT_EQ(std::make_tuple(o.name(), o.key_expression(), o.for_expression(), o.descending()),
                described[static_cast<size_t>(n - 1)]);
    }
    ExpectOrdersWhole(**a, 3);
    // The area goes on working with the new files.
    ASSERT_TRUE((*a)->AppendBlank().ok());
    ASSERT_TRUE((*a)->Put(1, Value("0000001")).ok());
    ASSERT_TRUE((*a)->Close().ok());
  }
  for (const auto& f : files_) {
    EXPECT_NE(Inode(f), before[f]) << f;
    EXPECT_TRUE(LeftBeside(f).empty()) << f;
  }
  auto again = WorkArea::Open(Options(ShareMode::kShared));
  ASSERT_TRUE(again.ok()) << again.status().message();
  ExpectOrdersWhole(**again, 3);
  for (const auto& f : files_) before[f] = Inode(f);
  ASSERT_TRUE((*again)->Reindex().ok());
  for (const auto& f : files_) EXPECT_EQ(Inode(f), before[f]) << f;
}

TEST_P(ReindexReplaceTest, AKilledRebuildLeavesTheOldFileOrTheNewOne) {
  std::map<std::filesystem::path, std::string> old;
  for (const auto& f : files_) old[f] = ReplaceBytes(f);
  const std::string table = ReplaceBytes(Table());
  std::mt19937_64 rng(std::random_device{}());
  const uint64_t seed = rng();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  rng.seed(seed);
  int rebuilt_seen = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round) + ", seed " + std::to_string(seed));
    for (const auto& [f, bytes] : old) std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      auto a = WorkArea::Open(Options(ShareMode::kExclusive));
      if (!a.ok()) _exit(1);
      const char go = 1;
      if (write(ready[1], &go, 1) != 1) _exit(2);
      for (;;) {
        if (!(*a)->Reindex().ok()) _exit(3);
      }
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1) << "the rebuild did not start";
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the rebuild stopped by itself: " << WEXITSTATUS(status);

    EXPECT_EQ(ReplaceBytes(Table()), table);
    // Each file is its old self or a whole new one, whatever the others are.
    for (const auto& f : files_) {
      if (ReplaceBytes(f) == old[f]) continue;
      SCOPED_TRACE(f.string());
      ++rebuilt_seen;
      // Read-only: an index left half rebuilt would be refused, not repaired.
      OpenOptions options{Table(), "", ShareMode::kReadOnly, engine(), {}};
      if (ntx()) options.indexes = {f};
      auto a = WorkArea::Open(options);
      ASSERT_TRUE(a.ok()) << a.status().message();
      ExpectOrdersWhole(**a, ntx() ? 1 : 3);
      if (HasFatalFailure()) return;
    }
  }
  // A rebuild after the last kill clears what that one left beside; a
  // file of a run's own goes once it is older than another writer's can be.
  for (const auto& f : files_) {
    for (const auto& left : LeftBeside(f)) Age(left);
  }
  auto a = WorkArea::Open(Options(ShareMode::kExclusive));
  ASSERT_TRUE(a.ok()) << a.status().message();
  ASSERT_TRUE((*a)->Reindex().ok());
  for (const auto& f : files_) EXPECT_TRUE(LeftBeside(f).empty()) << f;
  std::printf("%d index files were replaced when a kill came\n", rebuilt_seen);
}

// Two processes rebuild the same orders over and over, each opening the
// table whenever the other lets go, while a third run (a copy in progress)
// holds its own temporary files beside: every rebuild ends OK with whole
// orders, the third run's files are left alone, and nothing else remains.
TEST_P(ReindexReplaceTest, RebuildsOneAfterAnotherMeetInNoFile) {
  std::vector<std::pair<std::filesystem::path, int>> held;  // the third run's, locked
  for (const auto& f : files_) {
    std::vector<std::filesystem::path> names = {TempBeside(f, "0123456789abcdef")};
    if (ntx()) names.emplace_back(f.string() + ".rebuild");
    for (const auto& name : names) {
      const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0) << name;
      ASSERT_EQ(::write(fd, "copy", 4), 4);
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      held.emplace_back(name, fd);
    }
  }
  constexpr int kRebuilds = 4;  // by each process
  std::vector<pid_t> runs;
  for (int run = 0; run < 2; ++run) {
    const pid_t pid = fork();
    if (pid == 0) {
      int done = 0;
      for (int attempt = 0; done < kRebuilds && attempt < 200000; ++attempt) {
        auto a = WorkArea::Open(Options(ShareMode::kExclusive));
        if (!a.ok()) {
          if (a.status().kind() != Status::Kind::kLocked) _exit(1);
          std::this_thread::yield();
          continue;
        }
        if (!(*a)->Reindex().ok()) _exit(2);
        if (!CheckOrdersWhole(**a).ok()) _exit(3);
        if (!(*a)->Close().ok()) _exit(4);
        ++done;
      }
      _exit(done == kRebuilds ? 0 : 5);
    }
    ASSERT_GT(pid, 0);
    runs.push_back(pid);
  }
  for (const pid_t pid : runs) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a rebuilding process ended with " << status;
  }
  auto a = WorkArea::Open(Options(ShareMode::kExclusive));
  ASSERT_TRUE(a.ok()) << a.status().message();
  ExpectOrdersWhole(**a, 3);
  ASSERT_TRUE((*a)->Close().ok());
  std::vector<std::filesystem::path> third;
  for (const auto& [name, fd] : held) {
    EXPECT_EQ(ReplaceBytes(name), "copy") << name;
    third.push_back(name);
    ::close(fd);
  }
  for (const auto& f : files_) {
    for (const auto& left : LeftBeside(f)) {
      EXPECT_NE(std::find(third.begin(), third.end(), left), third.end()) << "left over: " << left;
    }
  }
}

// A rebuild the disk refuses part way (a file size limit) is refused, and
// every file stays byte for byte, with nothing left beside; the area goes on
// with the orders it had.
TEST_P(ReindexReplaceTest, ARefusedRebuildLeavesEveryFileByteForByte) {
  std::map<std::filesystem::path, std::string> old;
  for (const auto& f : files_) old[f] = ReplaceBytes(f);
  old[Table()] = ReplaceBytes(Table());
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    auto a = WorkArea::Open(Options(ShareMode::kExclusive));
    if (!a.ok()) _exit(1);
    const rlimit small{8192, 8192};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
    if ((*a)->Reindex().ok()) _exit(3);
    // Record 1 (key "1000000") was in every order from the start.
    if (!(*a)->SetOrder(1).ok()) _exit(4);
    Result<bool> found = (*a)->Seek(Value("1000000"));
    if (!found.ok() || !*found || (*a)->recno() != 1) _exit(5);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0) << "3: not refused; 4, 5: the old order lost";
  for (const auto& [f, bytes] : old) {
    EXPECT_TRUE(ReplaceBytes(f) == bytes) << f << " changed";
  }
  for (const auto& f : files_) EXPECT_TRUE(LeftBeside(f).empty()) << f;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReindexReplaceTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const auto& info) {
                           return info.param == TableEngine::kDbfNtx ? std::string("Ntx")
                                                                     : std::string("Cdx");
                         });

}  // namespace
}  // namespace plat::table
