#include "platform/table/change_slots.h"

namespace plat::table {

Result<uint32_t> ChangeSlots::ReadBits(const TableFile& file) const {
  uint8_t b[4];
  Status s = file.ReadAt(bits_offset_, b, sizeof b);
  if (!s.ok()) return s;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

Status ChangeSlots::WriteBits(TableFile& file, uint32_t bits) {
  const uint8_t b[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                        static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  return file.WriteAt(bits_offset_, b, sizeof b);
}

Result<uint32_t> ChangeSlots::Claim(TableFile& file) {
  Result<uint32_t> bits = ReadBits(file);
  if (!bits.ok()) return bits;
  for (int slot = 0; slot < kChangeSlots; ++slot) {
    const uint32_t bit = uint32_t{1} << slot;
    if (*bits & bit) continue;
    // A clear bit's lock is free under the index lock, unless its writer
    // is just giving it up; then the next slot will do.
    Result<bool> got = file.TryLockWrite(lock_base_ + static_cast<uint64_t>(slot), 1);
    if (!got.ok()) return got.status();
    if (!*got) continue;
    // Lock before bit: whoever sees the bit also sees its writer alive.
    Status s = WriteBits(file, *bits | bit);
    if (!s.ok()) {
      (void)file.Unlock(lock_base_ + static_cast<uint64_t>(slot), 1);
      return s;
    }
    slot_ = slot;
    return *bits | bit;
  }
  return Status::Locked(file.path().string() +
                        ": too many unfinished record changes; the index must be rebuilt");
}

Result<uint32_t> ChangeSlots::ReleaseFrom(TableFile& file, bool keep_bit, uint64_t index_lock) {
  if (slot_ < 0) {
    if (index_lock != kNoLock) (void)file.Unlock(index_lock, 1);
    return ReadBits(file);
  }
  const uint64_t lock = lock_base_ + static_cast<uint64_t>(slot_);
  Result<uint32_t> bits = ReadBits(file);
  Status s = bits.status();
  uint32_t now = bits.ok() ? *bits : 0;
  if (s.ok() && !keep_bit) {
    now &= ~(uint32_t{1} << slot_);
    s = WriteBits(file, now);
  }
  // Without a clear bit the lock goes all the same: a bit left set with no
  // lock is the damage mark the next open looks for.
  if (index_lock == kNoLock) {
    (void)file.Unlock(lock, 1);
  } else if (!file.Unlock(index_lock, lock + 1 - index_lock).ok()) {
    (void)file.Unlock(lock, 1);
    (void)file.Unlock(index_lock, 1);
  }
  slot_ = -1;
  if (!s.ok()) return s;
  return now;
}

Result<uint32_t> ChangeSlots::DeadBits(TableFile& file) const {
  Result<uint32_t> bits = ReadBits(file);
  if (!bits.ok()) return bits;
  uint32_t dead = 0;
  for (int slot = 0; slot < kChangeSlots; ++slot) {
    const uint32_t bit = uint32_t{1} << slot;
    if (!(*bits & bit) || slot == slot_) continue;
    Result<bool> alive = file.LockedByOther(lock_base_ + static_cast<uint64_t>(slot), 1);
    if (!alive.ok()) return alive.status();
    if (!*alive) dead |= bit;
  }
  return dead;
}

Result<uint32_t> ChangeSlots::Clear(TableFile& file, uint32_t bits) {
  Result<uint32_t> now = ReadBits(file);
  if (!now.ok() || (*now & bits) == 0) return now;
  Status s = WriteBits(file, *now & ~bits);
  if (!s.ok()) return s;
  return *now & ~bits;
}

}  // namespace plat::table
