// The rebuild of an exclusive table's orders writes each index file beside
// the old one and renames it over; killed at any moment, it leaves the old
// file or the new one. Shared tables rebuild in place.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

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
  // What a rebuild killed earlier left behind.
  for (const auto& f : files_) std::ofstream(f.string() + ".rebuild") << "half a file";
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
    EXPECT_FALSE(std::filesystem::exists(f.string() + ".rebuild")) << f;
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
  // A rebuild after the last kill clears what that one left beside.
  auto a = WorkArea::Open(Options(ShareMode::kExclusive));
  ASSERT_TRUE(a.ok()) << a.status().message();
  ASSERT_TRUE((*a)->Reindex().ok());
  for (const auto& f : files_) EXPECT_FALSE(std::filesystem::exists(f.string() + ".rebuild"));
  std::printf("%d index files were replaced when a kill came\n", rebuilt_seen);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReindexReplaceTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const auto& info) {
                           return info.param == TableEngine::kDbfNtx ? std::string("Ntx")
                                                                     : std::string("Cdx");
                         });

}  // namespace
}  // namespace plat::table
