#pragma once
// Record change marks of one index order: which writers may be half-way
// through a record change that this order is part of.
//
// A record change writes the record first and the keys of its orders after;
// a writer killed in between leaves an order that lacks the record. So,
// before the record is written, the writer takes a slot: it sets one bit of a
// 32-bit word in the order's header (bytes other programs leave alone) and
// holds a write lock on that slot's byte of the index file (an OFD lock, far
// beyond the ranges other programs lock). Once every order holds the change,
// it clears the bit and gives the lock up.
// A set bit whose lock nobody holds is a writer that died (or failed) in
// between: the order may lack a record until it is rebuilt. Unlike the
// change counter, nothing another program does clears such a bit.
// Bits are read and written under the order's index write lock (or in a file
// opened exclusively), so a set bit and its held lock go together for every
// reader that holds the index lock.
// A ChangeSlots belongs to one order, so to one thread.

#include <cstdint>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/table/table_file.h"

namespace plat::table {

// Where the slot locks of index files begin: beyond every range the xBase
// lock conventions use, so no other program's lock meets them.
inline constexpr uint64_t kChangeSlotLockBase = uint64_t{1} << 32;
inline constexpr int kChangeSlots = 32;

class ChangeSlots {
 public:
  // `bits_offset`: the 4 header bytes (little-endian) that hold the bits;
  // `lock_base`: the byte of slot 0's lock, slot i locks lock_base + i.
  ChangeSlots(uint64_t bits_offset, uint64_t lock_base)
      : bits_offset_(bits_offset), lock_base_(lock_base) {}

  // Takes a free slot: its lock, then its bit on disk. Answers the bits as
  // now written. Busy when every slot is taken.
  // REQUIRES: the index write lock (or an exclusive file); no slot held.
  Result<uint32_t> Claim(TableFile& file);
  // Clears the held slot's bit on disk and gives up its lock. Answers the
  // bits as now written. With `keep_bit`, the bit stays: the change did not
  // reach every order, and the bit without its lock marks the damage.
  // REQUIRES: the index write lock (or an exclusive file).
  Result<uint32_t> Release(TableFile& file, bool keep_bit = false) {
    return ReleaseFrom(file, keep_bit, kNoLock);
  }
  // Release that gives up, in the same call, the index lock at `index_lock`
  // (below the slot locks), which the caller holds: one system call
  // instead of two. Should that call fail, the two go one by one.
  // REQUIRES: the index write lock at `index_lock`; the file's description
  // holds no other lock from there up to the slot's.
  Result<uint32_t> ReleaseWithIndexLock(TableFile& file, uint64_t index_lock) {
    return ReleaseFrom(file, false, index_lock);
  }
  // The set bits whose writer is gone: nobody holds their lock. The slot this
  // object holds does not count.
  // REQUIRES: the index lock, read or write (or an exclusive file).
  Result<uint32_t> DeadBits(TableFile& file) const;
  // Clears the bits in `bits` on disk (after a rebuild that makes good what
  // their writers missed). Answers the bits as now written.
  // REQUIRES: the index write lock (or an exclusive file).
  Result<uint32_t> Clear(TableFile& file, uint32_t bits);

  bool held() const { return slot_ >= 0; }
  uint64_t bits_offset() const { return bits_offset_; }

 private:
  static constexpr uint64_t kNoLock = ~uint64_t{0};
  Result<uint32_t> ReleaseFrom(TableFile& file, bool keep_bit, uint64_t index_lock);
  Result<uint32_t> ReadBits(const TableFile& file) const;
  Status WriteBits(TableFile& file, uint32_t bits);

  uint64_t bits_offset_;
  uint64_t lock_base_;
  int slot_ = -1;  // the slot this order holds, -1 when none
};

}  // namespace plat::table
