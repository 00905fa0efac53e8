// NtxIndex: seeks, steps and walks over the page stack, with or without
// the index lock.

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/ntx_index.h"

namespace plat::table {
namespace {

using ntx::Bounds;
using ntx::Frame;
using ntx::Get32;
using ntx::Page;
using ntx::PrefetchPage;

}  // namespace

// ---------------------------------------------------------------------------
// Reading without the lock

template <typename T, typename Op>
Result<T> NtxIndex::Read(Op op) {
  // Exclusive and sound: no lock to take, as Begin would answer.
  if (Ready(false)) return op();
  if (optimistic_allowed_ && broken_.ok() && interrupted_.ok() && pages_.size() > 0 &&
      MarkUnchanged()) {
    saved_.stack = stack_;
    saved_.stack_generation = stack_generation_;
    saved_.walk_pages = walk_pages_;
    saved_.walk_forward = walk_forward_;
    saved_.position = position_;
    saved_.key = current_key_;
    saved_.recno = current_recno_;
    optimistic_ = true;
    missed_ = false;
    Result<T> r = op();
    optimistic_ = false;
    if (!missed_) return r;
    stack_.swap(saved_.stack);
    stack_generation_ = saved_.stack_generation;
    walk_pages_ = saved_.walk_pages;
    walk_forward_ = saved_.walk_forward;
    position_ = saved_.position;
    current_key_.swap(saved_.key);
    current_recno_ = saved_.recno;
  }
  Operation lock(this, false);
  if (!lock.status().ok()) return lock.status();
  return op();
}

// ---------------------------------------------------------------------------
// The page stack

template <typename AtOrAfter>
Result<bool> NtxIndex::DescendTo(AtOrAfter at_or_after, uint32_t* leaf) {
  stack_.clear();
  walk_pages_ = 0;
  stack_generation_ = generation_;
  uint32_t offset = root_;
  Bounds bounds;
  for (int depth = 0;; ++depth) {
    if (depth > kMaxDepth) return Corrupt("tree too deep (a page cycle)");
    Result<Page*> page = GetPage(offset);
    if (!page.ok()) return page.status();
    const uint8_t* p = (*page)->data;
    // The search below jumps around the page: ask for all of it at once,
    // so that its cache misses overlap instead of following each other.
    // The top two levels, met by every search, stay in the cache anyway.
    if (depth >= 2) PrefetchPage(p);
    // A search by bytes through keys in another sequence, or outside the
    // bounds that led here, would answer "not found" for keys it holds.
    if (leaf != nullptr && IsLeaf(p)) {
      *leaf = offset;
      Status within = WithinBounds(offset, *page, bounds);
      if (!within.ok()) return within;
    } else if ((*page)->sequence != 1 || !Judged(*page, bounds)) {
      Status sound = Sound(offset, *page, bounds);
      if (!sound.ok()) return sound;
    }
    const unsigned count = static_cast<unsigned>(Count(p));
    unsigned lo = 0, hi = count;
    while (lo < hi) {
      const unsigned mid = (lo + hi) / 2;
      if (at_or_after(p + ntx::Get16(p + 2 + 2 * size_t{mid}))) {  // Item(p, mid)
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    stack_.push_back({offset, static_cast<int>(lo)});
    if (IsLeaf(p)) {
      if (lo < count) return true;  // on an entry of the leaf already
      break;
    }
    bounds = ChildBounds(bounds, offset, *page, static_cast<int>(lo));
    offset = Child(p, static_cast<int>(lo));
  }
  return NormalizeForward();
}

// A walk enters each page of a sound tree once: more entries than the file
// has pages, or a path deeper than any tree, means a page cycle. Both count
// across the steps of one walk, not per descent.
// A walk that turns back enters its pages again: the count starts anew.
// Only a walk that keeps going one way can meet a page twice in a sound tree.
void NtxIndex::TurnWalk(bool forward) {
  if (walk_forward_ == forward) return;
  walk_forward_ = forward;
  walk_pages_ = 0;
}

Status NtxIndex::EnterPage() {
  if (stack_.size() > static_cast<size_t>(kMaxDepth)) {
    return Corrupt("tree too deep (a page cycle)");
  }
  if (++walk_pages_ <= walk_limit_) return Status::Ok();
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  // Pages of an exclusive index may still wait in memory beyond the end.
  walk_limit_ = std::max<uint64_t>(*size, file_end_) / kPageSize;
  if (walk_pages_ > walk_limit_) return Corrupt("a walk meets pages more than once (a page cycle)");
  return Status::Ok();
}

Result<bool> NtxIndex::DescendFirst(uint32_t offset, Bounds bounds) {
  for (;;) {
    Status entered = EnterPage();
    if (!entered.ok()) return entered;
    Result<Page*> page = GetPage(offset);
    if (!page.ok()) return page.status();
    Status within = WithinBounds(offset, *page, bounds);
    if (!within.ok()) return within;
    stack_.push_back({offset, 0});
    if (IsLeaf((*page)->data)) break;
    bounds = ChildBounds(bounds, offset, *page, 0);
    offset = Child((*page)->data, 0);
  }
  return NormalizeForward();
}

Result<bool> NtxIndex::DescendLast(uint32_t offset, Bounds bounds) {
  for (;;) {
    Status entered = EnterPage();
    if (!entered.ok()) return entered;
    Result<Page*> page = GetPage(offset);
    if (!page.ok()) return page.status();
    Status within = WithinBounds(offset, *page, bounds);
    if (!within.ok()) return within;
    const uint8_t* p = (*page)->data;
    const int n = Count(p);
    if (IsLeaf(p)) {
      stack_.push_back({offset, n - 1});
      break;
    }
    stack_.push_back({offset, n});
    bounds = ChildBounds(bounds, offset, *page, n);
    offset = Child(p, n);
  }
  return NormalizeBackward();
}

// From a frame that may stand past its page's last key, climbs to the next key.
Result<bool> NtxIndex::NormalizeForward() {
  while (!stack_.empty()) {
    Result<Page*> page = GetPage(stack_.back().page);
    if (!page.ok()) return page.status();
    if (stack_.back().idx < Count((*page)->data)) return true;
    stack_.pop_back();  // the parent frame names the child we leave: its key is next
  }
  return false;
}

Result<bool> NtxIndex::NormalizeBackward() {
  while (!stack_.empty()) {
    if (stack_.back().idx >= 0) return true;
    stack_.pop_back();
    if (stack_.empty()) break;
    --stack_.back().idx;  // the key left of the child we leave
  }
  return false;
}

Result<bool> NtxIndex::StepForward() {
  Frame& top = stack_.back();
  Result<Page*> page = GetPage(top.page);
  if (!page.ok()) return page.status();
  ++top.idx;
  if (IsLeaf((*page)->data)) return NormalizeForward();
  // Into a new subtree: its pages within the keys either side of it.
  const Bounds bounds =
      ChildBounds(PathBounds(stack_, stack_.size() - 1), top.page, *page, top.idx);
  return DescendFirst(Child((*page)->data, top.idx), bounds);
}

Result<bool> NtxIndex::StepBackward() {
  Frame& top = stack_.back();
  Result<Page*> page = GetPage(top.page);
  if (!page.ok()) return page.status();
  if (IsLeaf((*page)->data)) {
    --top.idx;
    return NormalizeBackward();
  }
  const Bounds bounds =
      ChildBounds(PathBounds(stack_, stack_.size() - 1), top.page, *page, top.idx);
  return DescendLast(Child((*page)->data, top.idx), bounds);
}

Result<bool> NtxIndex::LowerBound(std::string_view key, RecNo recno) {
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  return DescendTo([&](const uint8_t* item) { return CompareItem(item, k, recno) >= 0; });
}

// LowerBound, and `exact` when the stack stands on the entry itself. Other
// programs add an equal key after the ones they find, so a run of equal keys
// in their trees may be in any record order, across pages too: when the
// descent by key and record number misses, the run is walked. Without the
// entry the stack stands where LowerBound put it.
Result<bool> NtxIndex::FindEntry(std::string_view key, RecNo recno, bool* exact) {
  *exact = false;
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  Result<bool> bound = LowerBound(key, recno);
  if (!bound.ok()) return bound;
  if (*bound) {
    Result<Page*> page = GetPage(stack_.back().page);
    if (!page.ok()) return page.status();
    if (CompareItem(Item((*page)->data, stack_.back().idx), k, recno) == 0) {
      *exact = true;
      return true;
    }
  }
  std::vector<Frame> bound_stack = stack_;
  Result<bool> at = DescendToKey(k);
  while (at.ok() && *at) {
    Result<Page*> page = GetPage(stack_.back().page);
    if (!page.ok()) return page.status();
    const uint8_t* item = Item((*page)->data, stack_.back().idx);
    if (std::memcmp(item + ntx::kItemHeader, k, key_size_) != 0) break;
    if (Get32(item + 4) == recno) {
      *exact = true;
      return true;
    }
    at = StepForward();
  }
  if (!at.ok()) return at;
  stack_ = std::move(bound_stack);
  return bound;
}

Result<bool> NtxIndex::DescendToKey(const uint8_t* k) {
  return DescendTo([&](const uint8_t* item) {
    const int c = CompareKeyBytes(item + ntx::kItemHeader, k, static_cast<size_t>(key_size_));
    return (descending_ ? -c : c) >= 0;
  });
}

// Records where the cursor stands after a descent or a step.
Result<RecNo> NtxIndex::Settle(Result<bool> positioned, Position otherwise) {
  if (!positioned.ok()) {
    position_ = Position::kNone;
    stack_.clear();
    return positioned.status();
  }
  if (!*positioned) {
    position_ = otherwise;
    stack_.clear();
    return RecNo{0};
  }
  Result<Page*> page = GetPage(stack_.back().page);
  if (!page.ok()) return page.status();
  const uint8_t* p = (*page)->data;
  position_ = Position::kOnEntry;
  const char* key = reinterpret_cast<const char*>(Key(p, stack_.back().idx));
  if (current_key_.size() == static_cast<size_t>(key_size_)) {
    std::memcpy(current_key_.data(), key, current_key_.size());  // every step: no checks
  } else {
    current_key_.assign(key, key_size_);
  }
  current_recno_ = Rec(p, stack_.back().idx);
  return current_recno_;
}

// Rebuilds the page stack for the current entry after pages changed; when
// the entry is gone, stands on the entry that followed it.
Status NtxIndex::Reposition(bool* exact, bool* positioned) {
  *exact = false;
  *positioned = false;
  Result<bool> r = FindEntry(current_key_, current_recno_, exact);
  if (!r.ok()) return r.status();
  *positioned = *r;
  return Status::Ok();
}

Result<SeekResult> NtxIndex::Seek(std::string_view key, bool last) {
  return Read<SeekResult>([&] { return SeekLocked(key, last); });
}

Result<SeekResult> NtxIndex::SeekLocked(std::string_view key, bool last) {
  const size_t n = std::min(key.size(), static_cast<size_t>(key_size_));
  const int sign = descending_ ? -1 : 1;
  auto prefix_of_key = [&](const void* k) {
    return CompareKeyBytes(static_cast<const uint8_t*>(k),
                           reinterpret_cast<const uint8_t*>(key.data()), n);
  };
  auto prefix = [&](const uint8_t* item) { return prefix_of_key(item + ntx::kItemHeader); };
  SeekResult result;
  if (!last) {
    uint32_t leaf = 0;
    Result<RecNo> r =
        Settle(DescendTo([&](const uint8_t* item) { return sign * prefix(item) >= 0; }, &leaf),
               Position::kEof);
    if (!r.ok()) return r.status();
    result.recno = *r;
    result.found = *r != 0 && prefix_of_key(current_key_.data()) == 0;
    // Found, the entry is the record's own. Not found, the leaf searched
    // must follow our sequence, or the answer may be wrong; the entries
    // either side of it beyond the leaf stand on pages judged above.
    if (!result.found && leaf != 0) {
      Status in_sequence = PageSequence(leaf);
      if (!in_sequence.ok()) {
        position_ = Position::kNone;
        stack_.clear();
        return in_sequence;
      }
    }
    return result;
  }
  // Last match: the entry before the first one past the sought key.
  Result<bool> after = DescendTo([&](const uint8_t* item) { return sign * prefix(item) > 0; });
  if (!after.ok()) return after.status();
  std::vector<Frame> after_stack = stack_;
  Result<bool> before = *after ? StepBackward() : DescendLast(root_);
  if (!before.ok()) return before.status();
  if (*before) {
    Result<Page*> page = GetPage(stack_.back().page);
    if (!page.ok()) return page.status();
    if (prefix(Item((*page)->data, stack_.back().idx)) == 0) {
      Result<RecNo> r = Settle(true, Position::kEof);
      if (!r.ok()) return r.status();
      result.found = true;
      result.recno = *r;
      return result;
    }
  }
  stack_ = std::move(after_stack);
  stack_generation_ = generation_;
  Result<RecNo> r = Settle(*after, Position::kEof);
  if (!r.ok()) return r.status();
  result.recno = *r;
  return result;
}

Result<RecNo> NtxIndex::First() {
  return Read<RecNo>([&]() -> Result<RecNo> {
    stack_.clear();
    walk_pages_ = 0;
    stack_generation_ = generation_;
    return Settle(DescendFirst(root_), Position::kEof);
  });
}

Result<RecNo> NtxIndex::Last() {
  return Read<RecNo>([&]() -> Result<RecNo> {
    stack_.clear();
    walk_pages_ = 0;
    stack_generation_ = generation_;
    return Settle(DescendLast(root_), Position::kBof);
  });
}

Result<RecNo> NtxIndex::Next() {
  if (position_ == Position::kNone || position_ == Position::kBof) return First();
  if (position_ == Position::kEof) return RecNo{0};
  return Read<RecNo>([&] { return NextLocked(); });
}

Result<RecNo> NtxIndex::NextLocked() {
  TurnWalk(true);
  if (stack_generation_ != generation_ || stack_.empty()) {
    bool exact, positioned;
    Status s = Reposition(&exact, &positioned);
    if (!s.ok()) return s;
    if (!exact) return Settle(positioned, Position::kEof);
  }
  return Settle(StepForward(), Position::kEof);
}

RecNo NtxIndex::Ahead(size_t distance) const {
  if (position_ != Position::kOnEntry || stack_.empty() || stack_generation_ != generation_) {
    return 0;
  }
  const Page* page = pages_.Find(stack_.back().page);
  if (page == nullptr) return 0;
  const uint8_t* p = page->data;
  const int at = stack_.back().idx;
  // Only a leaf walks its items in turn; items of an inner page have
  // whole subtrees between them.
  if (Child(p, at) != 0) return 0;
  const size_t i = static_cast<size_t>(at) + distance;
  const size_t count = static_cast<size_t>(Count(p));
  if (i < count) return Rec(p, static_cast<int>(i));
  // Past the leaf: the parent's entry that follows it, then the next leaf.
  if (stack_.size() < 2) return 0;
  const Frame& up = stack_[stack_.size() - 2];
  const Page* parent = pages_.Find(up.page);
  if (parent == nullptr || up.idx >= Count(parent->data)) return 0;
  if (i == count) return Rec(parent->data, up.idx);
  const Page* next = pages_.Find(Child(parent->data, up.idx + 1));
  if (next == nullptr || Child(next->data, 0) != 0) return 0;
  const size_t j = i - count - 1;
  return j < static_cast<size_t>(Count(next->data)) ? Rec(next->data, static_cast<int>(j)) : 0;
}

Result<RecNo> NtxIndex::Prev() {
  if (position_ == Position::kNone || position_ == Position::kEof) return Last();
  if (position_ == Position::kBof) return RecNo{0};
  return Read<RecNo>([&] { return PrevLocked(); });
}

Result<RecNo> NtxIndex::PrevLocked() {
  TurnWalk(false);
  if (stack_generation_ != generation_ || stack_.empty()) {
    bool exact, positioned;
    Status s = Reposition(&exact, &positioned);
    if (!s.ok()) return s;
    if (!positioned) {
      stack_.clear();
      walk_pages_ = 0;
      return Settle(DescendLast(root_), Position::kBof);
    }
  }
  return Settle(StepBackward(), Position::kBof);
}

Result<bool> NtxIndex::Locate(std::string_view key, RecNo recno) {
  const std::string k = NormalizeKey(key);
  return Read<bool>([&]() -> Result<bool> {
    bool exact = false;
    Result<RecNo> r = Settle(FindEntry(k, recno, &exact), Position::kEof);
    if (!r.ok()) return r.status();
    return exact;
  });
}

Result<std::optional<std::string>> NtxIndex::EntryOf(RecNo recno) {
  Operation op(this, false);
  if (!op.status().ok()) return op.status();
  std::optional<std::string> found;
  Status s = WalkEntries([&](const uint8_t* key, RecNo at) {
    if (at != recno) return false;
    found.emplace(reinterpret_cast<const char*>(key), key_size_);
    return true;
  });
  if (!s.ok()) return s;
  return found;
}

Status NtxIndex::VisitEntries(const EntryVisit& visit) {
  Operation op(this, false);
  if (!op.status().ok()) return op.status();
  // The pages store the keys in the order's own sequence.
  KeySequence sequence(descending_);
  bool out_of_sequence = false;
  Status s = WalkEntries([&](const uint8_t* key, RecNo recno) {
    const std::string_view k(reinterpret_cast<const char*>(key), static_cast<size_t>(key_size_));
    if (!sequence.Follows(k)) return out_of_sequence = true;
    return !visit(k, recno);
  });
  if (s.ok() && out_of_sequence) {
    return Status::NotSupported(file_.path().string() + ": keys out of sequence");
  }
  return s;
}

Status NtxIndex::VisitStored(const EntryVisit& visit) {
  Operation op(this, false);
  if (!op.status().ok()) return op.status();
  // Unjudged: our sequence is what the walk is to find out.
  return WalkEntries(
      [&](const uint8_t* key, RecNo recno) {
        return !visit(std::string_view(reinterpret_cast<const char*>(key),
                                       static_cast<size_t>(key_size_)),
                      recno);
      },
      false);
}

Status NtxIndex::UsePlaces(const GermanSequence* german) {
  if (german == places_) return Status::Ok();
  // Changed pages go out in the form they were made in first.
  Status s = WriteChanges(false);
  if (!s.ok()) return s;
  pages_.Clear();
  ++generation_;
  position_ = Position::kNone;
  places_ = german;
  return Status::Ok();
}

Result<std::vector<IndexEntry>> NtxIndex::EntriesNear(std::string_view key, size_t each_way) {
  const std::string k = NormalizeKey(key);
  return Read<std::vector<IndexEntry>>([&]() -> Result<std::vector<IndexEntry>> {
    // The cursor stays where it stood: the walk below uses its stack.
    std::vector<Frame> stack = stack_;
    const uint64_t stack_generation = stack_generation_, walk_pages = walk_pages_;
    const bool walk_forward = walk_forward_;
    const auto restore = [&] {
      stack_.swap(stack);
      stack_generation_ = stack_generation;
      walk_pages_ = walk_pages;
      walk_forward_ = walk_forward;
    };
    const int sign = descending_ ? -1 : 1;
    const uint8_t* kb = reinterpret_cast<const uint8_t*>(k.data());
    std::vector<IndexEntry> before, after;
    const auto take = [&](std::vector<IndexEntry>* to) -> Status {
      Result<Page*> page = GetPage(stack_.back().page);
      if (!page.ok()) return page.status();
      const uint8_t* p = (*page)->data;
      to->push_back({std::string(reinterpret_cast<const char*>(Key(p, stack_.back().idx)),
                                 static_cast<size_t>(key_size_)),
                     Rec(p, stack_.back().idx)});
      return Status::Ok();
    };
    Result<bool> at = DescendTo([&](const uint8_t* item) {
      return sign * CompareKeyBytes(item + ntx::kItemHeader, kb, static_cast<size_t>(key_size_)) >=
             0;
    });
    Status s = at.status();
    const std::vector<Frame> start = stack_;
    Result<bool> step = false;
    if (s.ok()) {
      TurnWalk(false);
      walk_pages_ = 0;
      step = *at ? StepBackward() : DescendLast(root_);
    }
    while (s.ok() && step.ok() && *step && before.size() < each_way) {
      s = take(&before);
      if (s.ok()) step = StepBackward();
    }
    if (s.ok() && !step.ok()) s = step.status();
    if (s.ok() && *at) {
      stack_ = start;
      TurnWalk(true);
      walk_pages_ = 0;
      step = true;
      while (s.ok() && step.ok() && *step && after.size() < each_way) {
        s = take(&after);
        if (s.ok()) step = StepForward();
      }
      if (s.ok() && !step.ok()) s = step.status();
    }
    restore();
    if (!s.ok()) return s;
    std::reverse(before.begin(), before.end());
    before.insert(before.end(), std::make_move_iterator(after.begin()),
                  std::make_move_iterator(after.end()));
    return before;
  });
}

Status NtxIndex::WalkEntries(const std::function<bool(const uint8_t*, RecNo)>& visit,
                             bool judge) {
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  uint64_t visited = 0;
  const uint64_t page_limit = *size / kPageSize + pages_.size();
  // Every page holds entries, the inner ones too: the walk goes in key order
  // (left subtree, entry, next subtree).
  struct At {
    uint32_t page;
    int next;  // the item whose left child comes next
    Bounds bounds;
  };
  std::vector<At> todo{{root_, 0, {}}};
  while (!todo.empty()) {
    At& at = todo.back();
    if (at.next == 0 && ++visited > page_limit) return Corrupt("page cycle");
    Result<Page*> page = GetPage(at.page);
    if (!page.ok()) return page.status();
    if (at.next == 0 && judge) {
      Status sound = Sound(at.page, *page, at.bounds);
      if (!sound.ok()) return sound;
    }
    const uint8_t* p = (*page)->data;
    const int n = Count(p);
    if (IsLeaf(p)) {
      for (int i = 0; i < n; ++i) {
        if (visit(Key(p, i), Rec(p, i))) return Status::Ok();
      }
      todo.pop_back();
      continue;
    }
    const int i = at.next;
    if (i > 0 && i - 1 < n && visit(Key(p, i - 1), Rec(p, i - 1))) return Status::Ok();
    if (i > n) {
      todo.pop_back();
      continue;
    }
    ++at.next;
    const uint32_t child = Child(p, i);
    if (todo.size() > static_cast<size_t>(kMaxDepth)) {
      return Corrupt("tree too deep (a page cycle)");
    }
    const Bounds bounds = ChildBounds(at.bounds, at.page, *page, i);
    todo.push_back({child, 0, bounds});
  }
  return Status::Ok();
}

Result<uint64_t> NtxIndex::Count() {
  Operation op(this, false);
  if (!op.status().ok()) return op.status();
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  uint64_t total = 0;
  uint64_t visited = 0;
  const uint64_t page_limit = *size / kPageSize + pages_.size();
  std::vector<uint32_t> todo{root_};
  while (!todo.empty()) {
    const uint32_t offset = todo.back();
    todo.pop_back();
    if (++visited > page_limit) return Corrupt("page cycle");
    Result<Page*> page = GetPage(offset);
    if (!page.ok()) return page.status();
    const uint8_t* p = (*page)->data;
    const int n = Count(p);
    total += static_cast<uint64_t>(n);
    if (!IsLeaf(p)) {
      for (int i = 0; i <= n; ++i) todo.push_back(Child(p, i));
    }
  }
  return total;
}
}  // namespace plat::table
