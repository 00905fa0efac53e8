// NtxIndex: the header page (parse, encode, write, the change counter and
// the "change in progress" mark), the locks of an operation, and the
// record change slots.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/table/ntx_index.h"

namespace plat::table {
namespace {

using ntx::Get16;
using ntx::Get32;
using ntx::Put16;
using ntx::Put32;

}  // namespace

// ---------------------------------------------------------------------------
// Header

Status NtxIndex::ParseHeader(const uint8_t* h, bool first) {
  const uint16_t sig = Get16(h + ntx::kOffSignature);
  // A variant of the format this program does not know is another
  // program's index (kept as it is), but only when the rest of the header
  // holds together; otherwise the file is damaged.
  bool unknown_variant = false;
  if (sig != ntx::kSignatureOld) {
    if ((sig & ntx::kSignatureBaseMask) != ntx::kSignature) {
      return Corrupt("not an NTX index (signature " + std::to_string(sig) + ")");
    }
    unknown_variant = (sig & ~(ntx::kSignatureBaseMask | ntx::kSignatureHarmlessBits)) != 0;
  }
  const int item_size = Get16(h + ntx::kOffItemSize);
  const int key_size = Get16(h + ntx::kOffKeySize);
  const int max_items = Get16(h + ntx::kOffMaxItems);
  const uint32_t root = Get32(h + ntx::kOffRoot);
  const uint32_t free_head = Get32(h + ntx::kOffFree);
  if (key_size < 1 || key_size > ntx::kMaxKeySize || item_size != key_size + ntx::kItemHeader) {
    return Corrupt("bad key size in header");
  }
  if (max_items < 2 ||
      ntx::FirstSlotOffset(max_items) + (max_items + 1) * item_size > static_cast<int>(kPageSize)) {
    return Corrupt("bad page capacity in header");
  }
  if (root < kPageSize || root % kPageSize != 0 || free_head % kPageSize != 0) {
    return Corrupt("bad root or free page offset in header");
  }
  if (unknown_variant) {
    return Status::NotSupported(file_.path().string() + ": NTX-Variante " + std::to_string(sig) +
                                " wird hier nicht gelesen");
  }
  if (std::memcmp(h + ntx::kOffDirtyMark, ntx::kDirtyMagic, 4) == 0 &&
      Get16(h + ntx::kOffDirtyMark + 4) == Get16(h + ntx::kOffVersion)) {
    // At open the index still opens, so that it can be rebuilt; until then
    // every other use refuses it.
    if (!first && !rebuilding_) {
      return Corrupt("a change was interrupted; the index must be rebuilt");
    }
    interrupted_ = Corrupt("a change was interrupted; the index must be rebuilt");
  }
  auto text = [&](int offset) {
    const char* p = reinterpret_cast<const char*>(h + offset);
    return std::string(p, strnlen(p, ntx::kExpressionSize - 1));
  };
  if (first) {
    signature_ = sig;
    SetPageLayout(key_size, item_size, max_items);
    key_decimals_ = Get16(h + ntx::kOffKeyDecimals);
    key_expression_ = text(ntx::kOffKeyExpression);
    unique_ = h[ntx::kOffUnique] != 0;
    descending_ = h[ntx::kOffDescending] != 0;
    if (sig & ntx::kSignatureForBit) for_expression_ = text(ntx::kOffForExpression);
  } else if (key_size != key_size_ || max_items != max_items_ ||
             (h[ntx::kOffDescending] != 0) != descending_) {
    return Corrupt("the index was replaced by one of another layout");
  }
  version_ = Get16(h + ntx::kOffVersion);
  long_version_ = Get32(h + ntx::kOffLongVersion);
  root_ = root;
  free_head_ = free_head;
  std::memcpy(header_, h, kPageSize);
  header_on_disk_ = true;
  return Status::Ok();
}

void NtxIndex::EncodeHeader(uint8_t* h, bool marked) const {
  Put16(h + ntx::kOffVersion, version_);
  Put32(h + ntx::kOffLongVersion, long_version_);
  Put32(h + ntx::kOffRoot, root_);
  Put32(h + ntx::kOffFree, free_head_);
  if (marked) {
    std::memcpy(h + ntx::kOffDirtyMark, ntx::kDirtyMagic, 4);
    Put16(h + ntx::kOffDirtyMark + 4, version_);
  } else {
    std::memset(h + ntx::kOffDirtyMark, 0, 6);
  }
}

// The header bytes a change moves: the counter, root and free list in
// front, the wide counter and the mark at the back (the change slots
// between them).
static_assert(ntx::kOffVersion == 2 && ntx::kOffRoot == 4 && ntx::kOffFree == 8 &&
              ntx::kOffLongVersion == 1008 && ntx::kOffChangeSlots == 1012 &&
              ntx::kOffDirtyMark == 1016);
constexpr size_t kFront = 2, kFrontEnd = 12, kBack = 1008, kBackEnd = 1022;

Status NtxIndex::WriteHeader(bool marked) {
  // Kept, to be put back should the write fail.
  uint8_t front_before[kFrontEnd - kFront], back_before[kBackEnd - kBack];
  std::memcpy(front_before, header_ + kFront, sizeof front_before);
  std::memcpy(back_before, header_ + kBack, sizeof back_before);
  EncodeHeader(header_, marked);
  Status s;
  if (!header_on_disk_) {
    s = file_.WriteAt(0, header_, kPageSize);
  } else {
    // The file holds the rest already. A mark counts only with the counter
    // in front: a marked header goes back first, a clean one front first,
    // so that in between the mark stands or the old header does.
    auto front = [&] { return file_.WriteAt(kFront, header_ + kFront, kFrontEnd - kFront); };
    auto back = [&] { return file_.WriteAt(kBack, header_ + kBack, kBackEnd - kBack); };
    s = marked ? back() : front();
    if (s.ok()) s = marked ? front() : back();
  }
  header_on_disk_ = s.ok();
  if (!s.ok()) {
    std::memcpy(header_ + kFront, front_before, sizeof front_before);
    std::memcpy(header_ + kBack, back_before, sizeof back_before);
    return s;
  }
  marked_ = marked;
  header_dirty_ = false;
  return s;
}

Status NtxIndex::LoadHeader() {
  // A writer elsewhere may be half-way through a change: look only under the
  // index lock, as every operation does.
  if (mode_ == ShareMode::kExclusive) return LoadHeaderLocked();
  Status s = file_.LockRead(kLockOffset, 1);
  if (!s.ok()) return s;
  s = LoadHeaderLocked();
  (void)file_.Unlock(kLockOffset, 1);
  return s;
}

Status NtxIndex::LoadHeaderLocked() {
  uint8_t h[kPageSize];
  Status s = file_.ReadAt(0, h, kPageSize);
  if (!s.ok()) {
    return s.kind() == Status::Kind::kCorruption ? Corrupt("too short for an NTX index") : s;
  }
  s = ParseHeader(h, true);
  if (!s.ok()) return s;
  if (interrupted_.ok()) {
    Result<uint32_t> dead = slots_.DeadBits(file_);
    if (!dead.ok()) return dead.status();
    if (*dead != 0)
      interrupted_ = Corrupt("a record change was cut short; the index must be rebuilt");
  }
  if (!interrupted_.ok()) return Status::Ok();  // the tree is not trusted: a rebuild replaces it
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  file_end_ = (*size + kPageSize - 1) / kPageSize * kPageSize;
  if (root_ + kPageSize > file_end_ || (free_head_ != 0 && free_head_ + kPageSize > file_end_)) {
    return Corrupt("root or free page beyond the end of the file");
  }
  Result<Page*> root = GetPage(root_);
  return root.ok() ? Status::Ok() : root.status();
}

Status NtxIndex::InitNew(const NtxCreateOptions& options) {
  SetPageLayout(options.key_length, options.key_length + ntx::kItemHeader,
                ntx::MaxItemsFor(options.key_length + ntx::kItemHeader));
  key_decimals_ = std::clamp(options.key_decimals, 0, key_size_);
  key_expression_ = options.key_expression;
  for_expression_ = options.for_expression;
  unique_ = options.unique;
  descending_ = options.descending;
  signature_ = ntx::kSignature | (for_expression_.empty() ? 0 : ntx::kSignatureForBit);

  std::memset(header_, 0, kPageSize);
  Put16(header_ + ntx::kOffSignature, signature_);
  Put16(header_ + ntx::kOffItemSize, static_cast<uint16_t>(item_size_));
  Put16(header_ + ntx::kOffKeySize, static_cast<uint16_t>(key_size_));
  Put16(header_ + ntx::kOffKeyDecimals, static_cast<uint16_t>(key_decimals_));
  Put16(header_ + ntx::kOffMaxItems, static_cast<uint16_t>(max_items_));
  Put16(header_ + ntx::kOffHalfPage, static_cast<uint16_t>(half_));
  std::memcpy(header_ + ntx::kOffKeyExpression, key_expression_.data(), key_expression_.size());
  header_[ntx::kOffUnique] = unique_ ? 1 : 0;
  header_[ntx::kOffDescending] = descending_ ? 1 : 0;
  std::memcpy(header_ + ntx::kOffForExpression, for_expression_.data(), for_expression_.size());
  version_ = 0;
  root_ = 0;
  free_head_ = 0;
  file_end_ = kPageSize;
  // Marked from the start: a creation cut short leaves a file that is refused.
  return WriteHeader(true);
}

Status NtxIndex::RefreshHeader(bool write) {
  if (write) {
    // Others may have grown the file: its end is asked when a page is appended.
    file_end_ = 0;
    grown_from_ = UINT64_MAX;
  }
  if (header_on_disk_) {
    // Where the bytes every change moves stand as header_ holds them, nobody
    // changed the index since it was read or written.
    uint8_t front[kFrontEnd - kFront], back[kBackEnd - kBack];
    Status s = file_.ReadAt(kFront, front, sizeof front);
    if (s.ok()) s = file_.ReadAt(kBack, back, sizeof back);
    if (!s.ok()) return s;
    if (std::memcmp(front, header_ + kFront, sizeof front) == 0 &&
        std::memcmp(back, header_ + kBack, sizeof back) == 0) {
      return Status::Ok();
    }
  }
  uint8_t h[kPageSize];
  Status s = file_.ReadAt(0, h, kPageSize);
  if (!s.ok()) return s;
  const uint16_t old_version = version_;
  const uint32_t old_long_version = long_version_, old_root = root_, old_free = free_head_;
  s = ParseHeader(h, false);
  if (!s.ok()) return s;
  if (version_ != old_version || long_version_ != old_long_version || root_ != old_root ||
      free_head_ != old_free) {
    pages_.Clear();
    ++generation_;
    ForgetOwnFree();
  }
  return Status::Ok();
}

// Called before the first page of a change is touched.
Status NtxIndex::NoteChange() {
  changing_ = true;
  if (mode_ != ShareMode::kExclusive || marked_) return Status::Ok();
  // Exclusive changes stay in memory until Flush(); the mark makes a crash
  // before then visible instead of leaving an index that silently lacks keys.
  BumpVersion();
  return WriteHeader(true);
}

// The "change in progress" mark over the counter now on disk: the same
// mark an interrupted change leaves, so every reader refuses the file until
// it is created anew, and another writer's next change (which moves the
// counter) is no longer taken for ours.
Status NtxIndex::MarkStale() {
  if (file_.read_only()) return Status::AccessDenied(file_.path().string() + ": opened read-only");
  const bool shared = mode_ != ShareMode::kExclusive;
  Status s = shared ? file_.LockWrite(kLockOffset, 1) : Status::Ok();
  if (!s.ok()) return s;
  uint8_t mark[6];
  std::memcpy(mark, ntx::kDirtyMagic, 4);
  s = file_.ReadAt(ntx::kOffVersion, mark + 4, 2);
  if (s.ok()) s = file_.WriteAt(ntx::kOffDirtyMark, mark, sizeof mark);
  if (shared) (void)file_.Unlock(kLockOffset, 1);
  // Changes still in memory would clear the mark when written: drop them.
  pages_.Clear();
  dirty_order_.clear();
  ++generation_;
  broken_ = Corrupt("an update of the index failed; it must be rebuilt");
  return s;
}

// ---------------------------------------------------------------------------
// Operations and locks

Status NtxIndex::Begin(bool write, bool* locked, bool wait) {
  if (Ready(write)) return Status::Ok();
  if (!broken_.ok()) return broken_;
  if (!interrupted_.ok() && !rebuilding_) return interrupted_;
  if (write && file_.read_only()) {
    return Status::AccessDenied(file_.path().string() + ": opened read-only");
  }
  if (pages_.size() > kCacheLimit) {
    pages_.DropClean();
    ++generation_;  // a path kept by CheckMoves may lead through them
  }
  if (mode_ == ShareMode::kExclusive) return Status::Ok();
  if (write && !wait) {
    Result<bool> got = file_.TryLockWrite(kLockOffset, 1);
    if (!got.ok()) return got.status();
    if (!*got) return Status::Locked(file_.path().string() + ": index in use");
  } else {
    Status s = write ? file_.LockWrite(kLockOffset, 1) : file_.LockRead(kLockOffset, 1);
    if (!s.ok()) return s;
  }
  *locked = true;
  return RefreshHeader(write);
}

void NtxIndex::End(bool locked) {
  if (locked && mode_ != ShareMode::kExclusive) (void)file_.Unlock(kLockOffset, 1);
}

// Every writer moves the counter (or the root or free list) of the header
// once per change: ours before its pages, the other programs' after them.
// Pages cached while the mark stood where it stands now are therefore a
// whole tree from before any change still in progress.
bool NtxIndex::MarkUnchanged() const {
  uint8_t h[12], wide[4];
  return file_.ReadAt(0, h, sizeof h).ok() && Get16(h + ntx::kOffVersion) == version_ &&
         Get32(h + ntx::kOffRoot) == root_ && Get32(h + ntx::kOffFree) == free_head_ &&
         file_.ReadAt(ntx::kOffLongVersion, wide, sizeof wide).ok() && Get32(wide) == long_version_;
}

// ---------------------------------------------------------------------------
// Lock slots

// The new tree holds every record: marks of writers that died are made
// good. Those of live writers stay theirs to clear.
// REQUIRES: the write lock (or an exclusive file).
Status NtxIndex::ClearDeadSlots() {
  Result<uint32_t> dead = slots_.DeadBits(file_);
  if (!dead.ok()) return dead.status();
  if (*dead == 0) return Status::Ok();
  Result<uint32_t> now = slots_.Clear(file_, *dead);
  if (!now.ok()) return now.status();
  Put32(header_ + ntx::kOffChangeSlots, *now);
  return Status::Ok();
}

Status NtxIndex::ReleaseSlot(bool keep_bit) {
  if (!slots_.held()) return Status::Ok();
  const bool shared = mode_ != ShareMode::kExclusive;
  Status s = shared ? file_.LockWrite(kLockOffset, 1) : Status::Ok();
  if (!s.ok()) return s;
  const bool together = shared && !keep_bit;
  Result<uint32_t> bits =
      together ? slots_.ReleaseWithIndexLock(file_, kLockOffset) : slots_.Release(file_, keep_bit);
  if (bits.ok()) Put32(header_ + ntx::kOffChangeSlots, *bits);
  if (shared && !together) (void)file_.Unlock(kLockOffset, 1);
  return bits.status();
}
}  // namespace plat::table
