// A writer killed at any moment of an append, a key change, a delete or a
// recall: afterwards every order holds every record, or the next open
// repairs the order (exclusive, or shared with the file lock) and otherwise
// refuses it naming the index file.
// JUV_KILL_SEED fixes the seed (printed), JUV_KILL_COUNT the kills per case;
// scripts/kill-test.sh runs the long form.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "platform/table/ntx_index.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

constexpr int kDefaultKills = 12;
// Past this many records the writer stops appending, so that the long form
// checks a table of bounded size after each kill.
constexpr uint32_t kMaxRecords = 5000;

uint64_t EnvNumber(const char* name, uint64_t otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : otherwise;
}

struct KillCase {
  TableEngine engine;
  ShareMode mode;
  const char* name;
};

class RecordChangeKillTest : public ::testing::TestWithParam<KillCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        WorkArea::Create(Table(), {{"KONTO", 'C', 7, 0}, {"NAME", 'C', 20, 0}}, engine()).ok());
    auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, engine(), {}});
    ASSERT_TRUE(a.ok());
    struct Index {
      const char* file;
      const char* key;
      const char* condition;
    };
    // One order that every delete and recall touches.
    constexpr Index kIndexes[] = {
        {"konto", "KONTO", ""}, {"name", "UPPER(NAME)", ""}, {"aktiv", "KONTO", "!DELETED()"}};
    for (const Index& i : kIndexes) {
      IndexCreateOptions options;
      if (ntx()) {
        options.file = dir_ / (std::string(i.file) + ".ntx");
        indexes_.push_back(options.file);
      }
      options.tag = i.file;
      options.key_expression = i.key;
      options.for_expression = i.condition;
      ASSERT_TRUE((*a)->CreateIndex(options).ok());
    }
  }

  TableEngine engine() const { return GetParam().engine; }
  ShareMode mode() const { return GetParam().mode; }
  bool ntx() const { return engine() == TableEngine::kDbfNtx; }
  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  OpenOptions Options(ShareMode mode) const { return {Table(), "", mode, engine(), indexes_}; }

  // The child: changes records until it is killed.
  [[noreturn]] void Writer(int ready_fd, uint64_t seed) {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(mode()));
    if (!opened.ok()) _exit(1);
    WorkArea& a = **opened;
    std::mt19937_64 rng(seed);
    auto text = [&](size_t n) {
      std::string s;
      for (size_t i = 0; i < n; ++i) s += static_cast<char>("abcxyzABC\xfc\xdc"[rng() % 11]);
      return s;
    };
    const char go = 1;
    if (write(ready_fd, &go, 1) != 1) _exit(2);
    for (;;) {
      const int op = static_cast<int>(rng() % 100);
      Result<uint32_t> count = a.RecordCount();
      if (!count.ok()) _exit(3);
      Status s;
      if ((op < 40 && *count < kMaxRecords) || *count == 0) {
        s = a.AppendBlank();
        if (s.ok()) s = a.Put(1, Value(std::to_string(1000000 + rng() % 9000000)));
        if (s.ok()) s = a.Put(2, Value(text(12)));
      } else {
        s = a.Goto(static_cast<RecNo>(1 + rng() % *count));
        if (s.ok() && mode() == ShareMode::kShared) {
          Result<bool> got = a.LockRecord();
          if (!got.ok() || !*got) _exit(4);
        }
        if (op < 70) {
          if (s.ok()) s = a.Put(1, Value(std::to_string(1000000 + rng() % 9000000)));
          if (s.ok()) s = a.Put(2, Value(text(12)));
        } else if (op < 85) {
          if (s.ok()) s = a.Delete();
        } else {
          if (s.ok()) s = a.Recall();
        }
      }
      if (s.ok() && mode() == ShareMode::kShared) s = a.Unlock();
      if (!s.ok()) _exit(5);
    }
  }

  TestTempDir dir_;
  std::vector<std::filesystem::path> indexes_;
};

TEST_P(RecordChangeKillTest, EveryOrderHoldsEveryRecordAfterAKill) {
  const uint64_t seed = EnvNumber("JUV_KILL_SEED", std::random_device{}());
  const uint64_t kills = EnvNumber("JUV_KILL_COUNT", kDefaultKills);
  std::printf("%s: JUV_KILL_SEED=%llu\n", GetParam().name, static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  for (uint64_t round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round) + ", JUV_KILL_SEED=" + std::to_string(seed));
    const uint64_t child_seed = rng();
    const auto delay = std::chrono::microseconds(rng() % 20000);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      Writer(ready[1], child_seed);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1) << "the writer did not start";
    close(ready[0]);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(a.ok()) << a.status().message();
    ExpectOrdersWhole(**a);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// A writer killed between its new record and that record's keys. Shared:
// while another workstation holds a record lock the marked order is
// refused, naming its file; once nobody does, the open rebuilds it.
// Exclusive: a read-only open refuses it, an exclusive one rebuilds it.
TEST_P(RecordChangeKillTest, MarkedOrderIsRefusedOrRepaired) {
  std::unique_ptr<WorkArea> holder;
  if (mode() == ShareMode::kShared) {
    Result<std::unique_ptr<WorkArea>> h = WorkArea::Open(Options(ShareMode::kShared));
    ASSERT_TRUE(h.ok()) << h.status().message();
    holder = std::move(*h);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
    if (!a.ok() || !(*a)->AppendBlank().ok()) _exit(1);
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  if (holder) {
    ASSERT_TRUE(holder->Goto(1).ok());
    ASSERT_TRUE(holder->LockRecord().value_or(false));
  }
  const ShareMode refused_mode = holder ? ShareMode::kShared : ShareMode::kReadOnly;
  Result<std::unique_ptr<WorkArea>> refused = WorkArea::Open(Options(refused_mode));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().kind(), Status::Kind::kCorruption);
  const std::string index = ntx() ? "konto.ntx" : "konten.cdx";
  EXPECT_NE(refused.status().message().find(index), std::string::npos)
      << refused.status().message();
  if (holder) {
    ASSERT_TRUE(holder->Unlock().ok());
  }
  Result<std::unique_ptr<WorkArea>> repaired = WorkArea::Open(Options(mode()));
  ASSERT_TRUE(repaired.ok()) << repaired.status().message();
  // Exclusive appends wait in memory: the killed one may not have reached the file.
  if (holder) {
    EXPECT_EQ((*repaired)->RecordCount().value_or(0), 1u);
  }
  ExpectOrdersWhole(**repaired);
}

// Appends in a row hand each order's mark on to the next append; once the
// last record is written and unlocked, a writer killed leaves no mark.
TEST_P(RecordChangeKillTest, AppendsInARowLeaveNoMarkOnceWritten) {
  const pid_t pid = fork();
  if (pid == 0) {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
    if (!a.ok()) _exit(1);
    for (int i = 0; i < 3; ++i) {
      if (!(*a)->AppendBlank().ok()) _exit(2);
      if (!(*a)->Put(1, Value(std::to_string(1000003 - i))).ok()) _exit(3);
      if (!(*a)->Put(2, Value("name " + std::to_string(i))).ok()) _exit(4);
    }
    if (!(*a)->Unlock().ok()) _exit(5);
    // Exclusive changes reach the file with the commit.
    if (mode() == ShareMode::kExclusive && !(*a)->Commit().ok()) _exit(6);
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed with " << WEXITSTATUS(status);
  // A read-only open refuses a marked order; this one finds none.
  Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kReadOnly));
  ASSERT_TRUE(a.ok()) << a.status().message();
  EXPECT_EQ((*a)->RecordCount().value_or(0), 3u);
  ExpectOrdersWhole(**a, 3);
}

// Written out without the flush to disk, appends and their keys survive a
// kill of the writer: another program sees them, and no order is marked.
TEST_P(RecordChangeKillTest, WrittenOutChangesSurviveAKill) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
    if (!a.ok()) _exit(1);
    for (int i = 0; i < 3; ++i) {
      if (!(*a)->AppendBlank().ok()) _exit(2);
      if (!(*a)->Put(1, Value(std::to_string(1000003 - i))).ok()) _exit(3);
      if (!(*a)->Put(2, Value("name " + std::to_string(i))).ok()) _exit(4);
      if (!(*a)->WriteOut().ok()) _exit(5);
    }
    const char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(6);
    pause();
    _exit(7);
  }
  close(ready[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  close(ready[0]);
  if (mode() == ShareMode::kShared) {
    // Seen while the writer still runs and holds the last record's lock.
    Result<std::unique_ptr<WorkArea>> live = WorkArea::Open(Options(ShareMode::kShared));
    ASSERT_TRUE(live.ok()) << live.status().message();
    EXPECT_EQ((*live)->RecordCount().value_or(0), 3u);
    ExpectOrdersWhole(**live, 3);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed with " << WEXITSTATUS(status);
  Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kReadOnly));
  ASSERT_TRUE(a.ok()) << a.status().message();
  EXPECT_EQ((*a)->RecordCount().value_or(0), 3u);
  ExpectOrdersWhole(**a, 3);
}

// A writer killed half-way through a page split leaves the NTX file's own
// "change in progress" mark; a shared open with the file lock rebuilds
// that index as well.
TEST(NtxPageChangeMarkTest, SharedOpenRebuildsAnIndexLeftMidChange) {
  TestTempDir dir;
  const std::filesystem::path table = dir / "t.dbf";
  const std::filesystem::path index = dir / "k.ntx";
  ASSERT_TRUE(WorkArea::Create(table, {{"KONTO", 'C', 7, 0}}, TableEngine::kDbfNtx).ok());
  {
    auto a = WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put(1, Value(std::to_string(1000001 + i))).ok());
    }
    IndexCreateOptions o;
    o.file = index;
    o.key_expression = "KONTO";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
  }
  {
    std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
    char counter[2];
    f.seekg(2);
    f.read(counter, 2);
    f.seekp(1016);
    f.write("JUV!", 4);
    f.write(counter, 2);
  }
  ASSERT_FALSE(OpenNtx(index, ShareMode::kShared).ok());
  auto a = WorkArea::Open({table, "", ShareMode::kShared, TableEngine::kDbfNtx, {index}});
  ASSERT_TRUE(a.ok()) << a.status().message();
  EXPECT_TRUE((*a)->Seek(Value(std::string("1000002"))).value_or(false));
  EXPECT_TRUE(OpenNtx(index, ShareMode::kShared).ok());
}

constexpr KillCase kKillCases[] = {
    {TableEngine::kDbfNtx, ShareMode::kShared, "NtxShared"},
    {TableEngine::kDbfNtx, ShareMode::kExclusive, "NtxExclusive"},
    {TableEngine::kFoxCdx, ShareMode::kShared, "CdxShared"},
    {TableEngine::kFoxCdx, ShareMode::kExclusive, "CdxExclusive"},
};

INSTANTIATE_TEST_SUITE_P(Engines, RecordChangeKillTest, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plat::table
