#include "platform/table/cdx_tag.h"

// The bulk build of a tag: the sort of its entries and the new tree.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/table/big_buffer.h"
#include "platform/table/bulk_sort.h"
#include "platform/table/run_on_threads.h"

namespace plat::table {

namespace {

constexpr size_t kSortPrefix = 20;  // key bytes the radix sort orders by
// Fewer entries are sorted by the calling thread alone.
constexpr size_t kTagParallelSortFrom = 50000;
constexpr uint32_t kPlainSuffix = 0x80000000u;

struct SortItem {
  uint64_t high;  // key bytes 0 to 7, big-endian
  uint64_t low;   // key bytes 8 to 15
  uint32_t mid;   // key bytes 16 to 19
  uint32_t tag;   // entry index, kPlainSuffix when the bytes after 20 are all fill
  uint32_t index() const { return tag & ~kPlainSuffix; }
  bool SamePrefix(const SortItem& o) const {
    return high == o.high && low == o.low && mid == o.mid;
  }
};

using SortItems = std::vector<SortItem, BigAllocator<SortItem>>;

uint8_t Digit(const SortItem& item, size_t byte) {  // byte 0 most significant
  if (byte >= 16) return static_cast<uint8_t>(item.mid >> (8 * (19 - byte)));
  const uint64_t word = byte < 8 ? item.high : item.low;
  return static_cast<uint8_t>(word >> (8 * (7 - byte % 8)));
}

template <size_t B>
uint8_t DigitAt(const SortItem& item) {  // Digit at a byte known at compile time
  if constexpr (B >= 16) {
    return static_cast<uint8_t>(item.mid >> (8 * (19 - B)));
  } else if constexpr (B < 8) {
    return static_cast<uint8_t>(item.high >> (8 * (7 - B)));
  } else {
    return static_cast<uint8_t>(item.low >> (8 * (15 - B)));
  }
}

using PrefixCounts = std::array<std::array<uint32_t, 256>, kSortPrefix>;

template <size_t... B>
void CountDigits(const SortItem& item, PrefixCounts& counts, std::index_sequence<B...>) {
  ((++counts[B][DigitAt<B>(item)]), ...);
}

// One stable pass by byte B from `from` into `to`.
template <size_t B>
void SortPass(const SortItem* from, SortItem* to, size_t n, uint32_t* start) {
  for (size_t i = 0; i < n; ++i) to[start[DigitAt<B>(from[i])]++] = from[i];
}

template <size_t... B>
void SortPassAt(size_t b, const SortItem* from, SortItem* to, size_t n, uint32_t* start,
                std::index_sequence<B...>) {
  ((b == B ? SortPass<B>(from, to, n, start) : void()), ...);
}

// Stable least-significant-digit radix sort of items[0, n) on prefix bytes
// `first` to kSortPrefix - 1, a byte at a time, skipping the bytes every
// item shares (common prefixes, padding). `scratch` holds n items; the
// result ends in `items`. The bytes' places are known at compile time, so
// that a digit is one shift.
void SortRange(SortItem* items, SortItem* scratch, size_t n, size_t first) {
  if (n < 2048) {
    std::stable_sort(items, items + n, [](const SortItem& a, const SortItem& b) {
      if (a.high != b.high) return a.high < b.high;
      if (a.low != b.low) return a.low < b.low;
      return a.mid < b.mid;
    });
    return;
  }
  // Every byte counted, those before `first` too (one value throughout,
  // since the items agree there): the count is one shift a byte.
  auto counts = std::make_unique<PrefixCounts>();
  for (auto& c : *counts) c.fill(0);
  for (size_t i = 0; i < n; ++i) {
    CountDigits(items[i], *counts, std::make_index_sequence<kSortPrefix>());
  }
  SortItem* from = items;
  SortItem* to = scratch;
  for (size_t b = kSortPrefix; b-- > first;) {
    if ((*counts)[b][Digit(from[0], b)] == n) continue;  // nothing to order here
    uint32_t start[256];
    uint32_t sum = 0;
    for (int d = 0; d < 256; ++d) {
      start[d] = sum;
      sum += (*counts)[b][d];
    }
    SortPassAt(b, from, to, n, start, std::make_index_sequence<kSortPrefix>());
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// Stable sort by the first kSortPrefix key bytes. Large sets are split by
// their first differing byte, and up to eight threads sort the groups.
void SortByPrefix(SortItems& items) {
  const size_t n = items.size();
  SortItems other(n);
  if (n < kTagParallelSortFrom || BulkSortThreads() == 1) {
    SortRange(items.data(), other.data(), n, 0);
    return;
  }
  const bool split = SplitAndSortOnThreads(
      n, kSortPrefix, [from = items.data()](size_t i, size_t byte) { return Digit(from[i], byte); },
      [from = items.data(), to = other.data()](size_t i, size_t slot) { to[slot] = from[i]; },
      [&](size_t start, size_t count, size_t byte) {
        SortRange(other.data() + start, items.data() + start, count, byte);
      });
  if (split) items.swap(other);  // else one prefix throughout
}

// Runs f(begin, end) over [0, n) in blocks, on up to eight threads when n
// is large; f must touch nothing another block touches. Blocks are taken
// by whichever thread is free, so one thread the system holds back does not
// keep the others waiting.
template <typename F>
void ParallelBlocks(size_t n, const F& f) {
  const unsigned threads = BulkSortThreads();
  if (n < kTagParallelSortFrom || threads == 1) {
    f(size_t{0}, n);
    return;
  }
  constexpr size_t kBlock = 16384;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t b; (b = next.fetch_add(kBlock)) < n;) f(b, std::min(n, b + kBlock));
  };
  RunOnThreads(threads, work);
}

}  // namespace

Status CdxTag::Rebuild(std::vector<IndexEntry> entries) {
  return RebuildFlat(Flatten(std::move(entries), static_cast<size_t>(key_length_), fill_));
}

Status CdxTag::RebuildFlat(FlatEntries entries) {
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  rebuilding_ = true;
  Status s = Begin(true);
  rebuilding_ = false;
  if (s.ok()) s = WriteBack();
  // The old pages go to the free list only from a sound tree: a damaged one
  // may point into pages another tree holds, which would be handed out.
  std::vector<uint32_t> old_pages;
  if (s.ok() && VerifyLocked().ok()) old_pages = TreePages();
  if (s.ok()) s = BuildTreeFlat(std::move(entries));
  // The old tree goes to the free list once the header points at the new one.
  if (s.ok()) freed_.insert(freed_.end(), old_pages.begin(), old_pages.end());
  if (s.ok()) s = WriteBack();
  // The new tree holds every record: marks of writers that died are made
  // good. Those of live writers stay theirs to clear.
  if (s.ok()) {
    Result<uint32_t> dead = slots_.DeadBits(shared_->file);
    if (dead.ok() && *dead != 0) dead = slots_.Clear(shared_->file, *dead);
    if (!dead.ok()) s = dead.status();
  }
  if (s.ok()) interrupted_ = Status::Ok();
  return s;
}

// Bulk load: sort, pack leaves full, build the interior levels on top, write
// every page of the new tree in one go, then point the header at it. The old
// tree's pages are not reused, so a crash keeps the old tree.
Status CdxTag::BuildTreeFlat(FlatEntries entries) {
  const size_t klen = static_cast<size_t>(key_length_);
  size_t count = entries.size();
  if (entries.key_length > klen) {
    return Status::InvalidArgument("index key longer than the tag's key length");
  }
  // Keys back to back: sorting and packing then run over plain memory.
  std::string flat;
  if (entries.key_length == klen) {
    flat = std::move(entries.keys);
  } else {
    flat.assign(count * klen, fill_);
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(flat.data() + i * klen, entries.keys.data() + i * entries.key_length,
                  entries.key_length);
    }
  }
  std::vector<RecNo> recnos = std::move(entries.recnos);
  entries = FlatEntries();

  // Sort by the first kSortPrefix bytes (radix sort, stable), then runs of
  // equal prefixes by the rest of the key and the record number. Entries
  // usually come in record order with blank tails: their runs are in order
  // already and need not be touched.
  if (count >= kPlainSuffix) return Status::InvalidArgument("too many keys for one index tag");
  const bool by_recno = std::is_sorted(recnos.begin(), recnos.end());
  SortItems items(count);
  ParallelBlocks(count, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const char* key = flat.data() + i * klen;
      uint8_t prefix[kSortPrefix] = {};
      std::memcpy(prefix, key, std::min(kSortPrefix, klen));
      SortItem& item = items[i];
      item = {0, 0, 0, static_cast<uint32_t>(i)};
      for (size_t b = 0; b < 8; ++b) item.high = (item.high << 8) | prefix[b];
      for (size_t b = 8; b < 16; ++b) item.low = (item.low << 8) | prefix[b];
      for (size_t b = 16; b < 20; ++b) item.mid = (item.mid << 8) | prefix[b];
      if (klen <= kSortPrefix || cdx::TrailingFill(std::string_view(key, klen), fill_) >=
                                     static_cast<int>(klen - kSortPrefix)) {
        item.tag |= kPlainSuffix;
      }
    }
  });
  SortByPrefix(items);
  for (size_t run = 0; run < count;) {
    size_t end = run + 1;
    bool plain = (items[run].tag & kPlainSuffix) != 0;
    while (end < count && items[end].SamePrefix(items[run])) {
      plain = plain && (items[end].tag & kPlainSuffix) != 0;
      ++end;
    }
    if (end - run > 1 && !(plain && by_recno)) {
      std::sort(items.begin() + static_cast<ptrdiff_t>(run),
                items.begin() + static_cast<ptrdiff_t>(end),
                [&](const SortItem& a, const SortItem& b) {
                  if (klen > kSortPrefix) {
                    const int c = std::memcmp(flat.data() + size_t{a.index()} * klen + kSortPrefix,
                                              flat.data() + size_t{b.index()} * klen + kSortPrefix,
                                              klen - kSortPrefix);
                    if (c != 0) return c < 0;
                  }
                  return recnos[a.index()] < recnos[b.index()];
                });
    }
    run = end;
  }
  std::vector<char, BigAllocator<char>> sorted(count * klen);
  std::vector<RecNo, BigAllocator<RecNo>> sorted_recnos(count);
  size_t kept = 0;
  if (!unique_) {
    // Every entry stays where the sort put it: the blocks are independent.
    ParallelBlocks(count, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        std::memcpy(sorted.data() + i * klen, flat.data() + size_t{items[i].index()} * klen, klen);
        sorted_recnos[i] = recnos[items[i].index()];
      }
    });
    kept = count;
  }
  for (size_t i = kept; i < count; ++i) {
    const char* key = flat.data() + size_t{items[i].index()} * klen;
    // A unique tag keeps the first record of each key.
    if (kept > 0 && std::memcmp(sorted.data() + (kept - 1) * klen, key, klen) == 0) continue;
    std::memcpy(sorted.data() + kept * klen, key, klen);
    sorted_recnos[kept++] = recnos[items[i].index()];
  }
  count = kept;
  flat = std::string();
  items = SortItems();

  // Leaves, packed full: each is a range of the sorted entries.
  std::vector<size_t> leaf_starts;
  // Each key's counts, kept for the leaves' encoding.
  std::vector<uint16_t, BigAllocator<uint16_t>> trails(count), shared(count);
  {
    size_t begin = 0;
    size_t bytes = 0;  // stored key bytes of the leaf so far
    RecNo max_recno = 0;
    size_t entry_bytes = static_cast<size_t>(cdx::LeafEntryBytes(key_length_, 0));
    leaf_starts.push_back(0);
    for (size_t i = 0; i < count; ++i) {
      const std::string_view key(sorted.data() + i * klen, klen);
      const int trail = cdx::TrailingFill(key, fill_);
      const int dup =
          i == 0 ? 0
                 : std::min(cdx::SharedPrefix(std::string_view(key.data() - klen, klen), key),
                            key_length_ - trail);
      trails[i] = static_cast<uint16_t>(trail);
      shared[i] = static_cast<uint16_t>(dup);
      auto stored_for = [&](bool first) {
        return static_cast<size_t>(key_length_ - (first ? 0 : dup) - trail);
      };
      size_t stored = stored_for(i == begin);
      size_t new_entry_bytes = entry_bytes;
      if (sorted_recnos[i] > max_recno) {
        new_entry_bytes = static_cast<size_t>(cdx::LeafEntryBytes(key_length_, sorted_recnos[i]));
      }
      if (i > begin && (i - begin + 1) * new_entry_bytes + bytes + stored > cdx::kLeafSpace) {
        begin = i;
        leaf_starts.push_back(i);
        bytes = 0;
        max_recno = 0;
        stored = stored_for(true);
        new_entry_bytes = static_cast<size_t>(cdx::LeafEntryBytes(key_length_, sorted_recnos[i]));
      }
      entry_bytes = new_entry_bytes;
      bytes += stored;
      max_recno = std::max(max_recno, sorted_recnos[i]);
    }
  }
  leaf_starts.push_back(count);
  const size_t leaves = leaf_starts.size() - 1;  // an empty tag has one empty leaf

  // Interior levels until one node remains; pages are numbered level by
  // level from the leaves up.
  const size_t fanout = cdx::kInteriorSpace / (klen + 8);
  std::vector<std::vector<Node>> levels;  // interior levels, lowest first
  size_t below = leaves;
  while (below > 1) {
    levels.push_back({});
    for (size_t i = 0; i < below; i += fanout) {
      Node n;
      n.attributes = 0;
      n.key_length = key_length_;
      levels.back().push_back(std::move(n));
    }
    below = levels.back().size();
  }
  size_t total = leaves;
  for (const auto& l : levels) total += l.size();
  if (total > 0x7FFFFF) return Status::InvalidArgument("too many keys for one index tag");
  Result<std::vector<uint32_t>> pages = cdx::TakePages(shared_, total);
  if (!pages.ok()) return pages.status();
  // Node k (leaves first, then each level up) goes to (*pages)[k]; its bytes
  // wait in buffer at k * kPageSize.
  // Zero-filled by the system, in huge pages: no second pass over it.
  BigBuffer buffer(total * cdx::kPageSize);
  auto bytes_of = [&](size_t k) { return buffer.data() + k * cdx::kPageSize; };
  auto sibling = [&](size_t base, size_t i, size_t n, int step) {
    if ((step < 0 && i == 0) || (step > 0 && i + 1 == n)) return kNoPage;
    return (*pages)[base + static_cast<size_t>(static_cast<ptrdiff_t>(i) + step)];
  };
  size_t k = 0;
  std::vector<uint8_t> leaf_bytes;
  for (size_t i = 0; i < leaves; ++i, ++k) {
    const size_t b = leaf_starts[i], e = leaf_starts[i + 1];
    uint8_t* out = bytes_of(k);
    const uint16_t attributes = cdx::kAttrLeaf | (leaves == 1 ? cdx::kAttrRoot : 0);
    out[0] = static_cast<uint8_t>(attributes);
    cdx::Put32(out + 4, sibling(0, i, leaves, -1));
    cdx::Put32(out + 8, sibling(0, i, leaves, +1));
    const cdx::LeafCounts counts{trails.data() + b, shared.data() + b};
    const uint8_t* keys = reinterpret_cast<const uint8_t*>(sorted.data()) + b * klen;
    if (places_ != nullptr) {
      // Sorted in a German sequence's places, written as the bytes (the
      // counts are the same for both).
      leaf_bytes.assign(keys, keys + (e - b) * klen);
      ToBytes(*places_, leaf_bytes.data(), leaf_bytes.size());
      keys = leaf_bytes.data();
    }
    cdx::EncodeLeafEntries(reinterpret_cast<const char*>(keys),
                           sorted_recnos.data() + b, e - b, key_length_, fill_, out, &counts);
    if (!levels.empty()) {
      Node& parent = levels[0][i / fanout];
      parent.keys.append(sorted.data() + (e - 1) * klen, klen);
      parent.recnos.push_back(sorted_recnos[e - 1]);
      parent.children.push_back((*pages)[k]);
    }
  }
  for (size_t li = 0; li < levels.size(); ++li) {
    std::vector<Node>& nodes = levels[li];
    const size_t base = k;
    for (size_t i = 0; i < nodes.size(); ++i, ++k) {
      Node& n = nodes[i];
      n.left = sibling(base, i, nodes.size(), -1);
      n.right = sibling(base, i, nodes.size(), +1);
      if (li + 1 == levels.size()) n.attributes |= cdx::kAttrRoot;
      if (li + 1 < levels.size()) {
        Node& parent = levels[li + 1][i / fanout];
        parent.keys.append(n.key(n.count() - 1));
        parent.recnos.push_back(n.recnos.back());
        parent.children.push_back((*pages)[k]);
      }
      // Sorted in a German sequence's places, written as the bytes.
      if (places_ != nullptr) {
        ToBytes(*places_, reinterpret_cast<uint8_t*>(n.keys.data()), n.keys.size());
      }
      cdx::EncodeNode(n, fill_, bytes_of(k));
    }
  }
  // Given back before the writes (an empty list would keep the memory).
  decltype(sorted)().swap(sorted);
  decltype(sorted_recnos)().swap(sorted_recnos);
  Status head = cdx::WriteFreeHead(shared_);
  if (!head.ok()) return head;
  // One write per run of consecutive pages.
  for (size_t run = 0; run < total;) {
    size_t end = run + 1;
    while (end < total && (*pages)[end] == (*pages)[end - 1] + cdx::kPageSize) ++end;
    Status s = shared_->file.WriteAt((*pages)[run], bytes_of(run), (end - run) * cdx::kPageSize);
    if (!s.ok()) return s;
    run = end;
  }
  root_ = pages->back();
  header_dirty_ = true;
  DropCache();
  at_ = At::kNone;
  return Status::Ok();
}

}  // namespace plat::table
