#include "framework/access/worker_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/util/sound.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr const char* kXalive = R"(F:\ALLGEM\DATEN\XALIVE.DBF)";

// Waits, without a time limit that a slow machine could hit, until `done`
// holds; gives up after a minute so a broken thread fails the test.
bool Eventually(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class WorkerThreadTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    SetHostEnv("USERNAME", "tester");
    MakeTable(kXalive,
              {{"WIN_USER", 'C', 20, 0}, {"COUNTER", 'N', 12, 0}, {"LOG_DATUM", 'D', 8, 0}},
              {{std::string(20, 'z'), 5.0, plat::Date()}});
    MakeNtx(kXalive, R"(F:\ALLGEM\DATEN\XALIVEK1.NTX)", "WIN_USER");
    SetTableRegistry({{"XALIVE", 1, R"(F:\ALLGEM\DATEN\)"}});
  }
  void TearDown() override {
    Disconnect_From_Main_Server();
    TableAccessTest::TearDown();
  }

  // The user's row as another reader sees it: {COUNTER, LOG_DATUM}, or
  // nullopt while there is none.
  std::optional<std::pair<double, plat::Date>> Row(const std::string& user) {
    plat::table::TableContext reader;
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(kXalive);
    options.mode = plat::table::ShareMode::kReadOnly;
    options.indexes = {plat::os::HostPath(R"(F:\ALLGEM\DATEN\XALIVEK1.NTX)")};
    if (!reader.Use(options).ok()) return std::nullopt;
    plat::table::WorkArea* area = reader.Current();
    plat::Result<bool> found = area->Seek(plat::Value(plat::xbase::PadR(user, 20)));
    if (!found.ok() || !*found) return std::nullopt;
    return std::make_pair(area->Get("COUNTER")->AsNumber(), area->Get("LOG_DATUM")->AsDate());
  }
};

TEST_F(WorkerThreadTest, RepeatsItsWorkOnItsOwnTablesUntilTerminated) {
  JUV_ExtraThread thread;
  EXPECT_FALSE(thread.terminated());
  EXPECT_EQ(thread.nIntervall, 1);
  thread.nIntervall = 0.01;
  thread.aTabellen = {{"XALIVE", "KA", "READONLY"}};
  std::atomic<bool> own_table{false};
  std::atomic<int> work{0};
  thread.bVarBlock = [&] {
    own_table = plat::table::CurrentTableContext().Find("KA") != nullptr;
    ++work;
  };
  thread.start();
  ASSERT_TRUE(Eventually([&] { return work >= 3; }));
  EXPECT_TRUE(thread.terminate());
  thread.Wait();
  const int passes = thread.passes();
  EXPECT_EQ(work, passes);
  EXPECT_TRUE(own_table);
  EXPECT_EQ(Tables().Find("KA"), nullptr);  // never in the creator's work areas
}

TEST(PauseLengthTest, AnyIntervalGivesAPauseTheClockCanCount) {
  using std::chrono::milliseconds;
  const struct {
    double seconds;
    milliseconds pause;
  } cases[] = {
      {1, milliseconds(1000)},
      {0.01, milliseconds(10)},
      {60, milliseconds(60000)},
      {0, milliseconds(0)},
      {-5, milliseconds(0)},
      {std::nan(""), milliseconds(0)},
      {-std::numeric_limits<double>::infinity(), milliseconds(0)},
      {99999999999, kLongestPause},
      {1e300, kLongestPause},
      {std::numeric_limits<double>::infinity(), kLongestPause},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PauseLength(c.seconds), c.pause) << c.seconds;
  }
}

// An interval far beyond any clock: the thread pauses (and still stops at
// once when told), instead of running pass after pass without a pause.
TEST_F(WorkerThreadTest, HugeIntervalPausesInsteadOfSpinning) {
  JUV_ExtraThread thread;
  thread.nIntervall = 99999999999;
  std::atomic<int> work{0};
  thread.bVarBlock = [&] { ++work; };
  thread.start();
  ASSERT_TRUE(Eventually([&] { return work >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for a second pass
  EXPECT_TRUE(thread.terminate());
  thread.Wait();
  EXPECT_EQ(thread.passes(), 1);
}

TEST_F(WorkerThreadTest, BoundedWaitTellsWhetherThePassEnded) {
  std::mutex mutex;
  std::condition_variable cv;
  bool in_pass = false;
  bool release = false;
  JUV_ExtraThread thread;
  thread.bVarBlock = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    in_pass = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });  // a pass that waits for someone
  };
  thread.start();
  {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return in_pass; });
  }
  (void)thread.terminate();
  EXPECT_FALSE(thread.WaitFor(std::chrono::milliseconds(20)));  // still in its pass
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  cv.notify_all();
  EXPECT_TRUE(thread.WaitFor(std::chrono::minutes(1)));
  EXPECT_EQ(thread.passes(), 1);
}

TEST_F(WorkerThreadTest, UnregisteredTableEndsTheThreadWithTheProgram) {
  responder_.AnswerKey(kKeyReturn);
  JUV_ExtraThread thread;
  thread.nIntervall = 300;
  thread.aTabellen = {{"NIRGENDS", "N", "SHARED"}};
  std::atomic<int> work{0};
  thread.bVarBlock = [&] { ++work; };
  thread.start();
  thread.Wait();  // ends by itself: no terminate
  EXPECT_EQ(work, 0);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Datei ist nicht in aJUVTables: >NIRGENDS<",
                                      "Programm wird abgebrochen!"}));
}

TEST_F(WorkerThreadTest, WithoutWorkItSoundsTheTone) {
  std::mutex mutex;
  std::vector<Tone> played;
  TonePlayer previous = SetTonePlayer([&](const Tone& t) {
    std::lock_guard<std::mutex> lock(mutex);
    played.push_back(t);
  });
  {
    JUV_ExtraThread thread;
    thread.nIntervall = 0.01;
    thread.start();
    ASSERT_TRUE(Eventually([&] { return thread.passes() >= 2; }));
  }  // the destructor stops the thread and waits
  SetTonePlayer(previous);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played[0].frequency, 200);
}

TEST_F(WorkerThreadTest, KeepAliveWritesAtOnceAndStopsWithoutWaitingItsInterval) {
  oMainWindow().nSekunden_Auto_KeepAlive = 300;
  Connect_To_Main_Server(std::nullopt, std::nullopt, true);
  EXPECT_TRUE(KeepAliveRunning());
  ASSERT_TRUE(Eventually([&] { return Row("tester") && Row("tester")->first == 1; }));
  // The thread is in its five-minute pause; stopping it must not wait for it.
  Disconnect_From_Main_Server();
  EXPECT_FALSE(KeepAliveRunning());
  EXPECT_EQ(Row("tester")->first, 1);
  EXPECT_EQ(Row("tester")->second, plat::os::Today());
  EXPECT_EQ(AmpelHint(), "END KeepAlive...");
}

TEST_F(WorkerThreadTest, KeepAliveCountsAndStartsAgainAfterTheLargestCount) {
  SetHostEnv("USERNAME", "ein_sehr_langer_benutzername");
  const std::string user = "ein_sehr_langer_benu";  // cut to 20
  {
    plat::table::TableContext writer;
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(kXalive);
    options.indexes = {plat::os::HostPath(R"(F:\ALLGEM\DATEN\XALIVEK1.NTX)")};
    ASSERT_TRUE(writer.Use(options).ok());
    ASSERT_TRUE(writer.Current()->AppendBlank().ok());
    ASSERT_TRUE(writer.Current()->Put("WIN_USER", plat::Value(user)).ok());
    ASSERT_TRUE(writer.Current()->Put("COUNTER", plat::Value(999999999998.0)).ok());
    ASSERT_TRUE(writer.Current()->Commit().ok());
  }
  oMainWindow().nSekunden_Auto_KeepAlive = 0.01;
  Connect_To_Main_Server(std::nullopt, std::nullopt, true);
  ASSERT_TRUE(Eventually([&] { return Row(user) && Row(user)->first < 999999999998.0; }));
  Disconnect_From_Main_Server();
  // 999999999999, then 1, 2, ...: a few passes at 0.01 s may run before the
  // stop on a slow or loaded machine, but far fewer than a hundred.
  EXPECT_LT(Row(user)->first, 100);
  EXPECT_EQ(Row("zzzzzzzzzzzzzzzzzzzz")->first, 5);  // other users' rows untouched
}

TEST_F(WorkerThreadTest, KeepAlivePassSkipsALockedRowAndWritesNothingWhenStopped) {
  oMainWindow().nSekunden_Auto_KeepAlive = 300;
  Connect_To_Main_Server(std::nullopt, std::nullopt, false);
  EXPECT_FALSE(KeepAliveRunning());  // asked for none
  ASSERT_TRUE(JUV_DBF_USE("XALIVE", "XALIVE", "SHARED"));
  JUV_KEEPALIVE();  // no keep-alive thread: nothing written
  EXPECT_FALSE(Row("tester").has_value());
  Disconnect_From_Main_Server();

  Connect_To_Main_Server(std::nullopt, std::nullopt, true);
  ASSERT_TRUE(Eventually([&] { return Row("tester").has_value(); }));
  plat::table::TableContext other;  // another workstation holds the row
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(kXalive);
  ASSERT_TRUE(other.Use(options).ok());
  ASSERT_TRUE(other.Current()->Goto(2).ok());
  // The lock comes free when the first pass has written the row.
  ASSERT_TRUE(Eventually([&] {
    plat::Result<bool> locked = other.Current()->LockRecord();
    return locked.ok() && *locked;
  }));
  ASSERT_EQ(Row("tester")->first, 1);
  JUV_KEEPALIVE();
  EXPECT_EQ(Row("tester")->first, 1);
  ASSERT_TRUE(other.Current()->Unlock().ok());
  JUV_KEEPALIVE();
  EXPECT_EQ(Row("tester")->first, 2);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// A keep-alive table opened without its order finds no row by key; the pass
// must not add a row each time.
TEST_F(WorkerThreadTest, KeepAliveWithoutItsOrderAddsNoRows) {
  SetTableRegistry({{"XALIVE", 0, R"(F:\ALLGEM\DATEN\)"}});
  oMainWindow().nSekunden_Auto_KeepAlive = 300;
  Connect_To_Main_Server(std::nullopt, std::nullopt, true);
  ASSERT_TRUE(KeepAliveRunning());
  ASSERT_TRUE(JUV_DBF_USE("XALIVE", "XALIVE", "SHARED"));
  JUV_KEEPALIVE();
  JUV_KEEPALIVE();
  Disconnect_From_Main_Server();  // the thread's own pass has ended too
  plat::table::WorkArea* area = Tables().Find("XALIVE");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(*area->RecordCount(), 1u);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

}  // namespace
}  // namespace juv
