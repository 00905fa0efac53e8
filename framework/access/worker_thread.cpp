#include "framework/access/worker_thread.h"

#include <chrono>
#include <memory>

#include "framework/access/engines.h"
#include "framework/access/record_primitives.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_notes.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/thread_setup.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/sound.h"
#include "platform/base/runtime_error.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr double kIdleToneHz = 200;
constexpr double kMaxKeepAliveCount = 999999999999.0;  // then it starts again at 1
constexpr int kKeepAliveUserWidth = 20;

void PlayIdleTone() {
  // The player in force plays it; taking it out and putting it back is the
  // only way sound.h offers to reach it.
  TonePlayer player = SetTonePlayer({});
  SetTonePlayer(player);
  if (player) player(Tone{kIdleToneHz, 0});
}

struct KeepAlive {
  std::mutex mutex;
  std::unique_ptr<JUV_ExtraThread> thread;  // guarded by mutex
};

KeepAlive& TheKeepAlive() {
  static KeepAlive keep_alive;
  return keep_alive;
}

}  // namespace

JUV_ExtraThread::JUV_ExtraThread() = default;

JUV_ExtraThread::~JUV_ExtraThread() {
  (void)terminate();
  Wait();
}

void JUV_ExtraThread::start() {
  thread_ = std::thread([this] { execute(); });
}

bool JUV_ExtraThread::terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_all();
  return true;
}

void JUV_ExtraThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

bool JUV_ExtraThread::WaitFor(std::chrono::milliseconds limit) {
  if (!thread_.joinable()) return true;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wake_.wait_for(lock, limit, [this] { return finished_; })) return false;
  }
  thread_.join();
  return true;
}

std::chrono::milliseconds PauseLength(double seconds) {
  if (!(seconds > 0)) return std::chrono::milliseconds(0);
  const double longest = std::chrono::duration<double>(kLongestPause).count();
  if (seconds >= longest) return kLongestPause;
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
}

void JUV_ExtraThread::Pause() {
  const std::chrono::milliseconds length = PauseLength(nIntervall);
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, length, [this] { return terminated_.load(); });
}

void JUV_ExtraThread::OpenTables() {
  for (const ExtraThreadTable& t : aTabellen) {
    // A table that does not open leaves its alias closed; the passes find out.
    (void)JUV_DBF_USE(t.table, t.alias, t.mode);
  }
}

void JUV_ExtraThread::CloseTables() {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  const int current = tables.current();
  for (const ExtraThreadTable& t : aTabellen) CloseAlias(t.alias);
  (void)tables.Select(current);
}

void JUV_ExtraThread::execute() {
  struct Finish {
    JUV_ExtraThread& self;
    ~Finish() {
      {
        std::lock_guard<std::mutex> lock(self.mutex_);
        self.finished_ = true;
      }
      self.wake_.notify_all();
    }
  } finish{*this};
  BeginThread();
  if (oMainWindow().lCharset_ANSI) JUV_ANSI_SETLEXRULE();
  try {
    SessionSet sessions = Connect_To_Server();
    OpenTables();
    while (!terminated_) {
      ++passes_;
      if (bVarBlock) {
        bVarBlock();
      } else {
        PlayIdleTone();
      }
      Pause();
    }
    CloseTables();
    DisconnectSessionSet(sessions);
  } catch (const ProgramEnd&) {
    // The program is ending (a session that did not connect, an unregistered
    // table); the thread's work areas close with the thread.
  } catch (const plat::ErrorBreak&) {
    // A break that no recovery section caught ends this thread only.
  } catch (const std::exception& e) {
    JUV_SYSLOG(std::string("JUV_ExtraThread: ") + e.what(), kErrorLogFile);
  }
}

void JUV_KEEPALIVE() {
  const std::string user = plat::os::GetEnv("USERNAME");
  if (!KeepAliveRunning()) return;
  const std::string key = plat::xbase::PadR(user, kKeepAliveUserWidth);
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (tables.Number("XALIVE") == 0) return;  // the table did not open: skip the pass
  if (!LESEN("XALIVE", 1, plat::Value(key))) {
    // Without its order the seek finds no row, and every pass would add one.
    if (!tables.Select("XALIVE").ok() || tables.Current()->order_count() == 0) return;
    if (!SATZNEU()) return;
    if (!tables.Current()->Put("WIN_USER", plat::Value(key)).ok()) {
      (void)CommitAndUnlock();  // the row's lock is not kept until the next pass
      return;
    }
  } else if (!SATZSPERRE()) {
    return;  // another workstation holds the row: next pass
  }
  plat::table::WorkArea* area = tables.Current();
  plat::Result<plat::Value> count = area->Get("COUNTER");
  double counter = (count.ok() ? count->AsNumber() : 0) + 1;
  if (counter > kMaxKeepAliveCount) counter = 1;
  (void)area->Put("COUNTER", plat::Value(counter));
  (void)area->Put("LOG_DATUM", plat::Value(plat::os::Today()));
  (void)CommitAndUnlock();
}

bool KeepAliveRunning() {
  KeepAlive& keep_alive = TheKeepAlive();
  std::lock_guard<std::mutex> lock(keep_alive.mutex);
  return keep_alive.thread && !keep_alive.thread->terminated();
}

void Connect_To_Main_Server(std::optional<std::string> user, std::optional<plat::Secret> password,
                            bool keep_alive) {
  InstallTableNotes();
  SetMainSessionSet(Connect_To_Server(std::move(user), std::move(password)));
  if (!keep_alive || !plat::os::FileExists(PublicVars().Tonvera + R"(\ALLGEM\DATEN\XALIVE.DBF)")) {
    return;
  }
  auto thread = std::make_unique<JUV_ExtraThread>();
  thread->nIntervall = oMainWindow().nSekunden_Auto_KeepAlive;
  thread->bVarBlock = [] { JUV_KEEPALIVE(); };
  thread->aTabellen = {{"XALIVE", "XALIVE", "SHARED"}};
  JUV_ExtraThread* started = thread.get();
  {
    KeepAlive& state = TheKeepAlive();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.thread = std::move(thread);
  }
  started->start();
}

void Disconnect_From_Main_Server() {
  std::unique_ptr<JUV_ExtraThread> thread;
  {
    KeepAlive& state = TheKeepAlive();
    std::lock_guard<std::mutex> lock(state.mutex);
    thread = std::move(state.thread);
  }
  if (thread) {
    (void)thread->terminate();
    Ampel("ROT", "END KeepAlive...");
    // Waiting is cheap: the pause ends at the request, and the thread closes
    // its own table and sessions before the program goes on.
    if (!thread->WaitFor(kKeepAliveEndLimit)) {
      // Still in a pass that waits for the user: the object must outlive
      // its thread, which ends with the program.
      (void)thread.release();
    }
  }
  SessionSet main = TakeMainSessionSet();
  DisconnectSessionSet(main);
}

}  // namespace juv
