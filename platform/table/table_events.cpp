#include "platform/table/table_events.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace plat::table {
namespace {

std::mutex hook_mutex;
std::shared_ptr<const TableEventHook> hook;  // guarded by hook_mutex
// Lets the areas skip the mutex while nobody listens, the usual case.
std::atomic<bool> hook_set{false};

}  // namespace

void SetTableEventHook(TableEventHook new_hook) {
  std::shared_ptr<const TableEventHook> next;
  if (new_hook) next = std::make_shared<const TableEventHook>(std::move(new_hook));
  std::lock_guard<std::mutex> guard(hook_mutex);
  hook = std::move(next);
  hook_set.store(hook != nullptr, std::memory_order_release);
}

void NotifyTableEvent(const TableEvent& event) {
  if (!hook_set.load(std::memory_order_acquire)) return;
  std::shared_ptr<const TableEventHook> current;
  {
    std::lock_guard<std::mutex> guard(hook_mutex);
    current = hook;
  }
  // Called outside the mutex: the hook may take locks of its own, or replace
  // itself, without deadlock.
  if (current) (*current)(event);
}

}  // namespace plat::table
