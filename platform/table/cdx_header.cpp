#include "platform/table/cdx_header.h"

// The header of a tag and of the file: reading and writing it, the file's
// change mark, and the operations of a tag under the index lock.

#include <cstring>

#include "platform/table/cdx_tag.h"

namespace plat::table {

namespace cdx {

Status ReadMark(Shared* shared) {
  uint8_t m[8];
  Status s = shared->file.ReadAt(kHeaderFreeList, m, sizeof m);
  if (!s.ok()) return s;
  const uint32_t free_head = Get32(m);
  const uint32_t count = Get32Big(m + 4);
  if (free_head != shared->free_on_disk || count != shared->change_count) {
    shared->free_head = shared->free_on_disk = free_head;
    shared->change_count = count;
    ++shared->epoch;
    shared->own_free.clear();
    shared->foreign_read = false;
  }
  return Status::Ok();
}

bool MarkUnchanged(Shared* shared) {
  uint8_t m[8];
  return shared->file.ReadAt(kHeaderFreeList, m, sizeof m).ok() &&
         Get32(m) == shared->free_on_disk && Get32Big(m + 4) == shared->change_count;
}

Status WriteMark(Shared* shared) {
  const uint32_t count = shared->change_count + 1;
  uint8_t m[8];
  for (int i = 0; i < 4; ++i) {
    m[i] = static_cast<uint8_t>(shared->free_head >> (8 * i));
    m[4 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
  }
  Status s = shared->file.WriteAt(kHeaderFreeList, m, sizeof m);
  if (s.ok()) {
    shared->change_count = count;
    shared->free_on_disk = shared->free_head;
  }
  return s;
}

Status WriteFreeHead(Shared* shared) {
  if (shared->free_head == shared->free_on_disk) return Status::Ok();
  uint8_t head[4];
  for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(shared->free_head >> (8 * i));
  Status s = shared->file.WriteAt(kHeaderFreeList, head, sizeof head);
  if (s.ok()) shared->free_on_disk = shared->free_head;
  return s;
}

}  // namespace cdx

Status CdxTag::Load() {
  uint8_t h[cdx::kHeaderSize];
  Status s = shared_->file.ReadAt(header_offset_, h, sizeof h);
  if (!s.ok()) return s;
  root_ = cdx::Get32(h + cdx::kHeaderRoot);
  free_list_ = cdx::Get32(h + cdx::kHeaderFreeList);
  counter_ = cdx::Get32(h + cdx::kHeaderCounter);
  key_length_ = cdx::Get16(h + cdx::kHeaderKeyLength);
  options_ = h[cdx::kHeaderOptions];
  descending_ = cdx::Get16(h + cdx::kHeaderDescending) != 0;
  unique_ = (options_ & cdx::kOptionUnique) != 0;
  const char type = static_cast<char>(h[cdx::kHeaderKeyType]);
  set_key_type(type == 'N' || type == 'D' ? type : 'C');
  if (key_length_ < 1 || key_length_ > cdx::kMaxKeyLength || root_ % cdx::kPageSize != 0 ||
      root_ == 0) {
    return Status::Corruption(shared_->file.path().string() + ": bad tag header");
  }
  // A marked tag still opens, so that it can be rebuilt; until then every
  // other use refuses it.
  interrupted_ = Status::Ok();
  if (std::memcmp(h + cdx::kHeaderStaleMark, cdx::kStaleMagic, 4) == 0 &&
      cdx::Get32(h + cdx::kHeaderStaleMark + 4) == counter_) {
    interrupted_ = Status::Corruption(shared_->file.path().string() +
                                      ": an update of a tag failed; the index must be rebuilt");
  } else if (header_offset_ != 0) {
    Result<uint32_t> dead = slots_.DeadBits(shared_->file);
    if (!dead.ok()) return dead.status();
    if (*dead != 0) {
      interrupted_ =
          Status::Corruption(shared_->file.path().string() +
                             ": a record change was cut short; the index must be rebuilt");
    }
  }
  const char* pool = reinterpret_cast<const char*>(h + cdx::kHeaderPool);
  const size_t pool_size = cdx::kHeaderSize - cdx::kHeaderPool;
  key_expression_ = std::string(pool, strnlen(pool, pool_size));
  for_expression_.clear();
  if (options_ & cdx::kOptionFor) {
    size_t at = cdx::Get16(h + cdx::kHeaderKeyPoolLength);
    if (at <= key_expression_.size() || at >= pool_size) at = key_expression_.size() + 1;
    for_expression_ = std::string(pool + at, strnlen(pool + at, pool_size - at));
  }
  DropCache();
  seen_epoch_ = shared_->epoch;
  return Status::Ok();
}

Status CdxTag::WriteFullHeader() {
  uint8_t h[cdx::kHeaderSize] = {};
  cdx::Put32(h + cdx::kHeaderRoot, root_);
  if (header_offset_ == 0) {
    // The file's own header: bytes 4-11 are the file's change mark.
    cdx::Put32(h + cdx::kHeaderFreeList, shared_->free_head);
    for (int i = 0; i < 4; ++i) {
      h[cdx::kHeaderCounter + i] = static_cast<uint8_t>(shared_->change_count >> (24 - 8 * i));
    }
  } else {
    cdx::Put32(h + cdx::kHeaderFreeList, free_list_);
    cdx::Put32(h + cdx::kHeaderCounter, counter_);
  }
  cdx::Put16(h + cdx::kHeaderKeyLength, static_cast<uint16_t>(key_length_));
  h[cdx::kHeaderOptions] = options_;
  h[cdx::kHeaderSignature] = 1;
  cdx::Put16(h + cdx::kHeaderGeometry, cdx::kHeaderSize);
  cdx::Put16(h + cdx::kHeaderGeometry + 2, cdx::kPageSize);
  if (key_type_ != 'C') h[cdx::kHeaderKeyType] = static_cast<uint8_t>(key_type_);
  cdx::Put16(h + cdx::kHeaderDescending, descending_ ? 1 : 0);
  const uint16_t key_len = static_cast<uint16_t>(key_expression_.size() + 1);
  const uint16_t for_len = static_cast<uint16_t>(for_expression_.size() + 1);
  cdx::Put16(h + cdx::kHeaderKeyExprLength, key_len);
  cdx::Put16(h + cdx::kHeaderForExprLength, for_len);
  cdx::Put16(h + cdx::kHeaderKeyPoolLength, key_len);
  std::memcpy(h + cdx::kHeaderPool, key_expression_.data(), key_expression_.size());
  std::memcpy(h + cdx::kHeaderPool + key_len, for_expression_.data(), for_expression_.size());
  header_dirty_ = false;
  Status s = shared_->file.WriteAt(header_offset_, h, sizeof h);
  if (s.ok() && header_offset_ == 0) shared_->free_on_disk = shared_->free_head;
  return s;
}

// Under the lock: drops cached pages when another work area or program
// changed the file since this tag last looked. Other writers move only the
// file's mark, and write a tag's header only when its root changed.
Status CdxTag::Refresh() {
  if (shared_->exclusive) return Status::Ok();
  Status s = cdx::ReadMark(shared_);
  if (!s.ok()) return s;
  if (seen_epoch_ == shared_->epoch) return Status::Ok();
  return ReadHeaderStart();
}

Status CdxTag::ReadHeaderStart() {
  uint8_t h[12];
  Status s = shared_->file.ReadAt(header_offset_, h, sizeof h);
  if (!s.ok()) return s;
  const uint32_t root = cdx::Get32(h);
  if (root % cdx::kPageSize != 0 || root == 0) {
    return Status::Corruption(shared_->file.path().string() + ": bad tag header");
  }
  root_ = root;
  if (header_offset_ != 0) {
    free_list_ = cdx::Get32(h + 4);
    counter_ = cdx::Get32(h + 8);
  }
  DropCache();
  seen_epoch_ = shared_->epoch;
  return Status::Ok();
}

Status CdxTag::Begin(bool write) {
  if (!stale_.ok()) return stale_;
  if (!interrupted_.ok() && !rebuilding_) return interrupted_;
  if (write) {
    Status s = CheckWritable();
    if (!s.ok()) return s;
    // Pages handed out to a staged change of another tag are not on disk yet.
    if (!shared_->exclusive && shared_->staged_tags == 0) shared_->next_page = 0;
  }
  if (budgets_.cache_bytes > cdx::kCacheBudget) {
    Status s = WriteBack();
    if (!s.ok()) return s;
    EvictLeaves();
  }
  return Refresh();
}

Status CdxTag::CheckWritable() const {
  if (shared_->read_only) {
    return Status::AccessDenied(shared_->file.path().string() + ": opened read-only");
  }
  return Status::Ok();
}

// The mark over the counter now on disk; see cdx_format.h. Changes of this
// tag still in memory are dropped: written, they would move the counter
// past the mark.
Status CdxTag::MarkStale() {
  Status s = CheckWritable();
  if (!s.ok()) return s;
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  uint8_t mark[8];
  std::memcpy(mark, cdx::kStaleMagic, 4);
  s = shared_->file.ReadAt(header_offset_ + cdx::kHeaderCounter, mark + 4, 4);
  if (s.ok()) s = shared_->file.WriteAt(header_offset_ + cdx::kHeaderStaleMark, mark, sizeof mark);
  DropCache();
  header_dirty_ = false;
  stale_ = Status::Corruption(shared_->file.path().string() + " tag " + name_ +
                              ": an update failed; the index must be rebuilt");
  return s;
}

}  // namespace plat::table
