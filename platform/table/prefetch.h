#pragma once
// Asking the processor for memory before it is read, so that the misses of
// a search or a walk overlap instead of following each other. The
// instruction itself: GCC drops a __builtin_prefetch behind a bounds check.

#include <cstddef>

namespace plat::table {

inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const unsigned char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Every 64-byte line of the `size` bytes at `p`.
inline void PrefetchBytes(const void* p, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(p);
#pragma GCC unroll 16
  for (size_t at = 0; at < size; at += 64) PrefetchLine(bytes + at);
}

}  // namespace plat::table
