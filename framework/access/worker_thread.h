#pragma once
// JUV_ExtraThread: a background thread that repeats one piece of work at a
// fixed interval until it is told to stop. It sets up its own thread
// settings, asks for its own server sessions, opens its own copies of its
// tables, and closes and disconnects them before it ends.
//
// The keep-alive runs on it: JUV_KEEPALIVE counts up the XALIVE row of the
// current user (USERNAME) at each pass and stamps it with the date.
// Connect_To_Main_Server starts that thread when asked to and XALIVE.DBF
// exists; Disconnect_From_Main_Server stops it and waits for its end.
//
// The pause between passes is interrupted by terminate(), so a thread told
// to stop ends at once instead of after its interval; the stop request is
// looked at before each pass, and a pass that has begun runs to its end.
//
// Thread safety: the creator sets nIntervall, bVarBlock and aTabellen before
// start() and does not touch them afterwards; terminate(), terminated(),
// Wait() and the destructor may be called from any other thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/secret.h"

namespace juv {

// One table the thread opens: {table name, alias, open mode}.
struct ExtraThreadTable {
  std::string table;
  std::string alias;
  std::string mode;
};

// The pause between passes for an interval of `seconds`: none for zero, a
// negative value or no number, at most kLongestPause for any larger value,
// so that no interval overflows the clock's own count and ends the pause
// at once.
inline constexpr std::chrono::hours kLongestPause{24};
std::chrono::milliseconds PauseLength(double seconds);

class JUV_ExtraThread {
 public:
  JUV_ExtraThread();
  // Asks the thread to stop and waits for it.
  ~JUV_ExtraThread();
  JUV_ExtraThread(const JUV_ExtraThread&) = delete;
  JUV_ExtraThread& operator=(const JUV_ExtraThread&) = delete;

  double nIntervall = 1;            // seconds between passes
  std::function<void()> bVarBlock;  // one pass; empty: a 200 Hz tone
  std::vector<ExtraThreadTable> aTabellen;

  // Runs the thread. REQUIRES: not started before.
  void start();
  // Asks the thread to stop; it ends when the running pass (if any) is
  // done. Does not wait. Always true.
  bool terminate();
  bool terminated() const { return terminated_.load(); }
  // Waits until the thread has ended (at once when it never started).
  void Wait();
  // Waits at most `limit`; true when the thread has ended.
  bool WaitFor(std::chrono::milliseconds limit);
  // Passes begun so far.
  int passes() const { return passes_.load(); }

 private:
  void execute();
  void OpenTables();
  void CloseTables();
  // Sleeps nIntervall seconds, or less when terminate() comes.
  void Pause();

  std::atomic<bool> terminated_{false};
  std::atomic<int> passes_{0};
  std::mutex mutex_;
  std::condition_variable wake_;  // the pause and the end
  bool finished_ = false;         // guarded by mutex_
  std::thread thread_;
};

// One keep-alive pass on the alias "XALIVE" of the calling thread. Writes
// nothing when no keep-alive thread runs or it was asked to stop.
void JUV_KEEPALIVE();

// Connects the main thread's session set and, when `keep_alive` and
// <data root>\ALLGEM\DATEN\XALIVE.DBF exists, starts the keep-alive thread
// with the interval nSekunden_Auto_KeepAlive.
void Connect_To_Main_Server(std::optional<std::string> user = std::nullopt,
                            std::optional<plat::Secret> password = std::nullopt,
                            bool keep_alive = true);

// Stops the keep-alive thread (busy light "END KeepAlive...") and waits for
// it, then disconnects the main thread's sessions. A thread that is still
// busy after kKeepAliveEndLimit (a box of its own waiting for the window
// that is ending) is left to end with the program rather than waited for.
inline constexpr std::chrono::seconds kKeepAliveEndLimit{10};
void Disconnect_From_Main_Server();

// True while a keep-alive thread is running and not asked to stop.
bool KeepAliveRunning();

}  // namespace juv
