// NtxIndex: inserts, removals and renumbers of entries, with the splits and
// merges they make; changes staged under the lock; record change brackets.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/ntx_index.h"

namespace plat::table {
namespace {

using ntx::Bounds;
using ntx::Frame;
using ntx::Get32;
using ntx::Page;
using ntx::PrefetchPage;
using ntx::Put16;
using ntx::Put32;

}  // namespace

Status NtxIndex::Insert(std::string_view key, RecNo recno) {
  return Change(key, recno, &NtxIndex::InsertLocked);
}

Status NtxIndex::Replace(std::string_view old_key, std::string_view new_key, RecNo recno) {
  return Change(old_key, recno, &NtxIndex::RemoveLocked, new_key, &NtxIndex::InsertLocked);
}

Status NtxIndex::StepAnyKey(std::string_view key, RecNo recno, ChangeStep step) {
  // Read before anything is written: a page may be taken or freed.
  if (!foreign_read_) {
    Status s = ReadForeignFree();
    if (!s.ok()) return s;
  }
  std::string normalized;
  if (key.size() != static_cast<size_t>(key_size_)) {
    normalized = NormalizeKey(key);
    key = normalized;
  }
  return (this->*step)(key, recno);
}

// One change under the write lock (a step, or two for a key that moves):
// each key brought to the key size, the tree changed, and the pages written
// at once unless the file is ours alone. Two steps touching several pages
// go out under the "change in progress" mark like a split.
Status NtxIndex::Change(std::string_view key, RecNo recno, ChangeStep step,
                        std::string_view second_key, ChangeStep second) {
  const bool end_slot = end_with_change_;
  end_with_change_ = false;
  std::optional<Operation> op;
  if (!Ready(true)) {
    op.emplace(this, true);
    if (!op->status().ok()) return op->status();
  }
  changing_ = false;
  Status s = Step(key, recno, step);
  if (s.ok() && second != nullptr) s = Step(second_key, recno, second);
  ++generation_;  // the step moved the page stack: the cursor finds its entry again
  if (!s.ok()) return changing_ && broken_.ok() ? Fail(s) : s;
  if (mode_ != ShareMode::kExclusive || dirty_order_.size() > kDirtyLimit) {
    s = WriteChanges(false);
  }
  if (s.ok() && end_slot && mode_ != ShareMode::kExclusive && slots_.held()) {
    // The order holds the record's change: its mark goes under the same
    // lock, and the slot's lock goes with the index lock in one call.
    static_assert(kLockOffset < kChangeSlotLockBase, "one unlock spans both");
    Result<uint32_t> bits = slots_.ReleaseWithIndexLock(file_, kLockOffset);
    op->Released();
    if (bits.ok()) Put32(header_ + ntx::kOffChangeSlots, *bits);
    s = bits.status();
  }
  return s;
}

// The steps of Change, kept in memory under the write lock until the record
// and the other orders' pages are ready to go out with them.
Status NtxIndex::Stage(const KeyMove* moves, size_t count, bool wait) {
  staged_end_slot_ = end_with_change_;
  end_with_change_ = false;
  bool locked = false;
  Status s = Begin(true, &locked, wait);
  if (!s.ok()) {
    End(locked);
    return s;
  }
  changing_ = false;
  // The old entries must be there: an order that holds the record under
  // another key is not ours to follow, and a second entry is never added.
  require_entry_ = true;
  if (!foreign_read_) s = ReadForeignFree();
  for (size_t i = 0; s.ok() && i < count; ++i) {
    const KeyMove& m = moves[i];
    if (m.renumber_to != 0) {
      std::string normalized;
      std::string_view key = *m.old_key;
      if (key.size() != static_cast<size_t>(key_size_)) key = normalized = NormalizeKey(key);
      s = RenumberLocked(key, m.recno, m.renumber_to);
      continue;
    }
    if (m.old_key != nullptr) s = Step(*m.old_key, m.recno, &NtxIndex::RemoveLocked);
    if (s.ok() && m.new_key != nullptr) s = Step(*m.new_key, m.recno, &NtxIndex::InsertLocked);
  }
  require_entry_ = false;
  ++generation_;
  if (!s.ok()) {
    if (changing_ && broken_.ok()) s = Fail(s);
    End(locked);
    return s;
  }
  staged_ = true;
  staged_write_ = Status::Ok();
  if (dirty_order_.empty() && !header_dirty_) return s;
  // The header goes now, ahead of the burst: its counter tells readers that
  // pages change, and with several pages its mark says the tree is not whole
  // until the clean header follows. Root and free list stay as on disk, so
  // that a reader who knows no mark keeps the old tree until then.
  const uint32_t new_root = root_, new_free = free_head_;
  const bool moved = header_dirty_;
  root_ = Get32(header_ + ntx::kOffRoot);
  free_head_ = Get32(header_ + ntx::kOffFree);
  BumpVersion();
  s = WriteHeader(dirty_order_.size() > 1 || moved);
  root_ = new_root;
  free_head_ = new_free;
  header_dirty_ = moved;
  if (!s.ok()) {
    staged_ = false;
    s = Fail(s);
    End(locked);
  }
  return s;
}

void NtxIndex::ReadyStaged() {
  if (!staged_) return;
  for (uint32_t offset : dirty_order_) {
    // A new page past the file's end goes now: nothing points at it before
    // the burst, and growing the file then would make the burst wait.
    if (offset >= grown_from_) {
      Page* page = pages_.Find(offset);
      if (page != nullptr && page->dirty && WritePageAt(offset, page).ok()) {
        page->dirty = false;
        continue;
      }
    }
    file_.PrepareWrite(offset, kPageSize);
  }
}

Status NtxIndex::WriteStaged() {
  if (!staged_ || (dirty_order_.empty() && !header_dirty_)) return Status::Ok();
  Status s = WritePages();
  if (s.ok() && marked_) s = WriteHeader(false);
  if (s.ok()) {
    dirty_order_.clear();
  } else {
    s = Fail(s);
  }
  staged_write_ = s;
  return s;
}

Status NtxIndex::EndStaged() {
  if (!staged_) return Status::Ok();
  staged_ = false;
  if (staged_write_.ok() && staged_end_slot_ && slots_.held()) {
    Result<uint32_t> bits = slots_.ReleaseWithIndexLock(file_, kLockOffset);
    if (bits.ok()) Put32(header_ + ntx::kOffChangeSlots, *bits);
    return bits.status();
  }
  End(true);
  return Status::Ok();
}

void NtxIndex::DropStaged() {
  if (!staged_) return;
  staged_ = false;
  // The changed pages never reached the file: read it again. A mark
  // written ahead of them goes.
  pages_.Clear();
  dirty_order_.clear();
  header_dirty_ = false;
  ++generation_;
  ForgetOwnFree();
  root_ = Get32(header_ + ntx::kOffRoot);
  free_head_ = Get32(header_ + ntx::kOffFree);
  if (marked_) {
    Status s = WriteHeader(false);
    if (!s.ok()) (void)Fail(s);
  }
  End(true);
}

Status NtxIndex::InsertPath(const uint8_t* k, RecNo recno, bool* present) {
  std::vector<Frame>& path = path_;
  path.clear();
  *present = false;
  uint32_t offset = root_;
  Bounds bounds;
  SetSought(k);
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth) return Corrupt("tree too deep (a page cycle)");
    Page* page = pages_.Find(offset);
    if (page == nullptr) {
      Result<Page*> read = GetPage(offset);
      if (!read.ok()) return read.status();
      page = *read;
    }
    const uint8_t* p = page->data;
    if (depth >= 2) PrefetchPage(p);  // the top two levels stay cached
    // Keys of eight bytes and more: word by word, the direction fixed.
    const int lo = static_cast<int>(sought_words_ == 0 ? SoughtPlaceAnyWidth(p, recno)
                                    : descending_      ? SoughtPlace<true>(p, recno)
                                                       : SoughtPlace<false>(p, recno));
    // The same entry: its record number first, which rejects at once.
    if (lo < Count(p) && Rec(p, lo) == recno && std::memcmp(Key(p, lo), k, key_size_) == 0) {
      *present = true;
      return Status::Ok();
    }
    // An insert writes into every page of its path (a split, the parents).
    if (page->sequence != 1 || !Judged(page, bounds)) {
      Status sound = Sound(offset, page, bounds);
      if (!sound.ok()) return sound;
    }
    path.push_back({offset, lo});
    if (IsLeaf(p)) return Status::Ok();
    bounds = ChildBounds(bounds, offset, page, lo);
    offset = Child(p, lo);
  }
}

Status NtxIndex::InsertLocked(std::string_view key, RecNo recno) {
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  if (unique_) {
    Result<bool> r = DescendToKey(k);
    if (!r.ok()) return r.status();
    if (*r) {
      Result<Page*> page = GetPage(stack_.back().page);
      if (!page.ok()) return page.status();
      if (std::memcmp(Key((*page)->data, stack_.back().idx), k, key_size_) == 0) {
        return Status::Ok();  // a unique order keeps the first record of a key
      }
    }
  }
  // Path to the leaf where the entry belongs: the one a check just found,
  // while nothing changed since.
  std::vector<Frame>& path = path_;
  if (!CheckedPath(key, recno)) {
    bool present = false;
    Status found = InsertPath(k, recno, &present);
    if (!found.ok() || present) return found;
  }
  Status s = NoteChange();
  if (!s.ok()) return s;

  std::vector<uint8_t>& carry = carry_;
  if (carry.size() != static_cast<size_t>(item_size_)) carry.resize(item_size_);
  Put32(carry.data(), 0);
  Put32(carry.data() + 4, recno);
  std::memcpy(carry.data() + ntx::kItemHeader, k, key_size_);
  std::vector<uint8_t>& items = items_;
  const size_t items_size = static_cast<size_t>(max_items_ + 1) * item_size_;
  if (items.size() != items_size) items.resize(items_size);
  for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
    const uint32_t page_offset = path[level].page;
    const int at = path[level].idx;
    Page* page = pages_.Find(page_offset);
    if (page == nullptr) {
      Result<Page*> read = GetPage(page_offset);
      if (!read.ok()) return read.status();
      page = *read;
    }
    uint8_t* p = page->data;
    const int n = Count(p);
    if (n < max_items_) {
      if (level + 1 < static_cast<int>(path.size())) ShiftJudgedBounds(page, at);
      MarkDirty(page_offset, page);
      InsertItemAt(p, at, carry.data());
      return Status::Ok();
    }
    // Split: the new page takes the lower half, this page keeps the upper
    // half (so the parent's pointer to it stays right), the middle key moves up.
    uint8_t* to = items.data();
    to = GatherItems(p, 0, at, to);
    std::memcpy(to, carry.data(), item_size_);
    GatherItems(p, at, n, to + item_size_);
    const uint32_t rightmost = Child(p, n);
    const int h = half_;
    const uint8_t* middle = items.data() + static_cast<size_t>(h) * item_size_;
    Page* left = nullptr;
    Result<uint32_t> left_offset = AllocPage(&left);
    if (!left_offset.ok()) return left_offset.status();
    FillPage(left->data, items.data(), h, Get32(middle));
    MarkDirty(page_offset, page);
    FillPage(p, middle + item_size_, max_items_ - h, rightmost);
    std::memcpy(carry.data(), middle, item_size_);
    Put32(carry.data(), *left_offset);
    if (level == 0) {
      Page* root = nullptr;
      Result<uint32_t> root_offset = AllocPage(&root);
      if (!root_offset.ok()) return root_offset.status();
      FillPage(root->data, carry.data(), 1, page_offset);
      root_ = *root_offset;
      header_dirty_ = true;
    }
  }
  return Status::Ok();
}

Status NtxIndex::Remove(std::string_view key, RecNo recno) {
  return Change(key, recno, &NtxIndex::RemoveLocked);
}

Result<const uint8_t*> NtxIndex::Successor() {
  const Frame& top = stack_.back();
  Result<Page*> page = GetPage(top.page);
  if (!page.ok()) return page.status();
  const uint8_t* p = (*page)->data;
  if (!IsLeaf(p)) {
    // The first entry of the subtree right of it.
    uint32_t offset = Child(p, top.idx + 1);
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth) return Corrupt("tree too deep (a page cycle)");
      Result<Page*> below = GetPage(offset);
      if (!below.ok()) return below.status();
      const uint8_t* b = (*below)->data;
      if (IsLeaf(b)) return Count(b) > 0 ? Item(b, 0) : nullptr;
      offset = Child(b, 0);
    }
  }
  if (top.idx + 1 < Count(p)) return Item(p, top.idx + 1);
  // Past the leaf's last entry: the first parent entry right of the path.
  for (size_t level = stack_.size() - 1; level-- > 0;) {
    Result<Page*> parent = GetPage(stack_[level].page);
    if (!parent.ok()) return parent.status();
    if (stack_[level].idx < Count((*parent)->data)) {
      return Item((*parent)->data, stack_[level].idx);
    }
  }
  return nullptr;
}

// Remove (key, from) and Insert (key, to) in one step where (key, to)
// belongs right where (key, from) stands: the entry's record number
// changes in place, one page instead of two changes of the tree.
Status NtxIndex::RenumberLocked(std::string_view key, RecNo from, RecNo to) {
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  // The next append renumbers the same entry again: its path is known.
  bool exact = RenumberedPath(key, from);
  if (!exact) {
    Result<bool> at = FindEntry(key, from, &exact);
    if (!at.ok()) return at.status();
  }
  if (exact) {
    Result<const uint8_t*> next = Successor();
    if (!next.ok()) return next.status();
    if (*next == nullptr || CompareItem(*next, k, to) > 0) {
      Status s = PageSequence(stack_.back().page);
      if (s.ok()) s = NoteChange();
      if (!s.ok()) return s;
      Result<Page*> page = GetPage(stack_.back().page);
      if (!page.ok()) return page.status();
      MarkDirty(stack_.back().page, *page);
      Put32(Item((*page)->data, stack_.back().idx) + 4, to);
      renumbered_path_ = stack_;
      return Status::Ok();
    }
  }
  Status s = exact ? RemoveLocked(key, from) : MissingEntry(key, from);
  return s.ok() ? InsertLocked(key, to) : s;
}

Status NtxIndex::RemoveLocked(std::string_view key, RecNo recno) {
  bool exact = false;
  Result<bool> at = FindEntry(key, recno, &exact);
  if (!at.ok()) return at.status();
  if (!exact) return MissingEntry(key, recno);  // else nothing to remove
  // The stack holds the path: the child taken on each page above, the entry's
  // place on its own.
  Status s = CheckRemove();
  if (!s.ok()) return s;
  std::vector<Frame>& path = path_;
  path.assign(stack_.begin(), stack_.end());
  const int found_level = static_cast<int>(path.size()) - 1;
  uint32_t offset = 0;
  s = NoteChange();
  if (!s.ok()) return s;

  const Frame found = path[found_level];
  Result<Page*> found_page = GetPage(found.page);
  if (!found_page.ok()) return found_page.status();
  if (!IsLeaf((*found_page)->data)) {
    // An interior entry is replaced by its predecessor, the last entry of
    // its left subtree, which is then removed from its leaf.
    offset = Child((*found_page)->data, found.idx);
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth) return Corrupt("tree too deep (a page cycle)");
      Result<Page*> page = GetPage(offset);
      if (!page.ok()) return page.status();
      const uint8_t* p = (*page)->data;
      const int n = Count(p);
      if (IsLeaf(p)) {
        if (n == 0) return Corrupt("empty page " + std::to_string(offset) + " below the root");
        path.push_back({offset, n - 1});
        break;
      }
      path.push_back({offset, n});
      offset = Child(p, n);
    }
    Result<Page*> leaf = GetPage(path.back().page);
    if (!leaf.ok()) return leaf.status();
    MarkDirty(path.back().page, *leaf);
    MarkDirty(found.page, *found_page);
    std::memcpy(Item((*found_page)->data, found.idx) + 4, Item((*leaf)->data, path.back().idx) + 4,
                item_size_ - 4);
    RemoveItemAt((*leaf)->data, path.back().idx);
  } else {
    MarkDirty(found.page, *found_page);
    RemoveItemAt((*found_page)->data, found.idx);
  }
  return FixUnderflow(path);
}

// Restores the fewest-keys rule from the leaf of `path` upwards by borrowing
// a key through the parent from a sibling with keys to spare, or by merging
// with a sibling.
Status NtxIndex::FixUnderflow(std::vector<Frame>& path) {
  std::vector<uint8_t> item(item_size_);
  for (int level = static_cast<int>(path.size()) - 1; level > 0; --level) {
    const uint32_t node_offset = path[level].page;
    Result<Page*> node = GetPage(node_offset);
    if (!node.ok()) return node.status();
    uint8_t* np = (*node)->data;
    if (Count(np) >= half_) return Status::Ok();
    const uint32_t parent_offset = path[level - 1].page;
    const int j = path[level - 1].idx;
    Result<Page*> parent = GetPage(parent_offset);
    if (!parent.ok()) return parent.status();
    uint8_t* pp = (*parent)->data;
    const int pn = Count(pp);
    if (j > pn || Child(pp, j) != node_offset) return Corrupt("tree path changed under a change");

    if (j > 0) {
      const uint32_t left_offset = Child(pp, j - 1);
      Result<Page*> left = GetPage(left_offset);
      if (!left.ok()) return left.status();
      uint8_t* lp = (*left)->data;
      const int ln = Count(lp);
      if (ln > half_) {
        // Borrow from the left: the separator comes down in front, the
        // left page's last key goes up.
        MarkDirty(left_offset, *left);
        MarkDirty(node_offset, *node);
        MarkDirty(parent_offset, *parent);
        std::memcpy(item.data(), Item(pp, j - 1), item_size_);
        Put32(item.data(), Child(lp, ln));
        InsertItemAt(np, 0, item.data());
        std::memcpy(Item(pp, j - 1) + 4, Item(lp, ln - 1) + 4, item_size_ - 4);
        Put16(lp, static_cast<uint16_t>(ln - 1));  // its last key's child becomes the rightmost
        return Status::Ok();
      }
    }
    if (j < pn) {
      const uint32_t right_offset = Child(pp, j + 1);
      Result<Page*> right = GetPage(right_offset);
      if (!right.ok()) return right.status();
      uint8_t* rp = (*right)->data;
      if (Count(rp) > half_) {
        // Borrow from the right: the separator comes down at the end, the
        // right page's first key goes up.
        MarkDirty(right_offset, *right);
        MarkDirty(node_offset, *node);
        MarkDirty(parent_offset, *parent);
        const int nn = Count(np);
        std::memcpy(item.data(), Item(pp, j), item_size_);
        Put32(item.data(), Child(np, nn));
        InsertItemAt(np, nn, item.data());
        Put32(Item(np, nn + 1), Child(rp, 0));
        std::memcpy(Item(pp, j) + 4, Item(rp, 0) + 4, item_size_ - 4);
        RemoveItemAt(rp, 0);
        return Status::Ok();
      }
    }
    if (pn == 0) return Corrupt("page " + std::to_string(parent_offset) + " has no keys");
    // Merge the pages around separator k into the right one, whose pointer
    // in the parent survives the separator's removal.
    const int k = j > 0 ? j - 1 : j;
    const uint32_t a_offset = Child(pp, k);
    const uint32_t b_offset = Child(pp, k + 1);
    Result<Page*> a = GetPage(a_offset);
    if (!a.ok()) return a.status();
    Result<Page*> b = GetPage(b_offset);
    if (!b.ok()) return b.status();
    const uint8_t* ap = (*a)->data;
    uint8_t* bp = (*b)->data;
    const int an = Count(ap), bn = Count(bp);
    if (an + 1 + bn > max_items_) return Corrupt("pages too full to merge");
    std::vector<uint8_t> merged(static_cast<size_t>(max_items_ + 1) * item_size_);
    int m = 0;
    auto append = [&](const uint8_t* from) {
      std::memcpy(merged.data() + static_cast<size_t>(m++) * item_size_, from, item_size_);
    };
    for (int i = 0; i < an; ++i) append(Item(ap, i));
    std::memcpy(item.data(), Item(pp, k), item_size_);
    Put32(item.data(), Child(ap, an));
    append(item.data());
    for (int i = 0; i < bn; ++i) append(Item(bp, i));
    const uint32_t rightmost = Child(bp, bn);
    MarkDirty(b_offset, *b);
    FillPage(bp, merged.data(), m, rightmost);
    MarkDirty(parent_offset, *parent);
    RemoveItemAt(pp, k);
    Status s = FreePage(a_offset);
    if (!s.ok()) return s;
    if (level - 1 == 0 && Count(pp) == 0) {
      // The root lost its last key: the merged page becomes the root.
      root_ = b_offset;
      header_dirty_ = true;
      return FreePage(parent_offset);
    }
  }
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Record changes

// Under the write lock, so that whoever looks at the marks under the lock
// sees each set bit with its writer's lock held.
Status NtxIndex::BeginRecordChange() {
  if (!broken_.ok()) return broken_;
  if (!interrupted_.ok()) return interrupted_;
  if (slots_.held()) return Status::Ok();  // exclusive: held until Flush
  if (file_.read_only()) return Status::AccessDenied(file_.path().string() + ": opened read-only");
  const bool shared = mode_ != ShareMode::kExclusive;
  Status s = shared ? file_.LockWrite(kLockOffset, 1) : Status::Ok();
  if (!s.ok()) return s;
  Result<uint32_t> bits = slots_.Claim(file_);
  // An exclusive index writes its whole header from this copy.
  if (bits.ok()) Put32(header_ + ntx::kOffChangeSlots, *bits);
  if (shared) (void)file_.Unlock(kLockOffset, 1);
  return bits.status();
}

Status NtxIndex::EndRecordChange(bool failed) {
  if (!slots_.held() || (mode_ == ShareMode::kExclusive && !failed)) return Status::Ok();
  return ReleaseSlot(failed);
}
}  // namespace plat::table
