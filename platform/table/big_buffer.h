#pragma once
// A large scratch buffer for bulk index builds: zero-filled, and backed by
// huge pages where the kernel offers them, so that filling tens of
// megabytes takes one page fault per 2 MiB instead of one per 4 KiB.
// Throws std::bad_alloc when the memory cannot be had, as a vector would.
// One owner; no copies.

#include <cstddef>
#include <cstdint>

namespace plat::table {

class BigBuffer {
 public:
  explicit BigBuffer(size_t size);
  ~BigBuffer();
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  friend void* AllocateBig(size_t bytes);
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
};

// Asks for huge pages in the whole 2 MiB steps of [p, p + bytes) that are not
// touched yet (memory of a string or vector just reserved); a hint only.
void AdviseHugePages(void* p, size_t bytes);

// For vectors of bulk builds: blocks of 2 MiB and more come from huge
// pages (see BigBuffer), smaller ones from the heap.
void* AllocateBig(size_t bytes);
void FreeBig(void* p, size_t bytes);

template <typename T>
struct BigAllocator {
  using value_type = T;
  BigAllocator() = default;
  template <typename U>
  BigAllocator(const BigAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateBig(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeBig(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const BigAllocator<U>&) const {
    return true;
  }
};

}  // namespace plat::table
