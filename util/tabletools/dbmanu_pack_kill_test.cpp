// Kills a child process that packs a table through the manual table editor
// at random moments and checks what it leaves: the table as it was or
// packed, never a mixture, and its memo file untouched.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/table/test_orders_whole.h"
#include "util/tabletools/dbmanu_pack.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

namespace fs = std::filesystem;
using plat::Value;

constexpr int kRecords = 20000;
constexpr int kKills = 60;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PackKillTest : public DbManuTest {
 protected:
  void BuildFixture() {
    std::mt19937 random(11);
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < kRecords; ++i) {
      char nr[16];
      std::snprintf(nr, sizeof nr, "%06u", static_cast<unsigned>(random() % 1000000));
      rows.push_back({Value(nr), Value("Name " + std::to_string(random() % 5000))});
    }
    MakeTable(Path("PACKT.DBF"), {{"NR", 'C', 6, 0}, {"NAME", 'C', 16, 0}, {"NOTIZ", 'M', 10, 0}},
              rows);
    MakeNtx(Path("PACKT.DBF"), Path("PACKTK1.NTX"), "NR");
    MakeNtx(Path("PACKT.DBF"), Path("PACKTK2.NTX"), "UPPER(NAME)+NR");
    {
      auto area = OpenTable(Path("PACKT.DBF"), {Path("PACKTK1.NTX"), Path("PACKTK2.NTX")});
      for (plat::table::RecNo r = 1; r <= kRecords; r += 3) {
        ASSERT_TRUE(area->Goto(r).ok());
        ASSERT_TRUE(*area->LockRecord());
        ASSERT_TRUE(
            area->Put("NOTIZ", Value(plat::Value::Memo{"Notiz " + std::to_string(r)})).ok());
        if (r % 2 == 1) {
          ASSERT_TRUE(area->Delete().ok());
        }
      }
      ASSERT_TRUE(area->Close().ok());
    }
    SetTableRegistry({{"PACKT", 2, kDaten}});
    daten_ = root_ / "F" / "ALLGEM" / "DATEN";
    fs::copy(daten_, root_ / "fixture", fs::copy_options::recursive);
    old_dbf_ = ReadBytes(daten_ / "PACKT.DBF");
    old_memo_ = ReadBytes(daten_ / "PACKT.DBT");
  }

  void RestoreFixture() {
    fs::remove_all(daten_);
    fs::copy(root_ / "fixture", daten_, fs::copy_options::recursive);
  }

  // The pack through the editor, quietly: every box takes its default.
  static void PackQuietly() {
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    DbManuState s;
    s.cPfad = Path("PACKT.DBF");
    Datei_Operation(s, "EXCLUSIVE");
    s.lPACK_OK = true;
    Datei_Operation(s, "PACKEN");
    Close_Dateien(s);
  }

  fs::path daten_;
  std::string old_dbf_;
  std::string old_memo_;
};

TEST_F(PackKillTest, TableIsOldOrPackedAfterAKill) {
  BuildFixture();
  const auto start = std::chrono::steady_clock::now();
  PackQuietly();
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  const std::string packed = ReadBytes(daten_ / "PACKT.DBF");
  ASSERT_NE(packed, old_dbf_);
  ASSERT_LT(packed.size(), old_dbf_.size());
  EXPECT_EQ(ReadBytes(daten_ / "PACKT.DBT"), old_memo_);

  const char* env_seed = std::getenv("JUV_KILL_SEED");
  const unsigned seed = env_seed != nullptr
                            ? static_cast<unsigned>(std::strtoul(env_seed, nullptr, 10))
                            : static_cast<unsigned>(std::random_device()());
  std::printf("pack kill test: seed %u (JUV_KILL_SEED), run %lld us\n", seed,
              static_cast<long long>(took));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delay(0, took + took / 5);
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill));
    RestoreFixture();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PackQuietly();
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string dbf = ReadBytes(daten_ / "PACKT.DBF");
    EXPECT_TRUE(dbf == old_dbf_ || dbf == packed) << "a table neither old nor packed";
    EXPECT_EQ(ReadBytes(daten_ / "PACKT.DBT"), old_memo_);
    if (HasFailure()) break;
    if (kill % 10 == 0) {
      // The next pack clears what a killed one left behind.
      PackQuietly();
      EXPECT_EQ(ReadBytes(daten_ / "PACKT.DBF"), packed);
      EXPECT_FALSE(fs::exists(daten_ / "PACKT.PACK"));
    }
  }
}

// A pack killed after the packed table took the old one's place, before its
// indexes followed: the next open must not walk the old indexes over the
// packed records, and the next pack finishes and leaves no folder behind.
TEST_F(PackKillTest, KillBetweenTheRenamesLeavesWholeOrders) {
  BuildFixture();
  PackQuietly();
  const std::string packed = ReadBytes(daten_ / "PACKT.DBF");
  for (const char* killed_after : {"PACKT.DBF", "PACKT.DBT", "PACKTK1.NTX"}) {
    SCOPED_TRACE(std::string("killed after ") + killed_after);
    RestoreFixture();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetAfterPackRename([&](const std::string& file) {
        if (file.size() >= std::strlen(killed_after) &&
            file.compare(file.size() - std::strlen(killed_after), std::string::npos,
                         killed_after) == 0) {
          ::kill(::getpid(), SIGKILL);
        }
      });
      PackQuietly();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(daten_ / "PACKT.DBF"), packed);

    PackQuietly();
    EXPECT_EQ(ReadBytes(daten_ / "PACKT.DBF"), packed);
    EXPECT_FALSE(fs::exists(daten_ / "PACKT.PACK"));
    auto area = OpenTable(Path("PACKT.DBF"), {Path("PACKTK1.NTX"), Path("PACKTK2.NTX")});
    ASSERT_NE(area, nullptr);
    plat::table::ExpectOrdersWhole(*area, 2);
  }
}

}  // namespace
}  // namespace juv::dbmanu
