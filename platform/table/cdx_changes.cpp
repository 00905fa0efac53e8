#include "platform/table/cdx_tag.h"

// The changes of a tag: insert, remove, replace and renumber an entry,
// split and empty pages, staged changes and the record change marks.
// What a change checks before it writes is in cdx_proofs.cpp.

#include <algorithm>
#include <optional>
#include <string>

namespace plat::table {

std::string_view CdxTag::PadKey(std::string_view key) {
  padded_.assign(key.substr(0, static_cast<size_t>(key_length_)));
  padded_.resize(static_cast<size_t>(key_length_), fill_);
  return padded_;
}

Status CdxTag::Insert(std::string_view key, RecNo recno) {
  const bool end_slot = end_with_change_;
  end_with_change_ = false;
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  if (Status s = Begin(true); !s.ok()) return s;
  if (Status s = InsertLocked(key, recno); !s.ok()) return s;
  if (!shared_->exclusive) {
    if (Status s = WriteBack(); !s.ok()) return s;
  }
  return EndSlotWithChange(end_slot);
}

Status CdxTag::Remove(std::string_view key, RecNo recno) {
  const bool end_slot = end_with_change_;
  end_with_change_ = false;
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(true);
  if (s.ok()) s = RemoveLocked(key, recno);
  if (s.ok() && !shared_->exclusive) s = WriteBack();
  if (s.ok()) s = EndSlotWithChange(end_slot);
  return s;
}

Status CdxTag::Replace(std::string_view old_key, std::string_view new_key, RecNo recno) {
  const bool end_slot = end_with_change_;
  end_with_change_ = false;
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(true);
  if (s.ok()) s = RemoveLocked(old_key, recno);
  if (s.ok()) s = InsertLocked(new_key, recno);
  if (s.ok() && !shared_->exclusive) s = WriteBack();
  if (s.ok()) s = EndSlotWithChange(end_slot);
  return s;
}

// The change of Replace, kept in memory under the write lock until the
// record and the other orders' pages are ready to go out with them. The
// first tag of the file to stage takes the lock; the others share it.
Status CdxTag::Stage(const KeyMove* moves, size_t count, bool wait) {
  staged_end_slot_ = end_with_change_;
  end_with_change_ = false;
  Status s = CheckWritable();
  if (!s.ok()) return s;
  if (shared_->staged_tags == 0) {
    if (wait) {
      s = shared_->file.LockWrite(cdx::kIndexLockOffset, 1);
      if (!s.ok()) return s;
    } else {
      Result<bool> got = shared_->file.TryLockWrite(cdx::kIndexLockOffset, 1);
      if (!got.ok()) return got.status();
      if (!*got) return Status::Locked(shared_->file.path().string() + ": index in use");
    }
  }
  s = Begin(true);
  ++shared_->staged_tags;
  staged_ = true;
  // The old entries must be there: an order that holds the record under
  // another key is not ours to follow, and a second entry is never added.
  require_entry_ = true;
  for (size_t i = 0; s.ok() && i < count; ++i) {
    const KeyMove& m = moves[i];
    if (m.renumber_to != 0) {
      s = RenumberLocked(*m.old_key, m.recno, m.renumber_to);
      continue;
    }
    if (m.old_key != nullptr) s = RemoveLocked(*m.old_key, m.recno);
    if (s.ok() && m.new_key != nullptr) s = InsertLocked(*m.new_key, m.recno);
  }
  require_entry_ = false;
  if (!s.ok()) {
    DropStaged();
    return s;
  }
  staged_write_ = Status::Ok();
  return s;
}

void CdxTag::ReadyStaged() {
  if (!staged_) return;
  TableFile& file = shared_->file;
  // New pages past the end go now, growing the file: nothing points at
  // them before the burst, which would otherwise wait for the growth.
  dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(),
                              [this](uint32_t page) { return WriteNewPage(page); }),
               dirty_.end());
  for (uint32_t page : dirty_) file.PrepareWrite(page, cdx::kPageSize);
  for (uint32_t page : freed_) file.PrepareWrite(page, cdx::kPageSize);
  if (header_dirty_) file.PrepareWrite(header_offset_, 12);
  file.PrepareWrite(cdx::kHeaderFreeList, 8);
}

Status CdxTag::WriteStaged() {
  if (!staged_) return Status::Ok();
  staged_write_ = WriteBack();
  return staged_write_;
}

Status CdxTag::EndStaged() {
  if (!staged_) return Status::Ok();
  Status s = staged_write_.ok() ? EndSlotWithChange(staged_end_slot_) : Status::Ok();
  ReleaseStagedLock();
  return s;
}

void CdxTag::DropStaged() {
  if (!staged_) return;
  // The changed pages never reached the file: read it again from the root
  // the header names. Pages taken from the free list go back to it: its
  // head was not written.
  DropCache();
  shared_->free_head = shared_->free_on_disk;
  freed_.clear();
  header_dirty_ = false;
  seen_epoch_ = 0;
  ReleaseStagedLock();
}

void CdxTag::ForgetChanges() {
  DropCache();
  freed_.clear();
  header_dirty_ = false;
  uint8_t h[4];
  if (shared_->file.ReadAt(header_offset_, h, sizeof h).ok()) root_ = cdx::Get32(h);
  seen_epoch_ = 0;
  at_ = At::kNone;
}

void CdxTag::ReleaseStagedLock() {
  staged_ = false;
  if (--shared_->staged_tags == 0) (void)shared_->file.Unlock(cdx::kIndexLockOffset, 1);
}

// The tag holds the record's change, written: its mark goes under the same
// lock. Exclusive tags keep theirs until Flush.
Status CdxTag::EndSlotWithChange(bool end_slot) {
  if (!end_slot || shared_->exclusive || !slots_.held()) return Status::Ok();
  return slots_.Release(shared_->file).status();
}

// Under the write lock, so that whoever looks at the marks under the lock
// sees each set bit with its writer's lock held.
Status CdxTag::BeginRecordChange() {
  if (!stale_.ok()) return stale_;
  if (!interrupted_.ok()) return interrupted_;
  if (slots_.held()) return Status::Ok();  // exclusive: held until Flush
  Status s = CheckWritable();
  if (!s.ok()) return s;
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  return slots_.Claim(shared_->file).status();
}

Status CdxTag::EndRecordChange(bool failed) {
  if (!slots_.held() || (shared_->exclusive && !failed)) return Status::Ok();
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  return slots_.Release(shared_->file, failed).status();
}

Status CdxTag::InsertLocked(std::string_view key, RecNo recno) {
  if (key.size() > static_cast<size_t>(key_length_)) {
    return Status::InvalidArgument("index key longer than the tag's key length");
  }
  const std::string_view padded = PadKey(key);
  if (unique_) {
    Result<std::optional<Pos>> p = Find(padded, 0, Target::kPrefixLower);
    if (!p.ok()) return p.status();
    if (p->has_value() &&
        cache_.at((*p)->page)->node.key((*p)->index) == std::string_view(padded)) {
      return Status::Ok();
    }
  }
  std::vector<Step>& path = path_;
  // A path CheckMoves found was judged fit for the write there.
  if (!CheckedPath(padded, recno)) {
    if (Status s = Descend(padded, recno, Target::kEntryLower, &path); !s.ok()) return s;
    if (Status s = WritableDescent(); !s.ok()) return s;
  }
  Node* leaf = &cache_.at(path.back().page)->node;
  const size_t i = path.back().index;
  if (i < leaf->count() && cdx::CompareEntry(leaf->key(i), leaf->recnos[i], padded, recno) == 0) {
    return Status::Ok();
  }
  if (i == leaf->count() && leaf->right != kNoPage) {
    if (Status s = CheckNextLeaf(path, padded, recno); !s.ok()) return s;
    leaf = &cache_.at(path.back().page)->node;
  }
  const uint32_t page = path.back().page;
  const bool was_clean = !cache_.at(page)->dirty;
  cdx::InsertLeafEntry(leaf, i, padded, recno, fill_);
  const size_t count = leaf->count();
  ++generation_;
  if (Status s = Settle(path, path.size() - 1, i); !s.ok()) return s;
  // Still the same leaf, not split, and changed in nothing else.
  CachedNode* c = cache_.find(page);
  if (was_clean && c != nullptr && c->node.count() == count) {
    c->one_change = CachedNode::OneChange::kInserted;
    c->changed_at = i;
  }
  return Status::Ok();
}

Status CdxTag::RenumberLocked(std::string_view key, RecNo from, RecNo to) {
  if (key.size() > static_cast<size_t>(key_length_)) return InsertLocked(key, to);
  const std::string_view padded = PadKey(key);
  std::vector<Step>& path = path_;
  // The next append renumbers the same entry again: its path is known.
  Status s;
  if (!RenumberedPath(padded, from)) s = Descend(padded, from, Target::kEntryLower, &path);
  if (s.ok()) s = Writable(path);
  if (!s.ok()) return s;
  const size_t level = path.size() - 1;
  const uint32_t page = path[level].page;
  const size_t i = path[level].index;
  CachedNode* c = cache_.at(page);
  const Node& leaf = c->node;
  bool in_place =
      i < leaf.count() && cdx::CompareEntry(leaf.key(i), leaf.recnos[i], padded, from) == 0;
  if (in_place && i + 1 < leaf.count()) {
    in_place = cdx::CompareEntry(leaf.key(i + 1), leaf.recnos[i + 1], padded, to) > 0;
  } else if (in_place && leaf.right != kNoPage) {
    const uint32_t right = leaf.right;
    s = CheckNeighbour(page, right, true, path);
    if (!s.ok()) return s;
    const Node& next = cache_.at(right)->node;
    in_place = next.count() > 0 && cdx::CompareEntry(next.key(0), next.recnos[0], padded, to) > 0;
    c = cache_.at(page);
  }
  if (!in_place) {
    s = RemoveLocked(key, from);
    return s.ok() ? InsertLocked(key, to) : s;
  }
  const bool was_clean = !c->dirty;
  const size_t count = c->node.count();
  c->node.recnos[i] = to;
  ++generation_;
  if (i + 1 < count && cdx::CountBits(to) <= cdx::CountBits(from)) {
    // Entries as wide as before, and not the leaf's last, which its parent
    // repeats: the leaf fits as it did, nothing above changes.
    MarkDirty(page);
  } else {
    s = Settle(path, level, kNoPage);
    if (!s.ok()) return s;
  }
  renumbered_path_ = path;
  // Still the same leaf, not split, and changed in nothing else.
  c = cache_.find(page);
  if (was_clean && c != nullptr && c->node.count() == count) {
    c->one_change = CachedNode::OneChange::kRenumbered;
    c->changed_at = i;
  }
  return Status::Ok();
}

Status CdxTag::RemoveLocked(std::string_view key, RecNo recno) {
  if (key.size() > static_cast<size_t>(key_length_)) return Status::Ok();
  const std::string_view padded = PadKey(key);
  std::vector<Step>& path = path_;
  Status s = Descend(padded, recno, Target::kEntryLower, &path);
  if (s.ok()) s = WritableDescent();
  if (!s.ok()) return s;
  size_t level = path.size() - 1;
  {
    Node& leaf = cache_.at(path[level].page)->node;
    const size_t i = path[level].index;
    if (i == leaf.count() && leaf.right != kNoPage) {
      // A parent left behind by an interrupted change: the entry may sit in
      // a following leaf. Remove it there and leave the parents alone.
      Result<std::optional<Pos>> at = Normalize({path[level].page, i});
      if (!at.ok()) return at.status();
      if (!at->has_value()) return MissingEntry(padded, recno);
      s = CheckLinks((*at)->page);
      if (!s.ok()) return s;
      Node& other = cache_.at((*at)->page)->node;
      if (cdx::CompareEntry(other.key((*at)->index), other.recnos[(*at)->index], padded, recno) !=
          0) {
        return MissingEntry(padded, recno);
      }
      cdx::EraseLeafEntry(&other, (*at)->index, fill_);
      MarkDirty((*at)->page);
      ++generation_;
      return Status::Ok();
    }
    if (i >= leaf.count() || cdx::CompareEntry(leaf.key(i), leaf.recnos[i], padded, recno) != 0) {
      return MissingEntry(padded, recno);
    }
    cdx::EraseLeafEntry(&leaf, i, fill_);
  }
  ++generation_;
  const uint32_t leaf_page = path[level].page;
  const bool was_clean = !cache_.at(leaf_page)->dirty;
  const size_t erased_at = path[level].index;
  for (;;) {
    const uint32_t page = path[level].page;
    Node& n = cache_.at(page)->node;
    if (n.count() > 0) {
      s = Settle(path, level, kNoPage);
      // The leaf's one change since its last bytes: the entry erased.
      CachedNode* c = cache_.find(leaf_page);
      if (s.ok() && page == leaf_page && was_clean && c != nullptr) {
        c->one_change = CachedNode::OneChange::kErased;
        c->changed_at = erased_at;
      }
      return s;
    }
    if (level == 0) {
      // The last entry went: the root is an empty leaf again.
      n.attributes = cdx::kAttrRoot | cdx::kAttrLeaf;
      n.children.clear();
      MarkDirty(page);
      return Status::Ok();
    }
    // An empty node leaves the tree; its page is freed once its parent is
    // written. Both neighbours are read before either changes.
    const uint32_t left = n.left, right = n.right;
    s = CheckNeighbour(page, left, false, path);
    if (s.ok()) s = CheckNeighbour(page, right, true, path);
    if (!s.ok()) return s;
    if (left != kNoPage) {
      cache_.at(left)->node.right = right;
      MarkDirty(left);
    }
    if (right != kNoPage) {
      cache_.at(right)->node.left = left;
      MarkDirty(right);
    }
    --level;
    cache_.at(path[level].page)->node.Erase(path[level].index);
    if (cache_.at(page)->dirty) dirty_.erase(std::find(dirty_.begin(), dirty_.end(), page));
    cache_.erase(page);
    freed_.push_back(page);
  }
}

// The node at path[level] changed in memory: split it when it no longer fits
// and carry its new greatest entry and any new sibling up to its parent.
// `inserted` is the index of an entry just inserted into it (kNoPage: none).
Status CdxTag::Settle(std::vector<Step>& path, size_t level, size_t inserted) {
  for (;;) {
    const uint32_t page = path[level].page;
    Node* n = &cache_.at(page)->node;
    if (cdx::NodeFits(*n, fill_)) {
      MarkDirty(page);
      if (level == 0) return Status::Ok();
      Node& parent = cache_.at(path[level - 1].page)->node;
      const size_t pi = path[level - 1].index;
      const size_t last = n->count() - 1;
      if (parent.key(pi) == n->key(last) && parent.recnos[pi] == n->recnos[last]) {
        return Status::Ok();
      }
      parent.keys.replace(pi * key_length_, key_length_, n->key(last));
      parent.recnos[pi] = n->recnos[last];
      --level;
      inserted = kNoPage;
      continue;
    }
    // Split. Appending at the right edge keeps the left node full.
    const size_t count = n->count();
    size_t mid = (inserted == count - 1 && n->right == kNoPage) ? count - 1 : count / 2;
    // The key bytes of the halves as weighed here go with them: a leaf that
    // lost its count weighed every entry again at its next insert.
    size_t left_at = 0, right_at = 0, left_bytes = 0, right_bytes = 0;
    const auto left_fits = [&](size_t at) {
      left_at = at;
      return cdx::RangeFits(*n, 0, at, fill_, &left_bytes);
    };
    const auto right_fits = [&](size_t at) {
      right_at = at;
      if (n->leaf() && left_at == at) return cdx::TailFits(*n, at, left_bytes, fill_, &right_bytes);
      return cdx::RangeFits(*n, at, count, fill_, &right_bytes);
    };
    while (mid > 1 && !left_fits(mid)) --mid;
    while (mid + 1 < count && !right_fits(mid)) ++mid;
    // The old right neighbour is read first: a pointer out of the file or
    // to a page of another level stops the split before anything moves.
    if (n->right != kNoPage) {
      Status s = CheckNeighbour(page, n->right, true, path);
      if (!s.ok()) return s;
      n = &cache_.at(page)->node;
    }
    Node* right = nullptr;
    Result<uint32_t> right_page =
        NewNode(static_cast<uint16_t>(n->attributes & cdx::kAttrLeaf), &right);
    if (!right_page.ok()) return right_page.status();
    n = &cache_.at(page)->node;
    n->MoveTail(mid, right);
    if (n->leaf()) {
      if (left_at == mid) n->key_bytes = static_cast<int>(left_bytes);
      if (right_at == mid) right->key_bytes = static_cast<int>(right_bytes);
    }
    right->left = page;
    right->right = n->right;
    if (n->right != kNoPage) {
      cache_.at(n->right)->node.left = *right_page;
      MarkDirty(n->right);
    }
    n->right = *right_page;
    // The root is the page the header names, whatever its flags say: a
    // damaged flag must neither leave a split root without a parent nor cut
    // the tree above a flagged inner node away.
    const bool was_root = level == 0;
    n->attributes = static_cast<uint16_t>(n->attributes & ~cdx::kAttrRoot);
    MarkDirty(*right_page);
    MarkDirty(page);
    if (was_root) {
      Node* root = nullptr;
      Result<uint32_t> root_page = NewNode(cdx::kAttrRoot, &root);
      if (!root_page.ok()) return root_page.status();
      n = &cache_.at(page)->node;
      root->Insert(0, n->key(n->count() - 1), n->recnos.back(), page);
      root->Insert(1, right->key(right->count() - 1), right->recnos.back(), *right_page);
      MarkDirty(*root_page);
      root_ = *root_page;
      header_dirty_ = true;
      return Status::Ok();
    }
    Node& parent = cache_.at(path[level - 1].page)->node;
    const size_t pi = path[level - 1].index;
    parent.keys.replace(pi * key_length_, key_length_, n->key(n->count() - 1));
    parent.recnos[pi] = n->recnos.back();
    parent.Insert(pi + 1, right->key(right->count() - 1), right->recnos.back(), *right_page);
    --level;
    inserted = pi + 1;
  }
}

}  // namespace plat::table
