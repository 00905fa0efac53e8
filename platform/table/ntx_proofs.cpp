// NtxIndex: what a change proves before it writes anything. The rules, one a
// line (the CDX rooms give the same rule the same name):
//   CheckMoves: a key move through a page that does not read and check sound
//   CheckMovesLocked: the same under the caller's lock (a unique insert: its key's first entry too)
//   CheckAppended: an appended record's entry on a path that does not check sound
//   AppendedChecked: trusting the last CheckAppended once the root or a page on its path moved
//   CheckedPath: reusing the insert path CheckMoves found once anything changed since
//   RenumberedPath: reusing the last renumber's path once it no longer leads to the entry
//   MissingEntry: a staged change's old entry missing, the record under a key we do not make
//   Writable: a write into a page of a path read out of our sequence
//   CheckRemove: a removal stumbling over a page it reads, borrows from, merges or relinks
//   CheckRelinked: a page moved under another parent: the root, met twice, off level or bounds
//   TakeOwnFreePage: a free page taken, or listed again, that this open did not free
// Not needed here (NTX pages carry no sibling links): CheckNeighbour, CheckLinks, and
// CheckNextLeaf, as an entry after a leaf's last one stays below the parent key that
// bounds the leaf, judged on the way down. A single page's judgements (sequence,
// bounds) are ntx_node.cpp's.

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
using ntx::Page;

}  // namespace

bool NtxIndex::CheckedPath(std::string_view key, RecNo recno) {
  if (checked_generation_ != generation_ || checked_recno_ != recno || checked_key_ != key) {
    return false;
  }
  checked_generation_ = 0;
  path_.swap(checked_path_);
  return true;
}

// Every page the moves' change reads, read and validated, nothing changed:
// the old entry found, the new entry's path kept for its insert.
Status NtxIndex::CheckMoves(const KeyMove* moves, size_t count) {
  std::optional<Operation> op;
  if (!Ready(false)) {
    op.emplace(this, false);
    if (!op->status().ok()) return op->status();
  }
  checked_generation_ = 0;
  Status s = CheckMovesLocked(moves, count);
  // The page stack left the cursor's entry: the next step finds it again.
  if (count > 1 || (count == 1 && moves[0].old_key != nullptr) || unique_)
    stack_generation_ = ~generation_;
  return s;
}

Status NtxIndex::CheckMovesLocked(const KeyMove* moves, size_t count) {
  if (!foreign_read_) {
    Status s = ReadForeignFree();
    if (!s.ok()) return s;
  }
  for (size_t i = 0; i < count; ++i) {
    const KeyMove& m = moves[i];
    if (m.old_key != nullptr) {
      const std::string k = NormalizeKey(*m.old_key);
      bool exact = false;
      Result<bool> at = FindEntry(k, m.recno, &exact);
      if (!at.ok()) return at.status();
      if (!exact) {
        require_entry_ = true;
        Status missing = MissingEntry(k, m.recno);
        require_entry_ = false;
        if (!missing.ok()) return missing;
      } else {
        Status s = CheckRemove();
        if (!s.ok()) return s;
      }
    }
    if (m.new_key != nullptr) {
      // The key goes into checked_key_, whose buffer stays for the next.
      const size_t size = static_cast<size_t>(key_size_);
      const size_t n = std::min(m.new_key->size(), size);
      if (checked_key_.size() != size) checked_key_.resize(size);
      std::memcpy(checked_key_.data(), m.new_key->data(), n);
      if (n < size) std::memset(checked_key_.data() + n, ' ', size - n);
      const uint8_t* k = reinterpret_cast<const uint8_t*>(checked_key_.data());
      if (unique_) {
        // The insert first looks for the key's first entry, which may lie
        // elsewhere than the new entry's place.
        Result<bool> first = DescendToKey(k);
        if (!first.ok()) return first.status();
      }
      bool present = false;
      Status s = InsertPath(k, m.recno, &present);
      if (!s.ok()) return s;
      if (!present && count == 1 && m.old_key == nullptr) {
        checked_path_.swap(path_);
        checked_recno_ = m.recno;
        checked_generation_ = generation_;
      }
    }
  }
  return Status::Ok();
}

// Exclusive, the same key's insert path over the same unchanged pages
// reads the same: a record just appended sorts after every entry of its key.
bool NtxIndex::AppendedChecked() const {
  if (mode_ != ShareMode::kExclusive || !broken_.ok() || !interrupted_.ok() ||
      appended_path_.empty() || appended_root_ != root_ || appended_epoch_ != pages_.epoch()) {
    return false;
  }
  for (const auto& [page, stamp] : appended_path_) {
    if (page->stamp != stamp) return false;
  }
  return true;
}

Status NtxIndex::CheckAppended(const std::string& key, RecNo recno) {
  appended_path_.clear();
  const KeyMove move{nullptr, &key, recno, 0, true};
  Status s = CheckMoves(&move, 1);
  // A unique order's insert reads more than the insert path: checked anew.
  if (!s.ok() || mode_ != ShareMode::kExclusive || checked_generation_ != generation_ || unique_) {
    return s;
  }
  for (const Frame& f : checked_path_) {
    const Page* page = pages_.Find(f.page);
    if (page == nullptr) {
      appended_path_.clear();
      return s;
    }
    appended_path_.push_back({page, page->stamp});
  }
  appended_root_ = root_;
  appended_epoch_ = pages_.epoch();
  return s;
}

bool NtxIndex::RenumberedPath(std::string_view key, RecNo recno) {
  const std::vector<Frame>& path = renumbered_path_;
  if (path.empty() || path[0].page != root_) return false;
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  for (size_t level = 0; level < path.size(); ++level) {
    const Page* page = pages_.Find(path[level].page);
    if (page == nullptr) return false;
    const uint8_t* p = page->data;
    const int i = path[level].idx;
    if (level + 1 < path.size()) {
      if (i < 0 || i > Count(p) || IsLeaf(p) || Child(p, i) != path[level + 1].page) return false;
    } else if (i < 0 || i >= Count(p) || CompareItem(Item(p, i), k, recno) != 0) {
      return false;
    }
  }
  stack_ = path;
  stack_generation_ = generation_;
  walk_pages_ = 0;
  return true;
}

// An entry to remove that is not there. A unique order may lack it: the
// record's key is another record's first, or was, and the record stays out
// of the order when that record moves on; but a record that stands under
// another key is not one of those, whoever holds our key. While a staged
// change asks for its old entries, any other absence means the order holds
// the record under a key we do not make.
Status NtxIndex::MissingEntry(std::string_view /*key*/, RecNo recno) {
  if (!require_entry_) return Status::Ok();
  if (unique_) {
    // The record is found by its number, a walk of the order, only here.
    bool elsewhere = false;
    Status s = WalkEntries([&](const uint8_t*, RecNo at) { return elsewhere = at == recno; });
    if (!s.ok()) return s;
    if (!elsewhere) return Status::Ok();
  }
  return Status::NotFound(file_.path().string() + ": Satz " + std::to_string(recno) +
                          " fehlt unter dem hier gebildeten Schlüssel");
}

Status NtxIndex::WritableAnew(const std::vector<Frame>& path) const {
  for (const Frame& f : path) {
    const Page* page = pages_.Find(f.page);
    if (page == nullptr || page->sequence == 1) continue;
    Status s = PageSequence(f.page);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Result<Page*> NtxIndex::CheckRelinked(uint32_t offset, bool leaf, const Bounds& bounds) {
  if (offset == root_ ||
      std::find(check_met_.begin(), check_met_.end(), offset) != check_met_.end()) {
    return Corrupt("page " + std::to_string(offset) + " is named twice in the tree (a page cycle)");
  }
  Result<Page*> page = GetPage(offset);  // refuses the header and pages past the end
  if (!page.ok()) return page.status();
  if (IsLeaf((*page)->data) != leaf) {
    return Corrupt("page " + std::to_string(offset) + " stands at another level of the tree");
  }
  // Relinked under another parent, its keys must lie where they stood.
  Status within = WithinBounds(offset, *page, bounds);
  if (!within.ok()) return within;
  check_met_.push_back(offset);
  return *page;
}

// Follows RemoveLocked and FixUnderflow step by step on the pages as they
// stand, so that whatever those would stumble over refuses the change
// before its record is written, not half-way through it.
Status NtxIndex::CheckRemove() {
  const Frame found = stack_.back();
  Result<Page*> found_page = GetPage(found.page);
  if (!found_page.ok()) return found_page.status();
  // The pages a removal writes into: the path, the predecessor's leaf, and
  // a neighbour it borrows from or merges with.
  if (Status in_sequence = WritableAnew(stack_); !in_sequence.ok()) return in_sequence;
  const uint8_t* fp = (*found_page)->data;
  const bool found_leaf = IsLeaf(fp);
  // Most removals leave a leaf with keys enough: nothing else is read.
  if (found_leaf && (Count(fp) > half_ || stack_.size() == 1)) return Status::Ok();
  std::vector<Frame>& path = check_path_;
  path.assign(stack_.begin(), stack_.end());
  check_met_.clear();
  for (const Frame& f : path) check_met_.push_back(f.page);
  if (!found_leaf) {
    // The predecessor's way down, and the way an insert takes into the
    // right subtree once the predecessor stands in the entry's place.
    const Bounds found_bounds = PathBounds(stack_, stack_.size() - 1);
    Bounds bounds = ChildBounds(found_bounds, found.page, *found_page, found.idx);
    uint32_t offset = Child(fp, found.idx);
    for (int depth = static_cast<int>(path.size());; ++depth) {
      if (depth > kMaxDepth) return Corrupt("tree too deep (a page cycle)");
      if (offset == root_ ||
          std::find(check_met_.begin(), check_met_.end(), offset) != check_met_.end()) {
        return Corrupt("page " + std::to_string(offset) +
                       " is named twice in the tree (a page cycle)");
      }
      Result<Page*> page = GetPage(offset);
      if (!page.ok()) return page.status();
      Status within = WithinBounds(offset, *page, bounds);
      if (!within.ok()) return within;
      check_met_.push_back(offset);
      const uint8_t* p = (*page)->data;
      const int n = Count(p);
      if (IsLeaf(p)) {
        if (n == 0) return Corrupt("empty page " + std::to_string(offset) + " below the root");
        path.push_back({offset, n - 1});
        break;
      }
      path.push_back({offset, n});
      bounds = ChildBounds(bounds, offset, *page, n);
      offset = Child(p, n);
    }
    Status in_sequence = Writable(path);
    if (!in_sequence.ok()) return in_sequence;
    // The predecessor becomes the separator, so that equal keys of the left
    // subtree whose record numbers run out of order are sought down the
    // right one from then on (and an insert after it may go there): its
    // first way down must be a subtree of its own, at the left one's depth.
    // That way is only read: it may lead through the neighbour below. A
    // seek of such a key takes it from then on, so it must be in our
    // sequence as well: out of it, the seek would fail where it found the
    // entry before.
    offset = Child(fp, found.idx + 1);
    bounds = ChildBounds(found_bounds, found.page, *found_page, found.idx + 1);
    for (size_t depth = stack_.size();; ++depth) {
      if (depth >= path.size()) {
        return Corrupt("page " + std::to_string(offset) + " stands at another level of the tree");
      }
      if (offset == root_ ||
          std::find(check_met_.begin(), check_met_.end(), offset) != check_met_.end()) {
        return Corrupt("page " + std::to_string(offset) +
                       " is named twice in the tree (a page cycle)");
      }
      Result<Page*> page = GetPage(offset);
      if (!page.ok()) return page.status();
      Status sound = Sound(offset, *page, bounds);
      if (!sound.ok()) return sound;
      if (IsLeaf((*page)->data)) {
        if (depth + 1 != path.size()) {
          return Corrupt("page " + std::to_string(offset) + " stands at another level of the tree");
        }
        break;
      }
      bounds = ChildBounds(bounds, offset, *page, 0);
      offset = Child((*page)->data, 0);
    }
  }
  // The keys each page of the path holds once the step below it is done.
  Result<Page*> bottom = GetPage(path.back().page);
  if (!bottom.ok()) return bottom.status();
  int n = Count((*bottom)->data) - 1;
  for (int level = static_cast<int>(path.size()) - 1; level > 0; --level) {
    if (n >= half_) return Status::Ok();
    const uint32_t node_offset = path[level].page;
    Result<Page*> node = GetPage(node_offset);
    if (!node.ok()) return node.status();
    const bool leaf = IsLeaf((*node)->data);
    // The level below a page: that of its child on the path.
    bool children_leaf = false;
    if (!leaf) {
      Result<Page*> below = GetPage(path[level + 1].page);
      if (!below.ok()) return below.status();
      children_leaf = IsLeaf((*below)->data);
    }
    Result<Page*> parent = GetPage(path[level - 1].page);
    if (!parent.ok()) return parent.status();
    const uint8_t* pp = (*parent)->data;
    const int pn = Count(pp);
    const int j = path[level - 1].idx;
    if (j > pn || Child(pp, j) != node_offset) return Corrupt("tree path changed under a change");
    // A merge or a loan moves entries between children the parent tells
    // apart: one page under two of its entries would take them twice.
    if (!ChildrenDistinct(pp)) {
      return Corrupt("page " + std::to_string(path[level - 1].page) + " names one child twice");
    }
    const Bounds parent_bounds = PathBounds(path, static_cast<size_t>(level - 1));
    // A page that lends a key hands over its child beside it; a merged one
    // all of its children.
    auto lends = [&](uint32_t from, const Page* p, const Bounds& from_bounds, int child) -> Status {
      if (leaf) return Status::Ok();
      Result<Page*> moved = CheckRelinked(Child(p->data, child), children_leaf,
                                          ChildBounds(from_bounds, from, p, child));
      return moved.status();
    };
    const Page* sibling = nullptr;
    uint32_t sibling_offset = 0;
    Bounds sibling_bounds;
    if (j > 0) {
      const Bounds b = ChildBounds(parent_bounds, path[level - 1].page, *parent, j - 1);
      Result<Page*> left = CheckRelinked(Child(pp, j - 1), leaf, b);
      if (!left.ok()) return left.status();
      Status in_sequence = OurSequence(Child(pp, j - 1));
      if (!in_sequence.ok()) return in_sequence;
      if (Count((*left)->data) > half_) {
        return lends(Child(pp, j - 1), *left, b, Count((*left)->data));
      }
      sibling = *left;
      sibling_offset = Child(pp, j - 1);
      sibling_bounds = b;
    }
    if (j < pn) {
      const Bounds b = ChildBounds(parent_bounds, path[level - 1].page, *parent, j + 1);
      Result<Page*> right = CheckRelinked(Child(pp, j + 1), leaf, b);
      if (!right.ok()) return right.status();
      Status in_sequence = OurSequence(Child(pp, j + 1));
      if (!in_sequence.ok()) return in_sequence;
      if (Count((*right)->data) > half_) return lends(Child(pp, j + 1), *right, b, 0);
      if (sibling == nullptr) {
        sibling = *right;
        sibling_offset = Child(pp, j + 1);
        sibling_bounds = b;
      }
    }
    if (pn == 0 || sibling == nullptr) {
      return Corrupt("page " + std::to_string(path[level - 1].page) + " has no keys");
    }
    const int sn = Count(sibling->data);
    if (n + 1 + sn > max_items_) return Corrupt("pages too full to merge");
    for (int i = 0; i <= sn; ++i) {
      Status moved = lends(sibling_offset, sibling, sibling_bounds, i);
      if (!moved.ok()) return moved;
    }
    n = pn - 1;
    if (level - 1 == 0 && n == 0) return Status::Ok();  // the merged page becomes the root
  }
  return Status::Ok();
}

uint32_t NtxIndex::TakeOwnFreePage() {
  if (own_free_.empty() || own_free_.back().page != free_head_) return 0;
  const uint32_t offset = free_head_;
  free_head_ = own_free_.back().link;
  own_free_.pop_back();
  return offset;
}

Status NtxIndex::ReadForeignFree() {
  if (foreign_read_) return Status::Ok();
  foreign_free_.clear();
  uint32_t at = own_free_.empty() ? free_head_ : own_free_.front().link;
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  // A list longer than the file has pages runs in a cycle: what it names
  // is known by then.
  for (uint64_t pages = 0; at != 0 && pages <= *size / kPageSize; ++pages) {
    if (at % kPageSize != 0 || ForeignListed(at)) break;
    foreign_free_.insert(std::upper_bound(foreign_free_.begin(), foreign_free_.end(), at), at);
    if (uint64_t{at} + kPageSize > *size) break;  // past the end: it names no further page
    uint8_t p[kPageSize];
    Status s = file_.ReadAt(at, p, kPageSize);
    if (!s.ok()) return s;
    const uint32_t next = FreeLink(p);
    if (next == 1) break;
    at = next;
  }
  foreign_read_ = true;
  return Status::Ok();
}
}  // namespace plat::table
