#include "platform/table/cdx_tag.h"

// What a change of a tag proves before it writes anything, one rule a
// function (the NTX rooms name the same rules alike, ntx_proofs.cpp):
//   CheckMoves: a record change whose keys move through a page that does not
//     read and check sound: the old entry's leaf, the new entry's leaf, the
//     neighbours a split or an emptied node relinks (CheckMovesLocked under
//     the caller's lock, CheckMoveLocked for one move).
//   CheckRemove: a removal whose entry's way is unfit for a write, or whose
//     emptied nodes' neighbours are no neighbours.
//   MissingEntry: a staged change whose old entry is not there (a unique
//     order may lack it only when the record stands under no other key).
//   CheckAppended: an appended record's new entry on a path that does not
//     check sound; keeps that path's pages with their stamps (exclusive).
//   AppendedChecked: trusting the last CheckAppended once the root or a
//     page's stamp moved.
//   CheckedPath: reusing the insert path CheckMoves found once anything
//     changed since.
//   RenumberedPath: reusing the last renumber's path once it no longer
//     leads to the entry.
//   CheckNeighbour: a sibling a change relinks or steps over that cannot be
//     the neighbour: another level, not naming the page back, the page's
//     other neighbour, a page of the path, the root, a header, outside the
//     file.
//   CheckNextLeaf: an entry going after a leaf's last entry while the next
//     leaf starts lower (a parent left behind by an interrupted change).
//   CheckLinks: a write into a page whose own sibling links cannot be its
//     neighbours'.
//   Writable: a write along a path with a page read out of our sequence or
//     with unsound links (WritableAnew, WritableDescent).
//   TakeOwnFreePage: taking a free page this open did not free.
// Not needed here: CheckRelinked, since a CDX removal relinks the emptied
// node's neighbours (CheckNeighbour) and never moves a child under another
// parent.
// The judgements of a single page (sequence, bounds) are cdx_node.cpp's.

#include <optional>
#include <string>
#include <vector>

namespace plat::table {

namespace cdx {

uint32_t TakeOwnFreePage(Shared* shared) {
  if (!HasFreePage(shared)) return 0;
  const auto own = shared->own_free.find(shared->free_head);
  if (own == shared->own_free.end()) return 0;
  // The list lets go of the page before anything is written into it
  // (WriteFreeHead): a writer killed in between leaves a page that nobody
  // uses, never a list that runs through a node.
  const uint32_t page = own->first;
  shared->free_head = own->second;
  return page;
}

}  // namespace cdx

// What a change of these moves reads, read, and each page checked, with
// nothing changed: the old entry's leaf (and its neighbours, should it go
// empty), and the new entry's leaf, with the neighbour a split would
// relink up to the first level that has room. Exclusive, the pages stay
// cached for the change.
Status CdxTag::CheckMoves(const KeyMove* moves, size_t count) {
  checked_generation_ = 0;
  Result<bool> checked = Read<bool>([&]() -> Result<bool> {
    Status s = CheckMovesLocked(moves, count);
    if (!s.ok()) return s;
    return true;
  });
  return checked.status();
}

Status CdxTag::CheckMovesLocked(const KeyMove* moves, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    Status s = CheckMoveLocked(moves[i]);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status CdxTag::CheckMoveLocked(const KeyMove& m) {
  if (m.old_key != nullptr && m.old_key->size() <= static_cast<size_t>(key_length_)) {
    if (Status s = CheckRemove(*m.old_key, m.recno); !s.ok()) return s;
  }
  if (m.new_key == nullptr || m.new_key->size() > static_cast<size_t>(key_length_)) {
    return Status::Ok();
  }
  const std::string_view padded = PadKey(*m.new_key);
  if (Status s = Descend(padded, m.recno, Target::kEntryLower, &path_); !s.ok()) return s;
  if (Status s = WritableDescent(); !s.ok()) return s;
  if (m.old_key == nullptr) {
    checked_path_.assign(path_.begin(), path_.end());
    checked_key_.assign(padded.data(), padded.size());
    checked_recno_ = m.recno;
    checked_generation_ = generation_;
  }
  const Node& leaf = cache_.at(path_.back().page)->node;
  if (path_.back().index == leaf.count() && leaf.right != kNoPage) {
    if (Status s = CheckNextLeaf(path_, padded, m.recno); !s.ok()) return s;
  }
  if (cdx::LeafHasRoomFor(cache_.at(path_.back().page)->node, m.recno, m.appended, fill_)) {
    return Status::Ok();
  }
  // A split: each full level relinks its right neighbour, up to the first
  // that takes one more entry.
  for (size_t level = path_.size(); level-- > 0;) {
    const Node& n = cache_.at(path_[level].page)->node;
    const bool leaf_level = n.leaf();
    const bool full = leaf_level || (n.count() + 1) * (static_cast<size_t>(key_length_) + 8) >
                                        cdx::kInteriorSpace;
    if (!full) break;
    if (Status s = CheckNeighbour(path_[level].page, n.right, true, path_); !s.ok()) return s;
  }
  return Status::Ok();
}

// The entry (key, recno) a change removes, its leaf and the way to it fit
// for the write, and each node that would go empty with neighbours that can
// be relinked; MissingEntry where it is not there.
Status CdxTag::CheckRemove(std::string_view key, RecNo recno) {
  const std::string padded(PadKey(key));
  Result<std::optional<Pos>> at = Find(padded, recno, Target::kEntryLower);
  if (!at.ok()) return at.status();
  const Node* leaf = at->has_value() ? &cache_.at((*at)->page)->node : nullptr;
  const bool there = leaf != nullptr && leaf->recnos[(*at)->index] == recno &&
                     leaf->key((*at)->index) == std::string_view(padded);
  if (there) {
    Status s = WritableDescent();
    if (s.ok()) s = CheckLinks((*at)->page);
    if (!s.ok()) return s;
  }
  if (there && leaf->count() == 1 && (*at)->page == path_.back().page) {
    // Each node that goes empty leaves the tree: its neighbours are
    // relinked, up to the first level that keeps an entry.
    for (size_t level = path_.size() - 1; level > 0; --level) {
      const uint32_t page = path_[level].page;
      const Node& n = cache_.at(page)->node;
      if (n.count() != 1) break;
      const uint32_t left = n.left, right = n.right;
      Status s = CheckNeighbour(page, left, false, path_);
      if (s.ok()) s = CheckNeighbour(page, right, true, path_);
      if (!s.ok()) return s;
    }
  }
  if (!there) {
    require_entry_ = true;
    Status missing = MissingEntry(padded, recno);
    require_entry_ = false;
    if (!missing.ok()) return missing;
  }
  return Status::Ok();
}

// An entry to remove that is not there. A unique order may lack it: the
// record's key is another record's first, or was, and the record stays out
// of the order when that record moves on; but a record that stands under
// another key is not one of those, whoever holds our key. While a staged
// change asks for its old entries, any other absence means the order holds
// the record under a key we do not make.
Status CdxTag::MissingEntry(std::string_view padded, RecNo recno) {
  if (!require_entry_) return Status::Ok();
  if (unique_) {
    // The record is found by its number, a walk of the order, only here.
    Result<std::optional<std::string>> elsewhere = EntryOfLocked(recno);
    if (!elsewhere.ok()) return elsewhere.status();
    if (!elsewhere->has_value()) return Status::Ok();
  }
  return Status::NotFound(shared_->file.path().string() + " Tag " + name_ + ": Satz " +
                          std::to_string(recno) + " fehlt unter dem hier gebildeten Schlüssel");
}

Status CdxTag::CheckAppended(const std::string& key, RecNo recno) {
  appended_path_.clear();
  const KeyMove move{nullptr, &key, recno, 0, true};
  Status s = CheckMoves(&move, 1);
  if (!s.ok() || !shared_->exclusive || checked_generation_ != generation_) return s;
  for (const Step& step : checked_path_) {
    const CachedNode* c = cache_.find(step.page);
    if (c == nullptr) {
      appended_path_.clear();
      return s;
    }
    appended_path_.push_back({step.page, c->stamp});
  }
  return s;
}

// Exclusive, the same key's insert path over the same unchanged pages
// reads the same, its neighbours too: a record just appended sorts after
// every entry of its key.
bool CdxTag::AppendedChecked() const {
  if (!(shared_->exclusive && stale_.ok() && interrupted_.ok()) || appended_path_.empty() ||
      appended_path_[0].first != root_) {
    return false;
  }
  for (const auto& [at, stamp] : appended_path_) {
    const CachedNode* page = cache_.find(at);
    if (page == nullptr || page->stamp != stamp) return false;
  }
  return true;
}

bool CdxTag::CheckedPath(std::string_view padded, RecNo recno) {
  if (checked_generation_ != generation_ || checked_recno_ != recno || checked_key_ != padded) {
    return false;
  }
  checked_generation_ = 0;
  for (const Step& step : checked_path_) {
    if (cache_.find(step.page) == nullptr) return false;
  }
  path_.swap(checked_path_);
  walk_hops_ = 0;
  return true;
}

bool CdxTag::RenumberedPath(std::string_view padded, RecNo recno) {
  const std::vector<Step>& hint = renumbered_path_;
  if (hint.empty() || hint[0].page != root_) return false;
  for (size_t level = 0; level < hint.size(); ++level) {
    const CachedNode* c = cache_.find(hint[level].page);
    if (c == nullptr) return false;
    const Node& n = c->node;
    const size_t i = hint[level].index;
    if (i >= n.count()) return false;
    if (level + 1 < hint.size()) {
      if (n.leaf() || n.children[i] != hint[level + 1].page) return false;
    } else if (!n.leaf() || n.recnos[i] != recno || n.key(i) != padded) {
      return false;
    }
  }
  path_ = hint;
  walk_hops_ = 0;
  return true;
}

Status CdxTag::CheckNeighbour(uint32_t from, uint32_t to, bool right,
                              const std::vector<Step>& path) {
  if (to == kNoPage) return Status::Ok();
  const Node& n = cache_.at(from)->node;
  const bool leaf_level = n.leaf();
  bool sound =
      to != from && to != (right ? n.left : n.right) && to != root_ && to >= cdx::kHeaderSize;
  for (size_t i = 0; sound && i < path.size(); ++i) sound = path[i].page != to;
  for (size_t i = 0; sound && i < shared_->trees.size(); ++i) {
    const uint32_t header = shared_->trees[i]->header_offset();
    sound = to - header >= cdx::kHeaderSize;
  }
  if (sound) {
    Result<Node*> sibling = Fetch(to);
    if (!sibling.ok()) return sibling.status();
    sound =
        (*sibling)->leaf() == leaf_level && (right ? (*sibling)->left : (*sibling)->right) == from;
  }
  if (!sound) return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
  return Status::Ok();
}

// Only an interrupted change leaves a parent promising more than its
// child holds; appending to the leaf is right unless the next leaf starts
// lower.
Status CdxTag::CheckNextLeaf(const std::vector<Step>& path, std::string_view padded, RecNo recno) {
  const uint32_t page = path.back().page;
  const uint32_t right = cache_.at(page)->node.right;
  Status s = CheckNeighbour(page, right, true, path);
  if (!s.ok()) return s;
  const Node& next = cache_.at(right)->node;
  if (next.count() > 0 && cdx::CompareEntry(next.key(0), next.recnos[0], padded, recno) < 0) {
    return Status::Corruption(shared_->file.path().string() +
                              ": index tree inconsistent, rebuild the index");
  }
  return Status::Ok();
}

Status CdxTag::CheckLinks(uint32_t page) {
  CachedNode* c = cache_.at(page);
  if (c->links == 1) return Status::Ok();
  if (c->links == 0) {
    bool sound = c->node.left == kNoPage || c->node.left != c->node.right;
    for (int side = 0; sound && side < 2; ++side) {
      const bool right = side == 1;
      const uint32_t to = right ? c->node.right : c->node.left;
      if (to == kNoPage) {
        // No neighbour there: the page ends its level, or the level is cut.
        Status end = LevelEnd(page, right);
        if (end.kind() != Status::Kind::kCorruption && !end.ok()) return end;
        sound = end.ok();
        c = cache_.at(page);
        continue;
      }
      sound = to != page && to >= cdx::kHeaderSize && to % cdx::kPageSize == 0;
      for (size_t i = 0; sound && i < shared_->trees.size(); ++i) {
        sound = to - shared_->trees[i]->header_offset() >= cdx::kHeaderSize;
      }
      if (!sound) break;
      bool leaf = false;
      uint32_t back = kNoPage;
      Result<CachedNode*> other = FetchCached(to);
      if (other.ok()) {
        leaf = (*other)->node.leaf();
        back = right ? (*other)->node.left : (*other)->node.right;
      } else {
        if (other.status().kind() != Status::Kind::kCorruption) return other.status();
        // A neighbour damaged in its entries still shows its links; one
        // past the end of the file shows nothing.
        uint8_t h[cdx::kNodeHeaderSize];
        if (!shared_->file.ReadAt(to, h, sizeof h).ok()) {
          sound = false;
          break;
        }
        leaf = (cdx::Get16(h) & cdx::kAttrLeaf) != 0;
        back = cdx::Get32(h + (right ? 4 : 8));
      }
      sound = leaf == c->node.leaf() && back == page;
    }
    c->links = sound ? 1 : 2;
  }
  if (c->links == 1) return Status::Ok();
  return Status::Corruption(shared_->file.path().string() + " Tag " + name_ +
                            ": Nachbarseite ungültig");
}

Status CdxTag::WritableAnew(const std::vector<Step>& path) {
  for (const Step& step : path) {
    Status s = OurSequence(step.page);
    if (s.ok()) s = CheckLinks(step.page);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace plat::table
