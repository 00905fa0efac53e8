#include "framework/base/app_quit.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "framework/base/responder.h"

namespace juv {
namespace {

std::mutex g_mutex;
std::function<void()> g_cleanup;  // guarded by g_mutex
std::atomic<bool> g_quitting{false};
std::atomic<bool> g_normal_end{false};
std::vector<std::string> g_end_reason;  // guarded by g_mutex
std::vector<std::string> g_unshown_error;  // guarded by g_mutex
int g_end_status = 0;                   // guarded by g_mutex

}  // namespace

void APPQUIT() {
  std::function<void()> cleanup;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    cleanup = g_cleanup;
  }
  // A window closed by the clean-up may itself end in APPQUIT; it must not
  // start the clean-up again.
  if (cleanup && !g_quitting.exchange(true)) {
    struct Reset {
      ~Reset() { g_quitting.store(false); }
    } reset;
    cleanup();
  }
  CurrentResponder().AppQuit(0);
  throw ProgramEnd(0);  // a responder that returned; the program ends all the same
}

void NoteNormalEnd() { g_normal_end = true; }
bool NormalEndNoted() { return g_normal_end; }
void ForgetNormalEnd() {
  g_normal_end = false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_end_reason.clear();
  g_unshown_error.clear();
  g_end_status = 0;
}

void NoteFailingEndReason(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_end_reason = std::move(lines);
}

std::vector<std::string> TakeFailingEndReason() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_end_reason, {});
}

void NoteUnshownError(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_unshown_error = std::move(lines);
}

std::vector<std::string> TakeUnshownError() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_unshown_error, {});
}

void NoteFailingEndStatus(int status) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_end_status = status;
}

int TakeFailingEndStatus() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_end_status, 0);
}

void SetAppQuitCleanup(std::function<void()> cleanup) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cleanup = std::move(cleanup);
}

}  // namespace juv
