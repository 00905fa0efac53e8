#pragma once
// Runs one piece of work on up to `threads` threads (this one among them)
// and waits for all: the work takes its share from a counter of its own, so
// when the system gives fewer threads, the ones running do it all.
//
// Thread safety: `work` runs on several threads at once.

#include <system_error>
#include <thread>
#include <vector>

namespace plat::table {

template <typename F>
void RunOnThreads(unsigned threads, const F& work) {
  std::vector<std::thread> pool;
  try {
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads: the ones running and this one share the work.
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace plat::table
