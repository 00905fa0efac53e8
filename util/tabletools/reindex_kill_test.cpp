// Kills a child process that rebuilds all indexes at random moments and
// checks what it leaves: every table with its records unchanged, every index
// file either as it was or rebuilt completely.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/util/sound.h"
#include "platform/table/table_dump.h"
#include "util/tabletools/reindex_run.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv::reindex {
namespace {

namespace fs = std::filesystem;
using plat::Value;
using plat::table::TableEngine;

constexpr int kTables = 5;
constexpr int kReindexKillRecords = 20000;
constexpr int kStaleRecords = 1500;
constexpr int kReindexKillKills = 100;

std::string ReindexKillReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The "seq" lines of a dump: each order's walk.
std::string Walks(const std::string& dump) {
  std::string walks;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("seq ", 0) == 0) walks += line + "\n";
  }
  return walks;
}

class ReindexKillTest : public TableToolsTest {
 protected:
  void SetUp() override {
    TableToolsTest::SetUp();
    old_player_ = SetTonePlayer([](const Tone&) {});
    daten_ = root_ / "F" / "ALLGEM" / "DATEN";
  }
  void TearDown() override {
    SetTonePlayer(old_player_);
    TableToolsTest::TearDown();
  }

  std::string TableName(int t) const { return "TAB" + std::to_string(t); }

  // Tables with two or three NTX orders, then records appended behind the
  // orders' backs, so that a rebuild changes every index file.
  void BuildFixture() {
    std::mt19937 random(7);
    std::vector<TableRegistryRow> registry;
    const char* expressions[] = {"NR", "UPPER(NAME)", "NAME+NR"};
    for (int t = 1; t <= kTables; ++t) {
      const std::string name = TableName(t);
      const std::string dbf = std::string(R"(F:\ALLGEM\DATEN\)") + name + ".DBF";
      std::vector<std::vector<Value>> rows;
      for (int i = 0; i < kReindexKillRecords + kStaleRecords; ++i) {
        char nr[12];
        std::snprintf(nr, sizeof nr, "%06u", static_cast<unsigned>(random() % 1000000));
        rows.push_back({Value(nr), Value("Name " + std::to_string(random() % 5000))});
      }
      const std::vector<std::vector<Value>> first(rows.begin(), rows.begin() + kReindexKillRecords);
      MakeTable(dbf, {{"NR", 'C', 6, 0}, {"NAME", 'C', 16, 0}}, first);
      const int keys = 2 + t % 2;
      for (int k = 1; k <= keys; ++k) {
        MakeNtx(dbf, std::string(R"(F:\ALLGEM\DATEN\)") + name + "K" + std::to_string(k) + ".NTX",
                expressions[k - 1]);
      }
      auto area = OpenTable(dbf);
      for (int i = kReindexKillRecords; i < kReindexKillRecords + kStaleRecords; ++i) {
        ASSERT_TRUE(area->AppendBlank().ok());
        ASSERT_TRUE(area->Put(1, rows[i][0]).ok());
        ASSERT_TRUE(area->Put(2, rows[i][1]).ok());
      }
      ASSERT_TRUE(area->Close().ok());
      registry.push_back({name, keys, R"(F:\ALLGEM\DATEN\)"});
    }
    SetTableRegistry(registry);
    fs::copy(daten_, root_ / "fixture", fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(daten_)) {
      old_bytes_[e.path().filename().string()] = ReindexKillReadBytes(e.path());
    }
  }

  void RestoreFixture() {
    fs::remove_all(daten_);
    fs::copy(root_ / "fixture", daten_, fs::copy_options::recursive);
  }

  std::vector<fs::path> IndexFiles(int t) const {
    std::vector<fs::path> files;
    for (int k = 1; k <= 3; ++k) {
      const fs::path f = daten_ / (TableName(t) + "K" + std::to_string(k) + ".NTX");
      if (fs::exists(f) || old_bytes_.count(f.filename().string())) files.push_back(f);
    }
    return files;
  }

  std::string DumpOf(const fs::path& dbf, const std::vector<fs::path>& indexes) {
    plat::Result<std::string> dump = plat::table::DumpTable(dbf, indexes);
    return dump.ok() ? *dump : "error: " + dump.status().message();
  }

  // The run itself, quietly: every box takes its default answer.
  static int RunQuietly() {
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    ReindexState state;
    return All_Reindex(state);
  }

  // Checks the data folder after a run that may have been cut short. Bytes
  // are compared first; only a file that differs from both the old and the
  // rebuilt one is opened and walked.
  void CheckAfterKill(unsigned seed, int kill) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill));
    for (int t = 1; t <= kTables; ++t) {
      const fs::path dbf = daten_ / (TableName(t) + ".DBF");
      if (ReindexKillReadBytes(dbf) != old_bytes_[dbf.filename().string()]) {
        EXPECT_EQ(DumpOf(dbf, {}), table_dumps_[t]) << dbf;
      }
      for (const fs::path& index : IndexFiles(t)) {
        const std::string bytes = ReindexKillReadBytes(index);
        const std::string name = index.filename().string();
        if (bytes == old_bytes_[name] || bytes == rebuilt_bytes_[name]) continue;
        EXPECT_EQ(Walks(DumpOf(dbf, {index})), rebuilt_walks_[name]) << index;
      }
    }
  }

  fs::path daten_;
  std::map<std::string, std::string> old_bytes_;
  std::map<int, std::string> table_dumps_;
  std::map<std::string, std::string> rebuilt_walks_;
  std::map<std::string, std::string> rebuilt_bytes_;
  TonePlayer old_player_;
};

TEST_F(ReindexKillTest, EveryIndexIsOldOrCompleteAfterAKill) {
  BuildFixture();
  for (int t = 1; t <= kTables; ++t) {
    table_dumps_[t] = DumpOf(daten_ / (TableName(t) + ".DBF"), {});
  }
  // An uninterrupted run: what a rebuilt index walks, and how long it takes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunQuietly(), kTables);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  for (int t = 1; t <= kTables; ++t) {
    for (const fs::path& index : IndexFiles(t)) {
      const std::string walks = Walks(DumpOf(daten_ / (TableName(t) + ".DBF"), {index}));
      ASSERT_NE(walks, Walks(DumpOf(root_ / "fixture" / (TableName(t) + ".DBF"),
                                    {root_ / "fixture" / index.filename()})))
          << "the fixture's index should be stale";
      rebuilt_walks_[index.filename().string()] = walks;
      rebuilt_bytes_[index.filename().string()] = ReindexKillReadBytes(index);
    }
  }

  const char* env_seed = std::getenv("JUV_KILL_SEED");
  const unsigned seed = env_seed != nullptr
                            ? static_cast<unsigned>(std::strtoul(env_seed, nullptr, 10))
                            : static_cast<unsigned>(std::random_device()());
  std::printf("reindex kill test: seed %u (JUV_KILL_SEED), run %lld us\n", seed,
              static_cast<long long>(took));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delay(0, took + took / 5);
  for (int kill = 1; kill <= kReindexKillKills; ++kill) {
    RestoreFixture();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RunQuietly();
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    CheckAfterKill(seed, kill);
    if (HasFailure()) break;
    // Now and then the next run finishes the job and clears what was left.
    if (kill % 10 == 0) {
      ASSERT_EQ(RunQuietly(), kTables);
      for (const auto& e : fs::directory_iterator(daten_)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("_NEU"), std::string::npos) << name;
        if (rebuilt_walks_.count(name)) {
          const std::string table = name.substr(0, name.find('K'));
          EXPECT_EQ(Walks(DumpOf(daten_ / (table + ".DBF"), {e.path()})), rebuilt_walks_[name]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace juv::reindex
