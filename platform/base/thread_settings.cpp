#include "platform/base/thread_settings.h"

#include <mutex>

namespace plat {
namespace {
std::mutex g_main_mutex;
ThreadSettings* g_main = nullptr;  // guarded by g_main_mutex; the main thread's own
}  // namespace

ThreadSettings& CurrentSettings() {
  thread_local ThreadSettings settings;
  return settings;
}

void SetMainThread() {
  std::lock_guard<std::mutex> lock(g_main_mutex);
  g_main = &CurrentSettings();
}

void AdoptMainSettings() {
  ThreadSettings copy;
  {
    std::lock_guard<std::mutex> lock(g_main_mutex);
    if (g_main != nullptr) copy = *g_main;
  }
  CurrentSettings() = copy;
}

}  // namespace plat
