#pragma once
// The step both formats' bulk sorts begin with: entries that agree up to
// some byte are split by that byte into the other buffer, and the groups
// are sorted on up to eight threads, the largest first, each taken by
// whichever thread is free. The groups are disjoint ranges of both buffers,
// so the threads share nothing else. How a group is sorted is the format's.
//
// Thread safety: `sort_group` runs on several threads at once.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/table/run_on_threads.h"

namespace plat::table {

// The threads a bulk sort or build runs on.
inline unsigned BulkSortThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// `digit(i, depth)`: byte `depth` of entry i, in the entries' buffer;
// `place(i, slot)`: moves entry i to `slot` of the other buffer;
// `sort_group(start, count, depth)`: sorts the group of the other buffer
// from `start`, whose entries agree on every byte before `depth`.
// False, with nothing moved, when the entries agree on all `depths` bytes.
// `digit` and `place` are taken by value: their captures then stay in
// registers while `place` writes bytes the compiler cannot tell apart from
// them.
template <typename Digit, typename Place, typename SortGroup>
bool SplitAndSortOnThreads(size_t n, size_t depths, Digit digit, Place place,
                           const SortGroup& sort_group) {
  if (n == 0) return false;
  size_t depth = 0;
  size_t counts[256];
  for (;; ++depth) {
    if (depth == depths) return false;
    std::fill(std::begin(counts), std::end(counts), size_t{0});
    for (size_t i = 0; i < n; ++i) ++counts[digit(i, depth)];
    if (counts[digit(0, depth)] != n) break;
  }
  size_t starts[256];
  size_t sum = 0;
  for (size_t b = 0; b < 256; ++b) {
    starts[b] = sum;
    sum += counts[b];
  }
  size_t fill[256];
  std::memcpy(fill, starts, sizeof fill);
  for (size_t i = 0; i < n; ++i) place(i, fill[digit(i, depth)]++);
  std::vector<size_t> groups;
  for (size_t b = 0; b < 256; ++b) {
    if (counts[b] != 0) groups.push_back(b);
  }
  std::sort(groups.begin(), groups.end(),
            [&](size_t a, size_t b) { return counts[a] > counts[b]; });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t g; (g = next.fetch_add(1)) < groups.size();) {
      sort_group(starts[groups[g]], counts[groups[g]], depth + 1);
    }
  };
  RunOnThreads(BulkSortThreads(), work);
  return true;
}

}  // namespace plat::table
