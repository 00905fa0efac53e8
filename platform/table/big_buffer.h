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
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
};

}  // namespace plat::table
