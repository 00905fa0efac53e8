#include "platform/table/big_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace plat::table {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

BigBuffer::BigBuffer(size_t size) : size_(size) {
  if (size == 0) return;
  mapped_ = (size + kHugePage - 1) / kHugePage * kHugePage;
  // Huge pages need 2 MiB alignment: map a little more and trim both ends.
  const size_t total = mapped_ + kHugePage;
  void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + total, used_end = aligned + mapped_;
  if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
  data_ = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only a hint: without huge pages the buffer works the same, just slower.
  (void)madvise(data_, mapped_, MADV_HUGEPAGE);
#endif
}

void AdviseHugePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const uintptr_t last = (start + bytes) / kHugePage * kHugePage;
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void* AllocateBig(size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  // The buffer's mapping is handed over; FreeBig unmaps it.
  BigBuffer buffer(bytes);
  void* p = buffer.data_;
  buffer.data_ = nullptr;
  return p;
}

void FreeBig(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (bytes < kHugePage) {
    ::operator delete(p);
    return;
  }
  munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
}

BigBuffer::~BigBuffer() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

}  // namespace plat::table
