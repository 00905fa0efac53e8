#pragma once
// Counts the bytes a test program holds through operator new, so a test can
// say how much memory a piece of work needed at its peak, without timing
// anything. The replaced operators count every allocation of the program;
// AllocationPeak reads the highest count since it was made.
//
// Exactly one source file of a test program defines JUV_COUNT_ALLOCATIONS
// before including this header: that copy defines the program's operator
// new and delete (a second one does not link). A peak made in a program
// without them ends the program instead of measuring nothing.
//
// Thread safety: the counters are atomic; a peak is only meaningful while
// no other thread allocates.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace juv::testing {

inline std::atomic<size_t> held_bytes{0};
inline std::atomic<size_t> peak_bytes{0};

inline void* CountedAlloc(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const size_t now = held_bytes += malloc_usable_size(p);
  size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

inline void CountedFree(void* p) {
  if (p == nullptr) return;
  held_bytes -= malloc_usable_size(p);
  std::free(p);
}

// The peak of held bytes above those held when it was made.
class AllocationPeak {
 public:
  AllocationPeak() {
    const size_t before = held_bytes.load();
    if (std::make_unique<char[]>(64) && held_bytes.load() == before) {
      std::fputs("AllocationPeak: no counting operator new in this program\n", stderr);
      std::abort();
    }
    start_ = held_bytes.load();
    peak_bytes = start_;
  }
  size_t bytes() const {
    const size_t peak = peak_bytes.load();
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  size_t start_ = 0;
};

}  // namespace juv::testing

#ifdef JUV_COUNT_ALLOCATIONS
void* operator new(size_t size) { return juv::testing::CountedAlloc(size); }
void* operator new[](size_t size) { return juv::testing::CountedAlloc(size); }
void operator delete(void* p) noexcept { juv::testing::CountedFree(p); }
void operator delete[](void* p) noexcept { juv::testing::CountedFree(p); }
void operator delete(void* p, size_t) noexcept { juv::testing::CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { juv::testing::CountedFree(p); }
#endif  // JUV_COUNT_ALLOCATIONS
