// A writer killed at any moment of an append, a key change, a delete or a
// recall: afterwards every order holds every record, or the next open
// repairs the order (exclusive, or shared with the file lock) and otherwise
// refuses it naming the index file.
// Before that open, another program that does not repair walks every order
// as it lies on disk; the share of kills after which such a walk misses a
// record or meets one twice is printed (a writer's change should reach the
// files in one short burst, so that few kills land inside it).
// JUV_KILL_SEED fixes the seed (printed), JUV_KILL_COUNT the kills per case;
// scripts/kill-test.sh runs the long form.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_node.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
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

std::string KillFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

uint32_t Le16(const std::string& f, size_t at) {
  return at + 2 > f.size() ? 0
                           : static_cast<uint32_t>(static_cast<uint8_t>(f[at]) |
                                                   (static_cast<uint8_t>(f[at + 1]) << 8));
}
uint32_t KillLe32(const std::string& f, size_t at) { return Le16(f, at) | (Le16(f, at + 2) << 16); }

// A reader of another program: it knows the file formats and nothing of this
// program's change marks, and repairs nothing. Each order is walked as it
// lies on disk (NTX: the tree in order; CDX: the tree in order and the chain
// of leaves), and compared with the records the DBF holds.
class PlainReader {
 public:
  explicit PlainReader(const std::filesystem::path& table) {
    const std::string dbf = KillFileBytes(table);
    const uint32_t count = KillLe32(dbf, 4), header = Le16(dbf, 8), length = Le16(dbf, 10);
    for (RecNo r = 1; r <= count; ++r) {
      all_.push_back(r);
      const size_t at = header + size_t{r - 1} * length;
      if (at >= dbf.size() || dbf[at] != '*') active_.push_back(r);
    }
  }

  // Whether an order (of an NTX file, or a tag of a CDX file) misses a
  // record it should hold or holds one twice; `aktiv` is the order whose FOR
  // leaves deleted records out.
  bool NtxTorn(const std::filesystem::path& index, bool aktiv) const {
    const std::string f = KillFileBytes(index);
    std::vector<RecNo> walk;
    if (!WalkNtx(f, KillLe32(f, ntx::kOffRoot), 0, &walk)) return true;
    return Torn(std::move(walk), aktiv ? active_ : all_);
  }
  bool CdxTorn(const std::filesystem::path& bag) const {
    const std::string f = KillFileBytes(bag);
    std::map<std::string, uint32_t> tags;
    std::vector<std::pair<std::string, RecNo>> directory;
    if (!WalkCdxTree(f, KillLe32(f, 0), cdx::kDirectoryKeyLength, 0, &directory)) return true;
    for (const auto& [name, header] : directory) tags[name] = header;
    if (tags.size() != 3) return true;
    for (const auto& [name, header] : tags) {
      const int key_length = static_cast<int>(Le16(f, header + cdx::kHeaderKeyLength));
      const std::vector<RecNo>& expected = name.rfind("AKTIV", 0) == 0 ? active_ : all_;
      std::vector<std::pair<std::string, RecNo>> tree;
      std::vector<RecNo> walk, chain;
      if (!WalkCdxTree(f, KillLe32(f, header), key_length, 0, &tree)) return true;
      for (const auto& entry : tree) walk.push_back(entry.second);
      if (!WalkCdxChain(f, KillLe32(f, header), key_length, &chain)) return true;
      if (Torn(std::move(walk), expected) || Torn(std::move(chain), expected)) return true;
    }
    return false;
  }

 private:
  static constexpr int kMaxDepth = 32;

  // Every expected record exactly once; a record that the order may still
  // hold from before (a deleted one under its FOR) does not count.
  static bool Torn(std::vector<RecNo> walk, const std::vector<RecNo>& expected) {
    std::sort(walk.begin(), walk.end());
    if (std::adjacent_find(walk.begin(), walk.end()) != walk.end()) return true;
    return !std::includes(walk.begin(), walk.end(), expected.begin(), expected.end());
  }

  static bool WalkNtx(const std::string& f, uint32_t page, int depth, std::vector<RecNo>* out) {
    if (depth > kMaxDepth || page == 0 || page % ntx::kPageSize != 0 ||
        size_t{page} + ntx::kPageSize > f.size()) {
      return false;
    }
    const uint32_t item = Le16(f, ntx::kOffItemSize);
    const uint32_t n = Le16(f, page);
    if (item < ntx::kItemHeader || 2 + 2 * (n + 1) > ntx::kPageSize) return false;
    for (uint32_t i = 0; i <= n; ++i) {
      const uint32_t at = Le16(f, page + 2 + 2 * i);
      if (at + item > ntx::kPageSize) return false;
      const uint32_t child = KillLe32(f, page + at);
      if (child != 0 && !WalkNtx(f, child, depth + 1, out)) return false;
      if (i < n) out->push_back(KillLe32(f, page + at + 4));
    }
    return true;
  }

  static bool Node(const std::string& f, uint32_t page, int key_length, cdx::Node* node) {
    if (page == 0 || page % cdx::kPageSize != 0 || size_t{page} + cdx::kPageSize > f.size() ||
        key_length < 1 || key_length > cdx::kMaxKeyLength) {
      return false;
    }
    return cdx::DecodeNode(reinterpret_cast<const uint8_t*>(f.data()) + page, key_length, ' ',
                           node)
        .ok();
  }

  static bool WalkCdxTree(const std::string& f, uint32_t page, int key_length, int depth,
                          std::vector<std::pair<std::string, RecNo>>* out) {
    cdx::Node node;
    if (depth > kMaxDepth || !Node(f, page, key_length, &node)) return false;
    for (size_t i = 0; i < node.count(); ++i) {
      if (node.leaf()) {
        std::string key(node.key(i));
        key.erase(key.find_last_not_of(std::string(" \0", 2)) + 1);
        out->emplace_back(std::move(key), node.recnos[i]);
      } else if (!WalkCdxTree(f, node.children[i], key_length, depth + 1, out)) {
        return false;
      }
    }
    return true;
  }

  static bool WalkCdxChain(const std::string& f, uint32_t page, int key_length,
                           std::vector<RecNo>* out) {
    cdx::Node node;
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth || !Node(f, page, key_length, &node)) return false;
      if (node.leaf()) break;
      if (node.count() == 0) return false;
      page = node.children[0];
    }
    for (size_t hops = f.size() / cdx::kPageSize;; --hops) {
      out->insert(out->end(), node.recnos.begin(), node.recnos.end());
      if (node.right == cdx::kNoPage) return true;
      if (hops == 0 || !Node(f, node.right, key_length, &node)) return false;
    }
  }

  std::vector<RecNo> all_, active_;
};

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
  // Whether another program's plain walk of some order misses a record or
  // meets one twice.
  bool PlainWalkTorn() const {
    const PlainReader reader(Table());
    if (!ntx()) return reader.CdxTorn(dir_ / "konten.cdx");
    for (const std::filesystem::path& index : indexes_) {
      if (reader.NtxTorn(index, index.stem() == "aktiv")) return true;
    }
    return false;
  }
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
  uint64_t torn = 0;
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
    if (PlainWalkTorn()) ++torn;

    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(a.ok()) << a.status().message();
    ExpectOrdersWhole(**a);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
  std::printf("%s: a plain walk found an order torn after %llu of %llu kills (%.1f in 100)\n",
              GetParam().name, static_cast<unsigned long long>(torn),
              static_cast<unsigned long long>(kills), kills ? 100.0 * torn / kills : 0.0);
}

// Shared: after every step of appends, key changes, deletes and recalls,
// another program's plain walk finds each order whole, splits of the trees
// included. A new record's keys go out with the record, before the caller
// has filled in its fields.
TEST_P(RecordChangeKillTest, PlainReaderFindsEveryOrderWholeBetweenChanges) {
  if (mode() != ShareMode::kShared) GTEST_SKIP() << "exclusive changes wait in memory";
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(ShareMode::kShared));
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  WorkArea& a = **opened;
  std::mt19937_64 rng(7);
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const uint32_t count = a.RecordCount().value_or(0);
    const int op = count == 0 ? 0 : static_cast<int>(rng() % 10);
    if (op < 5) {
      ASSERT_TRUE(a.AppendBlank().ok());
      ASSERT_FALSE(PlainWalkTorn()) << "the new record, not yet filled in";
    } else {
      ASSERT_TRUE(a.Goto(static_cast<RecNo>(1 + rng() % count)).ok());
      ASSERT_TRUE(a.LockRecord().value_or(false));
    }
    if (op < 8) {
      ASSERT_TRUE(a.Put(1, Value(std::to_string(1000000 + rng() % 9000000))).ok());
      ASSERT_TRUE(a.Put(2, Value("name " + std::to_string(rng() % 1000))).ok());
    } else {
      ASSERT_TRUE((op == 8 ? a.Delete() : a.Recall()).ok());
    }
    ASSERT_TRUE(a.Unlock().ok());
    ASSERT_FALSE(PlainWalkTorn());
  }
  ExpectOrdersWhole(a);
}

// Shared: an index lock that cannot be had for the burst (busy, or the call
// fails) leaves nothing half-done in memory; the orders take the change one
// by one as before, and hold it.
TEST_P(RecordChangeKillTest, AnIndexLockRefusedToTheBurstStillChangesEveryOrder) {
  if (mode() != ShareMode::kShared) GTEST_SKIP() << "exclusive changes take no index lock";
  const std::string file = ntx() ? "name.ntx" : "konten.cdx";
  const uint64_t offset = ntx() ? 1000000000 : 0x7FFFFFFE;
  // Only the locks of the burst are not waited for: an append takes them
  // all so, a key change all but the first (and the tags of a CDX share it).
  struct Case {
    const char* what;
    bool append;
    bool ntx_only;
  };
  constexpr Case kCases[] = {
      {"append", true, false},
      {"key change", false, true},
  };
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(ShareMode::kShared));
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  WorkArea& a = **opened;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put(1, Value(std::to_string(1000001 + i))).ok());
    ASSERT_TRUE(a.Unlock().ok());
  }
  for (const Case& c : kCases) {
    if (c.ntx_only && !ntx()) continue;
    SCOPED_TRACE(c.what);
    TableFile::FailLockCall(TableFile::LockCall::kTryLock, file, offset);
    if (c.append) {
      ASSERT_TRUE(a.AppendBlank().ok());
    } else {
      ASSERT_TRUE(a.Goto(2).ok());
      ASSERT_TRUE(a.LockRecord().value_or(false));
    }
    ASSERT_TRUE(a.Put(1, Value(std::string(c.append ? "1000000" : "1999999"))).ok());
    ASSERT_TRUE(a.Put(2, Value(std::string(c.what))).ok());
    const Status s = a.Unlock();
    TableFile::FailLockCall(TableFile::LockCall::kTryLock, "", 0);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_FALSE(PlainWalkTorn());
    ExpectOrdersWhole(a);
  }
  ASSERT_TRUE(a.Close().ok());
  Result<std::unique_ptr<WorkArea>> again = WorkArea::Open(Options(ShareMode::kReadOnly));
  ASSERT_TRUE(again.ok()) << "an order was left marked: " << again.status().message();
  ExpectOrdersWhole(**again);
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
