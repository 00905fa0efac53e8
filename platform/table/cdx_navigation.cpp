#include "platform/table/cdx_tag.h"

// The walks of a tag: the way down, first and last, steps along the
// leaves, seeks, locates, and the walks over every entry.

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/table/index_key.h"
#include "platform/table/prefetch.h"

namespace plat::table {

namespace {

// The first of `count` entries for which `before` is false, where it is
// true of those before that one and false of those after.
template <typename Before>
size_t FirstNotBefore(size_t count, Before before) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (before(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

template <bool kWrite>
Status CdxTag::DescendAs(std::string_view key, RecNo recno, Target target,
                         std::vector<Step>* path) {
  path->clear();
  uint32_t page = root_;
  Bound lower, upper;
  bool writable = kWrite;
  if (path == &path_) descent_writable_ = false;
  for (int depth = 0; depth < kMaxTagDepth; ++depth) {
    Result<CachedNode*> fetched = FetchCached(page);
    if (!fetched.ok()) return fetched.status();
    if (!Judged(*fetched, lower, upper)) {
      Status judged = JudgeAnew(page, *fetched, lower, upper);
      if (!judged.ok()) return judged;
    }
    if constexpr (kWrite) {
      writable = writable && (*fetched)->links == 1 && (*fetched)->sequence == 1;
    }
    const Node& n = (*fetched)->node;
    // The search jumps around the keys: ask for them all at once, so that
    // their cache misses overlap instead of following each other.
    PrefetchBytes(n.keys.data(), n.keys.size());
    // First entry at or after (or, kPrefixUpper, after) the target: the
    // comparisons of ComparePrefix and CompareEntry, with what does not
    // change between entries worked out once.
    const size_t klen = static_cast<size_t>(n.key_length);
    const size_t common = std::min(klen, key.size());
    const uint8_t* const keys = reinterpret_cast<const uint8_t*>(n.keys.data());
    const uint8_t* const sought = reinterpret_cast<const uint8_t*>(key.data());
    size_t lo = 0;
    switch (target) {
      case Target::kPrefixLower:
        if (key.size() > klen) {
          // Longer than the entries: after every entry that is its prefix.
          lo = FirstNotBefore(n.count(), [&](size_t i) {
            return CompareKeyBytes(keys + i * klen, sought, common) <= 0;
          });
        } else {
          lo = FirstNotBefore(n.count(), [&](size_t i) {
            return CompareKeyBytes(keys + i * klen, sought, common) < 0;
          });
        }
        break;
      case Target::kPrefixUpper:
        lo = FirstNotBefore(n.count(), [&](size_t i) {
          return CompareKeyBytes(keys + i * klen, sought, common) <= 0;
        });
        break;
      default:
        lo = FirstNotBefore(n.count(), [&](size_t i) {
          const int c = CompareKeyBytes(keys + i * klen, sought, common);
          return c < 0 || (c == 0 && n.recnos[i] < recno);
        });
        break;
    }
    if (n.leaf()) {
      path->push_back({page, lo});
      if (kWrite && path == &path_) descent_writable_ = writable;
      return Status::Ok();
    }
    if (n.count() == 0) {
      return Status::Corruption(shared_->file.path().string() + ": empty index node");
    }
    if (lo == n.count()) lo = n.count() - 1;
    path->push_back({page, lo});
    if (lo > 0) lower = Bound{page, static_cast<uint32_t>(lo - 1)};
    upper = Bound{page, static_cast<uint32_t>(lo)};
    page = n.children[lo];
  }
  return Status::Corruption(shared_->file.path().string() + ": index tree too deep");
}

Status CdxTag::DescendJudged(std::string_view key, RecNo recno, Target target,
                             std::vector<Step>* path) {
  // Seeks do without the flags a write asks for.
  return judge_leaves_ ? DescendAs<true>(key, recno, target, path)
                       : DescendAs<false>(key, recno, target, path);
}

// The position itself when it holds an entry, else the first entry of the
// next non-empty leaf; nullopt past the last entry.
Result<std::optional<CdxTag::Pos>> CdxTag::Normalize(Pos pos) {
  // The step within a cached leaf, most steps of a walk: no result to build.
  if (const CachedNode* hit = cache_.find(pos.page);
      hit != nullptr && hit->node.leaf() && pos.index < hit->node.count()) {
    return std::optional<Pos>(pos);
  }
  for (;;) {
    Result<Node*> n = Fetch(pos.page);
    if (!n.ok()) return n.status();
    if (!(*n)->leaf())
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    if (pos.index < (*n)->count()) return std::optional<Pos>(pos);
    const uint32_t right = (*n)->right;
    if (right == kNoPage) {
      if (Status s = LevelEnd(pos.page, true); !s.ok()) return s;
      return std::optional<Pos>();
    }
    Status s = CountHop();
    if (s.ok()) s = JudgeStep(pos.page, right, true);
    if (!s.ok()) return s;
    pos = {right, 0};
  }
}

// A walk along the leaves of a sound tree passes each page once: more hops
// than the file has pages means the sibling links go round in a circle.
// The count runs across the steps of one walk and starts again with every
// descent from the root.
Status CdxTag::CountHop() {
  if (++walk_hops_ <= hop_limit_) return Status::Ok();
  Result<uint64_t> size = shared_->file.Size();
  if (!size.ok()) return size.status();
  hop_limit_ = std::max<uint64_t>(*size, shared_->next_page) / cdx::kPageSize;
  if (walk_hops_ > hop_limit_) {
    return Status::Corruption(shared_->file.path().string() + ": sibling chain loops");
  }
  return Status::Ok();
}

Result<std::optional<CdxTag::Pos>> CdxTag::Find(std::string_view key, RecNo recno, Target target) {
  Status s = Descend(key, recno, target, &path_);
  if (!s.ok()) return s;
  return Normalize({path_.back().page, path_.back().index});
}

Result<std::optional<CdxTag::Pos>> CdxTag::PhysFirst() {
  walk_hops_ = 0;
  uint32_t page = root_;
  Bound lower, upper;
  bool judging = true;
  for (int depth = 0; depth < kMaxTagDepth; ++depth) {
    Result<CachedNode*> c = FetchCached(page);
    if (!c.ok()) return c.status();
    // Below a page in another program's sequence nothing is judged: its
    // order is walked as it stands.
    judging = judging && (*c)->sequence == 1;
    if (judging) {
      Status s = Judge(page, *c, lower, upper);
      if (!s.ok()) return s;
    }
    const Node* n = &(*c)->node;
    if (n->leaf()) return Normalize({page, 0});
    if (n->count() == 0) return std::optional<Pos>();
    upper = Bound{page, 0};
    page = n->children.front();
  }
  return Status::Corruption(shared_->file.path().string() + ": index tree too deep");
}

Result<std::optional<CdxTag::Pos>> CdxTag::PhysLast() {
  walk_hops_ = 0;
  uint32_t page = root_;
  Bound lower, upper;
  bool judging = true;
  for (int depth = 0; depth < kMaxTagDepth; ++depth) {
    Result<CachedNode*> c = FetchCached(page);
    if (!c.ok()) return c.status();
    judging = judging && (*c)->sequence == 1;
    if (judging) {
      Status s = Judge(page, *c, lower, upper);
      if (!s.ok()) return s;
    }
    const Node* n = &(*c)->node;
    if (n->leaf()) {
      if (n->count() > 0) return std::optional<Pos>(Pos{page, n->count() - 1});
      return PhysPrev({page, 0});
    }
    if (n->count() == 0) return std::optional<Pos>();
    const uint32_t last = static_cast<uint32_t>(n->count() - 1);
    if (last > 0) lower = Bound{page, last - 1};
    upper = Bound{page, last};
    page = n->children.back();
  }
  return Status::Corruption(shared_->file.path().string() + ": index tree too deep");
}

Result<std::optional<CdxTag::Pos>> CdxTag::PhysNext(Pos pos) {
  return Normalize({pos.page, pos.index + 1});
}

Result<std::optional<CdxTag::Pos>> CdxTag::PhysPrev(Pos pos) {
  for (;;) {
    if (pos.index > 0) return std::optional<Pos>(Pos{pos.page, pos.index - 1});
    Result<Node*> n = Fetch(pos.page);
    if (!n.ok()) return n.status();
    const uint32_t to = (*n)->left;
    if (to == kNoPage) {
      if (Status s = LevelEnd(pos.page, false); !s.ok()) return s;
      return std::optional<Pos>();
    }
    Status s = CountHop();
    if (!s.ok()) return s;
    Result<Node*> left = Fetch(to);
    if (!left.ok()) return left.status();
    if (!(*left)->leaf())
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    s = JudgeStep(pos.page, to, false);
    if (!s.ok()) return s;
    pos = {to, cache_.at(to)->node.count()};
  }
}

RecNo CdxTag::SetPos(const Pos& pos) {
  const Node& n = cache_.at(pos.page)->node;
  at_ = At::kEntry;
  pos_ = pos;
  const std::string_view key = n.key(pos.index);
  if (pos_key_.size() == key.size()) {
    std::memcpy(pos_key_.data(), key.data(), key.size());  // every step: no checks
  } else {
    pos_key_.assign(key);
  }
  pos_recno_ = n.recnos[pos.index];
  pos_generation_ = generation_;
  return pos_recno_;
}

// One physical step from the current entry. When the tree changed since the
// position was taken, the entry is found again by its key and record number;
// if it is gone, the step lands on its neighbour.
Result<std::optional<CdxTag::Pos>> CdxTag::StepFrom(bool forward) {
  if (pos_generation_ == generation_) {
    return forward ? PhysNext(pos_) : PhysPrev(pos_);
  }
  Result<std::optional<Pos>> at = Find(pos_key_, pos_recno_, Target::kEntryLower);
  if (!at.ok()) return at;
  if (!at->has_value()) {
    if (forward) return at;
    return PhysLast();
  }
  const Node& n = cache_.at((*at)->page)->node;
  const bool exact =
      cdx::CompareEntry(n.key((*at)->index), n.recnos[(*at)->index], pos_key_, pos_recno_) == 0;
  if (forward) return exact ? PhysNext(**at) : at;
  return PhysPrev(**at);
}

Result<RecNo> CdxTag::FirstLocked() {
  Result<std::optional<Pos>> p = descending_ ? PhysLast() : PhysFirst();
  if (!p.ok()) return p.status();
  if (!p->has_value()) {
    at_ = At::kEof;
    return RecNo{0};
  }
  return SetPos(**p);
}

Result<RecNo> CdxTag::LastLocked() {
  Result<std::optional<Pos>> p = descending_ ? PhysFirst() : PhysLast();
  if (!p.ok()) return p.status();
  if (!p->has_value()) {
    at_ = At::kBof;
    return RecNo{0};
  }
  return SetPos(**p);
}

Result<RecNo> CdxTag::First() {
  return Read<RecNo>([this] { return FirstLocked(); });
}

Result<RecNo> CdxTag::Last() {
  return Read<RecNo>([this] { return LastLocked(); });
}

Result<RecNo> CdxTag::Next() {
  return Read<RecNo>([this] { return NextLocked(); });
}

Result<RecNo> CdxTag::Prev() {
  return Read<RecNo>([this] { return PrevLocked(); });
}

Result<SeekResult> CdxTag::Seek(std::string_view key, bool last) {
  return Read<SeekResult>([&] { return SeekLocked(key, last); });
}

Result<bool> CdxTag::Locate(std::string_view key, RecNo recno) {
  return Read<bool>([&] { return LocateLocked(key, recno); });
}

Result<uint64_t> CdxTag::Count() {
  return Read<uint64_t>([this] { return CountLocked(); });
}

Result<std::optional<std::string>> CdxTag::EntryOf(RecNo recno) {
  return Read<std::optional<std::string>>([&] { return EntryOfLocked(recno); });
}

Status CdxTag::VisitEntries(const EntryVisit& visit) {
  // Under the lock at once: a walk from cached pages that missed one would
  // start again, and `visit` see entries twice.
  IndexLock lock(shared_, false);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(false);
  return s.ok() ? VisitEntriesLocked(visit) : s;
}

Status CdxTag::VisitStored(const EntryVisit& visit) {
  IndexLock lock(shared_, false);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(false);
  if (!s.ok()) return s;
  bool bad_sibling = false;
  // Unjudged: our sequence is what the walk is to find out.
  s = WalkLeavesLocked(
      [&](const Node& node) {
        if (!node.leaf() || node.key_length != key_length_) return bad_sibling = true;
        for (size_t i = 0; i < node.count(); ++i) {
          if (!visit(node.key(i), node.recnos[i])) return true;
        }
        return false;
      },
      false);
  if (s.ok() && bad_sibling) {
    return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
  }
  return s;
}

Status CdxTag::UsePlaces(const GermanSequence* german) {
  if (german == places_) return Status::Ok();
  // Changed pages go out in the form they were made in first.
  if (!shared_->read_only && has_changes()) {
    IndexLock lock(shared_, true);
    if (!lock.status().ok()) return lock.status();
    Status s = WriteBack();
    if (!s.ok()) return s;
  }
  DropCache();
  at_ = At::kNone;
  places_ = german;
  return Status::Ok();
}

Result<RecNo> CdxTag::NextLocked() {
  switch (at_) {
    case At::kBof:
      return FirstLocked();
    case At::kEntry:
      break;
    default:
      return RecNo{0};
  }
  Result<std::optional<Pos>> p = StepFrom(!descending_);
  if (!p.ok()) return p.status();
  if (!p->has_value()) {
    at_ = At::kEof;
    return RecNo{0};
  }
  return SetPos(**p);
}

RecNo CdxTag::Ahead(size_t distance) const {
  if (at_ != At::kEntry || pos_generation_ != generation_) return 0;
  const CachedNode* cached = cache_.find(pos_.page);
  if (cached == nullptr || !cached->node.leaf()) return 0;
  const std::vector<RecNo>& recnos = cached->node.recnos;
  if (descending_) return pos_.index >= distance ? recnos[pos_.index - distance] : 0;
  const size_t i = pos_.index + distance;
  return i < recnos.size() ? recnos[i] : 0;
}

Result<RecNo> CdxTag::PrevLocked() {
  switch (at_) {
    case At::kEof:
      return LastLocked();
    case At::kEntry:
      break;
    default:
      return RecNo{0};
  }
  Result<std::optional<Pos>> p = StepFrom(descending_);
  if (!p.ok()) return p.status();
  if (!p->has_value()) {
    at_ = At::kBof;
    return RecNo{0};
  }
  return SetPos(**p);
}

Result<SeekResult> CdxTag::SeekLocked(std::string_view key, bool last) {
  // Physically: lo = first entry matching or after the key, hi = first entry
  // after every match; the matches are [lo, hi).
  judge_leaves_ = false;
  Result<std::optional<Pos>> lo = Find(key, 0, Target::kPrefixLower);
  judge_leaves_ = true;
  if (!lo.ok()) return lo.status();
  bool found = false;
  if (lo->has_value()) {
    const Node& n = cache_.at((*lo)->page)->node;
    found = cdx::ComparePrefix(n.key((*lo)->index), key) == 0;
    if (!found) {
      // Nothing found: the leaf must hold its keys in our sequence, and at
      // its first entry the page before it must end where its parent says,
      // or the key may stand there unseen.
      if (Status s = OurSequence((*lo)->page); !s.ok()) return s;
      if ((*lo)->index == 0 && n.left != kNoPage) {
        if (Status s = JudgeStep((*lo)->page, n.left, false); !s.ok()) return s;
      }
    }
  }
  std::optional<Pos> target;
  if (descending_ ? !last : (last && found)) {
    // The last match, or (descending, none) the entry before lo.
    Result<std::optional<Pos>> hi = found ? Find(key, 0, Target::kPrefixUpper) : lo;
    if (!hi.ok()) return hi.status();
    Result<std::optional<Pos>> before = hi->has_value() ? PhysPrev(**hi) : PhysLast();
    if (!before.ok()) return before.status();
    target = *before;
  } else if (descending_ && !found) {
    Result<std::optional<Pos>> before = lo->has_value() ? PhysPrev(**lo) : PhysLast();
    if (!before.ok()) return before.status();
    target = *before;
  } else {
    target = *lo;
  }
  SeekResult result;
  result.found = found;
  if (target.has_value()) {
    result.recno = SetPos(*target);
  } else {
    at_ = At::kEof;
  }
  return result;
}

Result<bool> CdxTag::LocateLocked(std::string_view key, RecNo recno) {
  const std::string_view padded = PadKey(key);
  Result<std::optional<Pos>> p = Find(padded, recno, Target::kEntryLower);
  if (!p.ok()) return p.status();
  if (!p->has_value()) return false;
  const Node& n = cache_.at((*p)->page)->node;
  if (cdx::CompareEntry(n.key((*p)->index), n.recnos[(*p)->index], padded, recno) != 0)
    return false;
  SetPos(**p);
  return true;
}

// Each leaf from the first along the sibling chain, until `visit` answers
// true (found) or the level ends; each step judged as the steps of a walk
// are, so that the chain meets the leaves the parents name, each once.
Status CdxTag::WalkLeavesLocked(const std::function<bool(const Node&)>& visit, bool judge) {
  Result<std::optional<Pos>> p = PhysFirst();
  if (!p.ok()) return p.status();
  if (!p->has_value()) return Status::Ok();
  uint32_t page = (*p)->page;
  for (;;) {
    const Node& n = cache_.at(page)->node;
    if (visit(n)) return Status::Ok();
    const uint32_t right = n.right;
    if (right == kNoPage) return LevelEnd(page, true);
    Status s = CountHop();
    if (s.ok() && judge) s = JudgeStep(page, right, true);
    if (s.ok() && !judge) s = Fetch(right).status();
    if (!s.ok()) return s;
    if (!cache_.at(right)->node.leaf()) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
    page = right;
  }
}

// The pages whose links end a level are the ones the root's last (first)
// entries lead to, level by level down: a link of none anywhere else cuts
// the level short.
Status CdxTag::LevelEnd(uint32_t page, bool right) {
  uint32_t at = root_;
  for (int depth = 0; depth < kMaxTagDepth; ++depth) {
    if (at == page) return Status::Ok();
    Result<Node*> n = Fetch(at);
    if (!n.ok()) return n.status();
    if ((*n)->leaf() || (*n)->count() == 0) break;
    at = right ? (*n)->children.back() : (*n)->children.front();
  }
  return Status::Corruption(shared_->file.path().string() + " Tag " + name_ +
                            ": Seitenkette endet vor dem Ende ihrer Ebene");
}

Result<uint64_t> CdxTag::CountLocked() {
  uint64_t total = 0;
  Status s = WalkLeavesLocked([&](const Node& node) {
    total += node.count();
    return false;
  });
  if (!s.ok()) return s;
  return total;
}

// Along the leaves, as CountLocked; the position stays.
Result<std::optional<std::string>> CdxTag::EntryOfLocked(RecNo recno) {
  std::optional<std::string> found;
  bool bad_sibling = false;
  Status s = WalkLeavesLocked([&](const Node& node) {
    if (!node.leaf()) return bad_sibling = true;
    for (size_t i = 0; i < node.count(); ++i) {
      if (node.recnos[i] == recno) {
        found = std::string(node.key(i));
        return true;
      }
    }
    return false;
  });
  if (!s.ok()) return s;
  if (bad_sibling)
    return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
  return found;
}

// Along the leaves, as CountLocked.
Status CdxTag::VisitEntriesLocked(const EntryVisit& visit) {
  // A descending tag too stores its keys ascending and walks them backwards.
  KeySequence sequence(false);
  bool bad_sibling = false, out_of_sequence = false, page_out_of_sequence = false;
  Status s = WalkLeavesLocked([&](const Node& node) {
    if (!node.leaf() || node.key_length != key_length_) return bad_sibling = true;
    if (!node.ascending) page_out_of_sequence = true;
    for (size_t i = 0; i < node.count(); ++i) {
      if (!sequence.Follows(node.key(i))) return out_of_sequence = true;
      if (!visit(node.key(i), node.recnos[i])) return true;
    }
    return false;
  });
  if (!s.ok()) return s;
  if (bad_sibling)
    return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
  if (!out_of_sequence) return Status::Ok();
  // Pages each in our sequence whose keys still come out of it are pages in
  // wrong places, damage; another program's sorting rule shows in a page.
  if (!page_out_of_sequence && InnerPagesAscending()) {
    return Status::Corruption(shared_->file.path().string() + " Tag " + name_ +
                              ": Seiten in falscher Reihenfolge");
  }
  return Status::NotSupported(shared_->file.path().string() + ": Schlüssel außer der Reihe");
}

bool CdxTag::InnerPagesAscending() {
  std::vector<uint32_t> level{root_};
  Result<uint64_t> size = shared_->file.Size();
  const uint64_t limit = (size.ok() ? *size : 0) / cdx::kPageSize;
  uint64_t seen = 0;
  while (!level.empty()) {
    std::vector<uint32_t> below;
    for (uint32_t page : level) {
      Result<Node*> n = Fetch(page);
      if (!n.ok()) return true;  // damage either way
      if ((*n)->leaf()) return true;
      if (!(*n)->ascending) return false;
      below.insert(below.end(), (*n)->children.begin(), (*n)->children.end());
      if ((seen += (*n)->count()) > limit) return true;
    }
    level = std::move(below);
  }
  return true;
}

Result<std::vector<IndexEntry>> CdxTag::EntriesNear(std::string_view key, size_t each_way) {
  return Read<std::vector<IndexEntry>>([&]() -> Result<std::vector<IndexEntry>> {
    // The pages hold every tag ascending: before and after are the bytes'.
    const std::string padded(PadKey(key));
    Result<std::optional<Pos>> at = Find(padded, 0, Target::kPrefixLower);
    if (!at.ok()) return at.status();
    std::vector<IndexEntry> out;
    // A sibling link back to a leaf met already is damage, not a sequence.
    std::vector<uint32_t> leaves;
    bool cycle = false;
    std::optional<Pos> last;
    const auto take = [&](Pos p, int step) {
      if (last && last->page == p.page) {
        cycle = cycle || static_cast<long>(p.index) != static_cast<long>(last->index) + step;
      } else {
        cycle = cycle || std::find(leaves.begin(), leaves.end(), p.page) != leaves.end();
        leaves.push_back(p.page);
      }
      last = p;
      const Node& n = cache_.at(p.page)->node;
      out.push_back({std::string(n.key(p.index)), n.recnos[p.index]});
    };
    Result<std::optional<Pos>> p = at->has_value() ? PhysPrev(**at) : PhysLast();
    while (p.ok() && p->has_value() && out.size() < each_way) {
      take(**p, -1);
      p = PhysPrev(**p);
    }
    if (!p.ok()) return p.status();
    std::reverse(out.begin(), out.end());
    // The walk on starts again beside where the first step back began.
    leaves.clear();
    last.reset();
    p = *at;
    for (size_t n = 0; p.ok() && p->has_value() && n < each_way; ++n) {
      take(**p, +1);
      p = PhysNext(**p);
    }
    if (!p.ok()) return p.status();
    if (cycle) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
    if (descending_) std::reverse(out.begin(), out.end());
    return out;
  });
}

Status CdxTag::AllEntries(std::vector<IndexEntry>* out) {
  Result<std::optional<Pos>> p = PhysFirst();
  while (p.ok() && p->has_value()) {
    const Node& n = cache_.at((*p)->page)->node;
    out->push_back({std::string(n.key((*p)->index)), n.recnos[(*p)->index]});
    p = PhysNext(**p);
  }
  return p.status();
}

}  // namespace plat::table
