#pragma once
// The refresh threads of the tournament window and the monitor. A pass
// reads what the window shows into a plain snapshot on the thread's own
// read-only work areas, leaves it in the window's mailbox (only the newest
// counts) and calls `notify`, which posts an event to the window; the
// window takes the snapshot on the UI thread. The thread never touches a
// widget: this library links no widget code.
//
// Thread safety: Mailbox is shared by the window and its thread; the rest
// is set up on the UI thread before the thread starts.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/worker_thread.h"
#include "util/tournament/anzeige.h"

namespace juv::kicker {

// The latest snapshot, jointly owned by a window and its thread.
template <typename T>
class Mailbox {
 public:
  void Put(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = std::move(value);
  }
  // The newest snapshot since the last Take, if any.
  std::optional<T> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<T> value = std::move(latest_);
    latest_.reset();
    return value;
  }

 private:
  std::mutex mutex_;
  std::optional<T> latest_;  // guarded by mutex_
};

struct TurnierSnapshot {
  RankingCells ranking{};
  std::string picture{};  // the name the rotation has reached
  int pass = 0;           // the thread's passes() while it was read
  bool operator==(const TurnierSnapshot&) const = default;
};

// The tournament window's thread: KTEAMS read-only; each pass the ranking
// and the next picture of `rotation` after `picture`.
std::unique_ptr<JUV_ExtraThread> MakeTurnierRefresh(
    double interval, std::vector<std::string> rotation, std::string picture,
    std::shared_ptr<Mailbox<TurnierSnapshot>> mailbox, std::function<void()> notify);

}  // namespace juv::kicker
