// Locks and share modes between processes: the child is a second
// workstation on the same files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>

#include "platform/table/dbf_file.h"
#include "platform/table/memo_file.h"
#include "platform/table/table_context.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

// Whether a classic POSIX lock of another program on [offset, offset+len)
// of `path` would conflict: proves the offsets other programs look at.
bool ClassicLockConflicts(const std::filesystem::path& path, uint64_t offset, uint64_t len) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(len);
  const bool conflicts = fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return conflicts;
}

class MultiProcessTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(Table(), {{"KONTO", 'C', 7, 0}}, GetParam()).ok());
    auto a = Open(ShareMode::kExclusive, "");
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(a->AppendBlank().ok());
      ASSERT_TRUE(a->Put(1, Value(std::to_string(1000001 + i))).ok());
    }
  }
  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  std::unique_ptr<WorkArea> Open(ShareMode mode, const std::string& alias) {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open({Table(), alias, mode, GetParam(), {}});
    return a.ok() ? std::move(*a) : nullptr;
  }
  OpenOptions Options(ShareMode mode, const std::string& alias) const {
    return {Table(), alias, mode, GetParam(), {}};
  }

  TestTempDir dir_;
};

TEST_P(MultiProcessTest, TwoProcessesLockTheSameRecord) {
  auto mine = Open(ShareMode::kShared, "");
  ASSERT_TRUE(mine->Goto(2).ok());
  ASSERT_TRUE(*mine->LockRecord());
  const LockScheme& scheme = LockSchemeOf(GetParam());
  const int code = RunChild([&] {
    auto other = Open(ShareMode::kShared, "");
    if (!other) return 1;
    if (*other->LockRecord(2)) return 2;
    if (!*other->LockRecord(3)) return 3;
    if (*other->LockFile()) return 4;
    if (!ClassicLockConflicts(Table(), scheme.RecordOffset(2), 1)) return 5;
    if (ClassicLockConflicts(Table(), scheme.RecordOffset(4), 1)) return 6;
    return 0;
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(mine->Unlock().ok());
  EXPECT_EQ(RunChild([&] {
              auto other = Open(ShareMode::kShared, "");
              return other && *other->LockRecord(2) && *other->LockFile() ? 0 : 1;
            }),
            0);
}

TEST_P(MultiProcessTest, AppendsUnderTheFileLockKeepItWhole) {
  auto mine = Open(ShareMode::kShared, "");
  ASSERT_TRUE(*mine->LockFile());
  ASSERT_TRUE(mine->AppendBlank().ok());
  const RecNo first = mine->recno();
  ASSERT_TRUE(mine->AppendBlank().ok());
  EXPECT_EQ(RunChild([&] {
              auto other = Open(ShareMode::kShared, "");
              if (!other) return 1;
              if (*other->LockRecord(first)) return 2;
              if (*other->LockRecord(first + 1)) return 3;
              return *other->LockRecord(2) ? 4 : 0;
            }),
            0);
  ASSERT_TRUE(mine->Unlock().ok());
  EXPECT_EQ(RunChild([&] {
              auto other = Open(ShareMode::kShared, "");
              return other && *other->LockRecord(first) ? 0 : 1;
            }),
            0);
}

TEST_P(MultiProcessTest, SharedHolderRefusesExclusiveOpen) {
  auto mine = Open(ShareMode::kShared, "");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(RunChild([&] {
              Result<std::unique_ptr<WorkArea>> a =
                  WorkArea::Open(Options(ShareMode::kExclusive, ""));
              if (a.ok()) return 1;
              if (a.status().kind() != Status::Kind::kLocked) return 2;
              return Open(ShareMode::kShared, "") ? 0 : 3;
            }),
            0);
  mine.reset();
  EXPECT_EQ(RunChild([&] { return Open(ShareMode::kExclusive, "") ? 0 : 1; }), 0);
}

TEST_P(MultiProcessTest, ClosingTheReadAliasKeepsTheWriteAliasLock) {
  TableContext context;
  ASSERT_TRUE(context.Use(Options(ShareMode::kShared, "KONTEN")).ok());
  ASSERT_TRUE(context.Use(Options(ShareMode::kShared, "KONTEN_S")).ok());
  WorkArea* writer = context.Find("KONTEN_S");
  ASSERT_TRUE(writer->Goto(1).ok());
  ASSERT_TRUE(*writer->LockRecord());
  ASSERT_TRUE(context.Close("KONTEN").ok());
  EXPECT_EQ(RunChild([&] {
              auto other = Open(ShareMode::kShared, "");
              return other && !*other->LockRecord(1) ? 0 : 1;
            }),
            0);
  ASSERT_TRUE(writer->Put(1, Value("9999999")).ok());
  ASSERT_TRUE(writer->Unlock().ok());
  EXPECT_EQ(RunChild([&] {
              auto other = Open(ShareMode::kShared, "");
              if (!other || !*other->LockRecord(1)) return 1;
              return other->Get(1)->AsString() == "9999999" ? 0 : 2;
            }),
            0);
}

TEST_P(MultiProcessTest, AppendsFromTwoProcessesNeverShareARecord) {
  constexpr int kEach = 40;
  auto append = [&](const char* tag) {
    auto a = Open(ShareMode::kShared, "");
    if (!a) return 1;
    for (int i = 0; i < kEach; ++i) {
      if (!a->AppendBlank().ok()) return 2;
      if (!a->Put(1, Value(std::string(tag) + std::to_string(100000 + i))).ok()) return 3;
    }
    return a->Close().ok() ? 0 : 4;
  };
  pid_t pid = fork();
  if (pid == 0) _exit(append("B"));
  EXPECT_EQ(append("A"), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto a = Open(ShareMode::kReadOnly, "");
  EXPECT_EQ(*a->RecordCount(), 5u + 2 * kEach);
  int from_a = 0, from_b = 0;
  for (RecNo r = 6; r <= 5 + 2 * kEach; ++r) {
    ASSERT_TRUE(a->Goto(r).ok());
    const char first = a->Get(1)->AsString()[0];
    from_a += first == 'A';
    from_b += first == 'B';
  }
  EXPECT_EQ(from_a, kEach);
  EXPECT_EQ(from_b, kEach);
}

// A workstation killed in the middle of its appends leaves a table that
// opens, whose count covers only whole records, and whose order a rebuild
// brings back in step.
TEST_P(MultiProcessTest, KilledWriterLeavesATableThatOpens) {
  const bool ntx = GetParam() == TableEngine::kDbfNtx;
  IndexCreateOptions index;
  index.file = ntx ? dir_ / "konto.ntx" : std::filesystem::path();
  index.tag = "KONTO";
  index.key_expression = "KONTO";
  {
    auto a = Open(ShareMode::kExclusive, "");
    ASSERT_TRUE(a->CreateIndex(index).ok());
  }
  const std::vector<std::filesystem::path> indexes =
      ntx ? std::vector<std::filesystem::path>{index.file} : std::vector<std::filesystem::path>{};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      Result<std::unique_ptr<WorkArea>> a =
          WorkArea::Open({Table(), "", ShareMode::kShared, GetParam(), indexes});
      if (!a.ok()) _exit(1);
      for (int i = 0;; ++i) {
        if (!(*a)->AppendBlank().ok()) _exit(2);
        if (!(*a)->Put(1, Value(std::to_string(2000000 + i))).ok()) _exit(3);
        if (i == 200 + round * 37) (void)!write(ready[1], "x", 1);  // kill from here on
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The header never counts past the records on disk.
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(Table(), ec);
    Result<std::unique_ptr<DbfFile>> raw = DbfFile::Open(Table(), ShareMode::kReadOnly);
    ASSERT_TRUE(raw.ok());
    const DbfHeader& h = (*raw)->header();
    unsigned char count_bytes[4];
    ASSERT_TRUE((*raw)->file().ReadAt(4, count_bytes, 4).ok());
    const uint32_t count = count_bytes[0] | count_bytes[1] << 8 | count_bytes[2] << 16 |
                           static_cast<uint32_t>(count_bytes[3]) << 24;
    EXPECT_LE(h.header_length + static_cast<uint64_t>(count) * h.record_length, size);
    EXPECT_GE(count, 5u + 200u);
    raw->reset();

    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({Table(), "", ShareMode::kExclusive, GetParam(), indexes});
    if (!a.ok()) {
      // A torn index is refused, never walked; building it anew repairs it.
      ASSERT_EQ(a.status().kind(), Status::Kind::kCorruption) << a.status().ToString();
      auto bare = Open(ShareMode::kExclusive, "");
      ASSERT_TRUE(bare->CreateIndex(index).ok());
      bare.reset();
      a = WorkArea::Open({Table(), "", ShareMode::kExclusive, GetParam(), indexes});
      ASSERT_TRUE(a.ok()) << a.status().ToString();
    }
    ASSERT_TRUE((*a)->Reindex().ok());
    uint32_t seen = 0;
    ASSERT_TRUE((*a)->GoTop().ok());
    while (!(*a)->eof()) {
      ++seen;
      ASSERT_TRUE((*a)->Skip(1).ok());
    }
    EXPECT_EQ(seen, *(*a)->RecordCount());
  }
}

// An area opened before another one appends must find the new records
// through its order, at the bottom and in the count, whether the writer is
// a work area of the same process or another workstation.
TEST_P(MultiProcessTest, AreasOpenedEarlierSeeLaterAppends) {
  const bool ntx = GetParam() == TableEngine::kDbfNtx;
  IndexCreateOptions index;
  index.file = ntx ? dir_ / "konto.ntx" : std::filesystem::path();
  index.tag = "KONTO";
  index.key_expression = "KONTO";
  {
    auto a = Open(ShareMode::kExclusive, "");
    ASSERT_TRUE(a->CreateIndex(index).ok());
  }
  const std::vector<std::filesystem::path> indexes =
      ntx ? std::vector<std::filesystem::path>{index.file} : std::vector<std::filesystem::path>{};
  // Another workstation's append.
  auto append = [&](const std::string& konto) {
    Result<std::unique_ptr<WorkArea>> w =
        WorkArea::Open({Table(), "WRITER", ShareMode::kShared, GetParam(), indexes});
    if (!w.ok() || !(*w)->AppendBlank().ok()) return 1;
    if (!(*w)->Put(1, Value(konto)).ok()) return 2;
    return (*w)->Close().ok() ? 0 : 3;
  };
  struct Case {
    ShareMode mode;
    bool other_process;
  };
  const Case cases[] = {{ShareMode::kShared, false},
                        {ShareMode::kReadOnly, false},
                        {ShareMode::kShared, true},
                        {ShareMode::kReadOnly, true}};
  RecNo expected = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode == ShareMode::kShared ? "shared" : "read-only") +
                 (c.other_process ? ", other process" : ", same process"));
    TableContext context;
    Result<int> used = context.Use({Table(), "READER", c.mode, GetParam(), indexes});
    ASSERT_TRUE(used.ok()) << used.status().ToString();
    WorkArea* reader = context.Current();
    ASSERT_TRUE(reader->GoBottom().ok());  // stands on the last record known so far
    const RecNo before = reader->recno();

    // Two records, so that one is found by seek and one by walking on.
    const std::string first = std::to_string(3000000 + 2 * expected);
    const std::string second = std::to_string(3000001 + 2 * expected);
    if (c.other_process) {
      EXPECT_EQ(RunChild([&] { return append(first) + append(second); }), 0);
    } else {
      // A second area of the same context.
      ASSERT_TRUE(context.Use({Table(), "WRITER", ShareMode::kShared, GetParam(), indexes}).ok());
      WorkArea* writer = context.Current();
      for (const std::string& konto : {first, second}) {
        ASSERT_TRUE(writer->AppendBlank().ok());
        ASSERT_TRUE(writer->Put(1, Value(konto)).ok());
      }
      ASSERT_TRUE(writer->Unlock().ok());
      ASSERT_TRUE(context.Select("READER").ok());
    }
    expected += 2;

    Result<bool> found = reader->Seek(Value(first));
    ASSERT_TRUE(found.ok()) << found.status().ToString();
    EXPECT_TRUE(*found);
    EXPECT_EQ(reader->recno(), expected - 1);
    EXPECT_EQ(reader->Get(1)->AsString(), first);
    ASSERT_TRUE(reader->Skip(1).ok());
    EXPECT_EQ(reader->recno(), expected);
    EXPECT_EQ(reader->Get(1)->AsString(), second);

    ASSERT_TRUE(reader->Goto(before).ok());
    ASSERT_TRUE(reader->GoBottom().ok());
    EXPECT_EQ(reader->recno(), expected);
    ASSERT_TRUE(reader->SetOrder(0).ok());
    ASSERT_TRUE(reader->GoBottom().ok());
    EXPECT_EQ(reader->recno(), expected);
    EXPECT_EQ(reader->Get(1)->AsString(), second);
    EXPECT_EQ(*reader->RecordCount(), expected);
  }
}

// Memo blocks are taken from the memo file's shared next-free pointer:
// two workstations writing memos at the same time must never be handed
// the same blocks.
TEST_P(MultiProcessTest, MemosFromTwoProcessesNeverShareBlocks) {
  const MemoKind kind = MemoKindOf(GetParam());
  const std::filesystem::path memo_path = dir_ / (std::string("notizen") + MemoExtension(kind));
  ASSERT_TRUE(CreateMemo(memo_path, kind).ok());
  constexpr int kEach = 3000;
  // Lengths from one block to several, different for every memo.
  auto text = [](int who, int i) {
    std::string t = std::to_string(who) + "#" + std::to_string(i) + ":";
    const size_t length = 20 + static_cast<size_t>(i * 37 % 1500);
    while (t.size() < length) t += static_cast<char>('a' + (t.size() + i) % 26);
    return t;
  };
  auto blocks_path = [&](int who) { return dir_ / ("blocks" + std::to_string(who)); };
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto writer = [&](int who) {
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 0) return 1;  // both start when the pipe closes
    Result<std::unique_ptr<MemoFile>> memo = OpenMemo(memo_path, kind, ShareMode::kShared);
    if (!memo.ok()) return 2;
    std::ofstream out(blocks_path(who));
    for (int i = 0; i < kEach; ++i) {
      Result<uint32_t> block = (*memo)->Write(text(who, i));
      if (!block.ok()) return 3;
      out << *block << '\n';
    }
    return out ? 0 : 4;
  };
  pid_t pids[2];
  for (int who = 0; who < 2; ++who) {
    pids[who] = fork();
    if (pids[who] == 0) _exit(writer(who));
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  Result<std::unique_ptr<MemoFile>> memo = OpenMemo(memo_path, kind, ShareMode::kReadOnly);
  ASSERT_TRUE(memo.ok());
  std::set<uint32_t> seen;
  int twice = 0, damaged = 0;
  for (int who = 0; who < 2; ++who) {
    std::ifstream in(blocks_path(who));
    uint32_t block = 0;
    int i = 0;
    for (; in >> block; ++i) {
      if (!seen.insert(block).second) ++twice;
      Result<std::string> back = (*memo)->Read(block);
      if (!back.ok() || *back != text(who, i)) ++damaged;
    }
    EXPECT_EQ(i, kEach);
  }
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(damaged, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, MultiProcessTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace plat::table
