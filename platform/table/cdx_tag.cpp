#include "platform/table/cdx_tag.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/table/big_buffer.h"
#include "platform/table/index_key.h"
#include "platform/table/run_on_threads.h"

namespace plat::table {

namespace cdx {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

Status ReadMark(Shared* shared) {
  uint8_t m[8];
  Status s = shared->file.ReadAt(kHeaderFreeList, m, sizeof m);
  if (!s.ok()) return s;
  const uint32_t free_head = Le32(m);
  const uint32_t count = Be32(m + 4);
  if (free_head != shared->free_on_disk || count != shared->change_count) {
    shared->free_head = shared->free_on_disk = free_head;
    shared->change_count = count;
    ++shared->epoch;
    shared->own_free.clear();
  }
  return Status::Ok();
}

bool MarkUnchanged(Shared* shared) {
  uint8_t m[8];
  return shared->file.ReadAt(kHeaderFreeList, m, sizeof m).ok() &&
         Le32(m) == shared->free_on_disk && Be32(m + 4) == shared->change_count;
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

Result<uint32_t> AllocPages(Shared* shared, uint32_t count) {
  if (shared->next_page == 0) {
    Result<uint64_t> size = shared->file.Size();
    if (!size.ok()) return size.status();
    shared->next_page = (*size + kPageSize - 1) / kPageSize * kPageSize;
    shared->end_seen = *size;
  }
  const uint64_t page = shared->next_page;
  if (page + uint64_t{count} * kPageSize > 0xFFFFFE00u) {
    return Status::IoError(shared->file.path().string() + ": index file full");
  }
  shared->next_page += uint64_t{count} * kPageSize;
  return static_cast<uint32_t>(page);
}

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

Result<uint32_t> TakePage(Shared* shared) {
  const uint32_t page = TakeOwnFreePage(shared);
  if (page != 0) return page;
  return AllocPages(shared, 1);
}

Status ReleasePages(Shared* shared, std::vector<uint32_t> pages) {
  // Highest first, so that the list hands them out in ascending order.
  std::sort(pages.begin(), pages.end(), std::greater<>());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  for (uint32_t page : pages) {
    // A whole page: one handed out and freed before it was ever written may
    // lie past the end of the file.
    uint8_t bytes[kPageSize] = {};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(shared->free_head >> (8 * i));
    Status s = shared->file.WriteAt(page, bytes, sizeof bytes);
    if (!s.ok()) return s;
    shared->own_free[page] = shared->free_head;
    shared->free_head = page;
  }
  return Status::Ok();
}

}  // namespace cdx

namespace {

using cdx::IndexLock;
using cdx::kNoPage;
using cdx::Node;

// Decoded leaves are dropped once the cache holds about this many bytes;
// interior nodes stay.
constexpr size_t kCacheBudget = size_t{64} << 20;
constexpr uint64_t kReadBlock = 32768;
constexpr size_t kReadBudget = size_t{32} << 20;
constexpr int kMaxTagDepth = 64;

uint16_t TagGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t TagGet32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void TagPut16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void TagPut32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Compares an entry's key with a sought key over the sought key's length
// (prefix match); a sought key longer than the entry's sorts after it.
int ComparePrefix(std::string_view entry, std::string_view key) {
  const size_t n = std::min(entry.size(), key.size());
  const int c = CompareKeyBytes(reinterpret_cast<const uint8_t*>(entry.data()),
                                reinterpret_cast<const uint8_t*>(key.data()), n);
  if (c != 0) return c;
  return key.size() > entry.size() ? -1 : 0;
}

int CompareEntry(std::string_view a_key, RecNo a_rec, std::string_view b_key, RecNo b_rec) {
  const int c = CompareKeyBytes(reinterpret_cast<const uint8_t*>(a_key.data()),
                                reinterpret_cast<const uint8_t*>(b_key.data()),
                                std::min(a_key.size(), b_key.size()));
  if (c != 0) return c;
  if (a_rec != b_rec) return a_rec < b_rec ? -1 : 1;
  return 0;
}

void PrefetchBytes(const char* p, size_t size) {
  for (size_t at = 0; at < size; at += 64) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(p[at]));
#else
    __builtin_prefetch(p + at);
#endif
  }
}

constexpr size_t kSortPrefix = 20;
// Fewer entries are sorted by the calling thread alone.
constexpr size_t kTagParallelSortFrom = 50000;  // key bytes the radix sort orders by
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

// Stable least-significant-digit radix sort of items[0, n) on prefix bytes
// `first` to kSortPrefix - 1, a byte at a time, skipping the bytes every
// item shares (common prefixes, padding). `scratch` holds n items; the
// result ends in `items`.
void SortRange(SortItem* items, SortItem* scratch, size_t n, size_t first) {
  if (n < 2048) {
    std::stable_sort(items, items + n, [](const SortItem& a, const SortItem& b) {
      if (a.high != b.high) return a.high < b.high;
      if (a.low != b.low) return a.low < b.low;
      return a.mid < b.mid;
    });
    return;
  }
  std::vector<std::array<uint32_t, 256>> counts(kSortPrefix);
  for (auto& c : counts) c.fill(0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t b = first; b < kSortPrefix; ++b) ++counts[b][Digit(items[i], b)];
  }
  SortItem* from = items;
  SortItem* to = scratch;
  for (size_t b = kSortPrefix; b-- > first;) {
    if (counts[b][Digit(from[0], b)] == n) continue;  // nothing to order here
    uint32_t start[256];
    uint32_t sum = 0;
    for (int d = 0; d < 256; ++d) {
      start[d] = sum;
      sum += counts[b][d];
    }
    for (size_t i = 0; i < n; ++i) to[start[Digit(from[i], b)]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// Stable sort by the first kSortPrefix key bytes. Large sets are split by
// their first differing byte, and up to eight threads sort the groups: they
// are disjoint ranges of both buffers.
void SortByPrefix(SortItems& items) {
  const size_t n = items.size();
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  SortItems other(n);
  if (n < kTagParallelSortFrom || threads == 1) {
    SortRange(items.data(), other.data(), n, 0);
    return;
  }
  size_t byte = 0;
  uint32_t counts[256];
  for (;; ++byte) {
    if (byte == kSortPrefix) return;  // one prefix throughout
    std::fill(std::begin(counts), std::end(counts), 0u);
    for (const SortItem& item : items) ++counts[Digit(item, byte)];
    if (counts[Digit(items[0], byte)] != n) break;
  }
  uint32_t starts[257];
  starts[0] = 0;
  for (int d = 0; d < 256; ++d) starts[d + 1] = starts[d] + counts[d];
  uint32_t fill[256];
  std::copy(starts, starts + 256, fill);
  for (const SortItem& item : items) other[fill[Digit(item, byte)]++] = item;
  std::vector<int> groups;
  for (int d = 0; d < 256; ++d) {
    if (counts[d] > 1) groups.push_back(d);
  }
  std::sort(groups.begin(), groups.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t g; (g = next.fetch_add(1)) < groups.size();) {
      const int d = groups[g];
      SortRange(other.data() + starts[d], items.data() + starts[d], counts[d], byte + 1);
    }
  };
  RunOnThreads(threads, work);
  items.swap(other);
}

// Runs f(begin, end) over [0, n) in blocks, on up to eight threads when n
// is large; f must touch nothing another block touches. Blocks are taken
// by whichever thread is free, so one thread the system holds back does not
// keep the others waiting.
template <typename F>
void ParallelBlocks(size_t n, const F& f) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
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

// Hands out `count` pages for a new tree: pages this handle freed first,
// then new ones at the end of the file.
Result<std::vector<uint32_t>> TakePages(cdx::Shared* shared, size_t count) {
  std::vector<uint32_t> pages;
  pages.reserve(count);
  while (pages.size() < count) {
    const uint32_t page = cdx::TakeOwnFreePage(shared);
    if (page == 0) break;
    pages.push_back(page);
  }
  if (count > pages.size()) {
    const size_t rest = count - pages.size();
    Result<uint32_t> first = cdx::AllocPages(shared, static_cast<uint32_t>(rest));
    if (!first.ok()) return first.status();
    for (size_t i = 0; i < rest; ++i)
      pages.push_back(*first + static_cast<uint32_t>(i * cdx::kPageSize));
  }
  return pages;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header

Status CdxTag::Load() {
  uint8_t h[cdx::kHeaderSize];
  Status s = shared_->file.ReadAt(header_offset_, h, sizeof h);
  if (!s.ok()) return s;
  root_ = TagGet32(h + cdx::kHeaderRoot);
  free_list_ = TagGet32(h + cdx::kHeaderFreeList);
  counter_ = TagGet32(h + cdx::kHeaderCounter);
  key_length_ = TagGet16(h + cdx::kHeaderKeyLength);
  options_ = h[cdx::kHeaderOptions];
  descending_ = TagGet16(h + cdx::kHeaderDescending) != 0;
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
      TagGet32(h + cdx::kHeaderStaleMark + 4) == counter_) {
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
    size_t at = TagGet16(h + cdx::kHeaderKeyPoolLength);
    if (at <= key_expression_.size() || at >= pool_size) at = key_expression_.size() + 1;
    for_expression_ = std::string(pool + at, strnlen(pool + at, pool_size - at));
  }
  DropCache();
  seen_epoch_ = shared_->epoch;
  return Status::Ok();
}

void CdxTag::InitNew(const CdxTagOptions& options, uint8_t file_options) {
  name_ = options.name;
  key_expression_ = options.key_expression;
  for_expression_ = options.for_expression;
  descending_ = options.descending;
  unique_ = options.unique;
  key_length_ = options.key_length;
  options_ = static_cast<uint8_t>(file_options | (unique_ ? cdx::kOptionUnique : 0) |
                                  (for_expression_.empty() ? 0 : cdx::kOptionFor));
  set_key_type(options.key_type);
}

Status CdxTag::WriteFullHeader() {
  uint8_t h[cdx::kHeaderSize] = {};
  TagPut32(h + cdx::kHeaderRoot, root_);
  if (header_offset_ == 0) {
    // The file's own header: bytes 4-11 are the file's change mark.
    TagPut32(h + cdx::kHeaderFreeList, shared_->free_head);
    for (int i = 0; i < 4; ++i) {
      h[cdx::kHeaderCounter + i] = static_cast<uint8_t>(shared_->change_count >> (24 - 8 * i));
    }
  } else {
    TagPut32(h + cdx::kHeaderFreeList, free_list_);
    TagPut32(h + cdx::kHeaderCounter, counter_);
  }
  TagPut16(h + cdx::kHeaderKeyLength, static_cast<uint16_t>(key_length_));
  h[cdx::kHeaderOptions] = options_;
  h[cdx::kHeaderSignature] = 1;
  TagPut16(h + cdx::kHeaderGeometry, cdx::kHeaderSize);
  TagPut16(h + cdx::kHeaderGeometry + 2, cdx::kPageSize);
  if (key_type_ != 'C') h[cdx::kHeaderKeyType] = static_cast<uint8_t>(key_type_);
  TagPut16(h + cdx::kHeaderDescending, descending_ ? 1 : 0);
  const uint16_t key_len = static_cast<uint16_t>(key_expression_.size() + 1);
  const uint16_t for_len = static_cast<uint16_t>(for_expression_.size() + 1);
  TagPut16(h + cdx::kHeaderKeyExprLength, key_len);
  TagPut16(h + cdx::kHeaderForExprLength, for_len);
  TagPut16(h + cdx::kHeaderKeyPoolLength, key_len);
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
  const uint32_t root = TagGet32(h);
  if (root % cdx::kPageSize != 0 || root == 0) {
    return Status::Corruption(shared_->file.path().string() + ": bad tag header");
  }
  root_ = root;
  if (header_offset_ != 0) {
    free_list_ = TagGet32(h + 4);
    counter_ = TagGet32(h + 8);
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
  if (cache_bytes_ > kCacheBudget) {
    Status s = WriteBack();
    if (!s.ok()) return s;
    EvictLeaves();
  }
  return Refresh();
}

// Clean leaves only, a quarter of the cache at a time: they are most of the
// cache and cheap to read again.
// Positions stay valid, since the tree did not change.
void CdxTag::EvictLeaves() {
  cache_bytes_ = cache_.EvictLeaves(cache_.Bytes(), kCacheBudget / 4 * 3);
}

// A reader that skips the lock sees a snapshot from before any change still
// in progress: every page it uses was read under the lock, and a writer
// moves the counter only after its last page.
template <typename T, typename Op>
Result<T> CdxTag::Read(Op op) {
  if (!shared_->exclusive && shared_->optimistic_reads && !cache_.empty() &&
      seen_epoch_ == shared_->epoch) {
    if (cdx::MarkUnchanged(shared_)) {
      optimistic_ = true;
      missed_ = false;
      Result<T> r = op();
      optimistic_ = false;
      if (!missed_) return r;
    }
  }
  IndexLock lock(shared_, false);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(false);
  if (!s.ok()) return s;
  return op();
}

Status CdxTag::CheckWritable() const {
  if (shared_->read_only) {
    return Status::AccessDenied(shared_->file.path().string() + ": opened read-only");
  }
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Page cache

Result<CdxTag::Node*> CdxTag::Fetch(uint32_t page) {
  if (CachedNode* hit = cache_.find(page)) return &hit->node;
  Result<CachedNode*> c = FetchCached(page);
  if (!c.ok()) return c.status();
  return &(*c)->node;
}

Result<CdxTag::CachedNode*> CdxTag::FetchCached(uint32_t page) {
  if (CachedNode* hit = cache_.find(page)) return hit;
  if (page == 0 || page % cdx::kPageSize != 0 || page == kNoPage) {
    return Status::Corruption(shared_->file.path().string() + ": bad index page pointer");
  }
  // Pages come from blocks read ahead: neighbouring pages are usually
  // needed soon (scans, the next seek), and one read is cheaper than many.
  const uint64_t block = page / kReadBlock;
  const size_t in_block = page % kReadBlock;
  auto raw = blocks_.find(block);
  if (raw == blocks_.end() || raw->second.size < in_block + cdx::kPageSize) {
    if (optimistic_) {
      missed_ = true;
      return Status::Locked("index page not cached");
    }
    if (raw_bytes_ + kReadBlock > kReadBudget) {
      blocks_.clear();  // changed pages live on in the decoded cache
      raw_bytes_ = 0;
    }
    Block data{std::make_unique_for_overwrite<uint8_t[]>(kReadBlock), 0, ++block_ids_};
    Result<size_t> got = shared_->file.ReadSomeAt(block * kReadBlock, data.bytes.get(), kReadBlock);
    if (!got.ok()) return got.status();
    if (*got < in_block + cdx::kPageSize) {
      return Status::Corruption(shared_->file.path().string() + ": index page past the end");
    }
    data.size = *got;
    raw_bytes_ += kReadBlock;
    raw = blocks_.insert_or_assign(block, std::move(data)).first;
  }
  const uint8_t* buffer = raw->second.bytes.get() + in_block;
  std::unique_ptr<CachedNode> cached = cache_.Blank();
  Status s = cdx::DecodeNode(buffer, key_length_, fill_, &cached->node, judge_leaves_);
  if (!s.ok()) {
    return Status::Corruption(shared_->file.path().string() + ": " + s.message());
  }
  cache_bytes_ += NodeBytes(cached->node);
  cached->sequence = !judge_leaves_ && cached->node.leaf() ? 0 : cached->node.ascending ? 1 : 2;
  cached->stamp = ++stamps_;
  cached->image = raw->second.id;
  CachedNode* node = cached.get();
  cache_.insert(page, std::move(cached));
  return node;
}

Status CdxTag::OurSequence(uint32_t page) const {
  const CachedNode* c = cache_.find(page);
  if (c == nullptr || c->sequence == 1) return Status::Ok();
  if (c->sequence == 0) {
    // A leaf a seek read without judging: every tag stores its keys
    // ascending, a descending one too.
    c->sequence = 1;
    const Node& node = c->node;
    const size_t length = static_cast<size_t>(node.key_length);
    const uint8_t* keys = reinterpret_cast<const uint8_t*>(node.keys.data());
    for (size_t i = 1, n = node.count(); i < n; ++i, keys += length) {
      if (CompareKeyBytes(keys, keys + length, length) > 0) {
        c->sequence = 2;
        break;
      }
    }
    if (c->sequence == 1) return Status::Ok();
  }
  return Status::NotSupported(shared_->file.path().string() + " Tag " + name_ +
                              ": Schlüssel außer der Reihe");
}

Status CdxTag::JudgeAnew(uint32_t page, CachedNode* c, Bound lower, Bound upper) {
  // A seek judges the leaf it lands in for our sequence only where it finds
  // nothing (SeekLocked): a key found there is the record's.
  if (judge_leaves_ || c->sequence != 0) {
    Status s = OurSequence(page);
    if (!s.ok()) return s;
  }
  if (c->bounds == 0 || !(c->upper == upper) || !(c->lower == lower)) {
    const Node& n = c->node;
    bool within = true;
    if (n.count() == 0) {
      // Only the root of an empty tag holds nothing: a parent entry names
      // its child's last entry.
      within = upper.page == kNoPage;
    } else {
      if (upper.page != kNoPage) {
        const Node& parent = cache_.at(upper.page)->node;
        within = n.recnos.back() == parent.recnos[upper.index] &&
                 n.key(n.count() - 1) == parent.key(upper.index);
      }
      if (within && lower.page != kNoPage) {
        const Node& parent = cache_.at(lower.page)->node;
        within = CompareEntry(n.key(0), n.recnos[0], parent.key(lower.index),
                              parent.recnos[lower.index]) > 0;
      }
    }
    c->bounds = within ? 1 : 2;
    c->lower = lower;
    c->upper = upper;
  }
  if (c->bounds == 1) return Status::Ok();
  // Out of its bounds because out of our sequence: another program's order.
  if (Status s = OurSequence(page); !s.ok()) return s;
  return Status::Corruption(shared_->file.path().string() + " Tag " + name_ +
                            ": Seite außerhalb der Schlüssel ihres Elternknotens");
}

Status CdxTag::JudgeStep(uint32_t from, uint32_t to, bool forward) {
  Result<CachedNode*> next = FetchCached(to);
  if (!next.ok()) return next.status();
  CachedNode* c = *next;
  const CachedNode* was = cache_.find(from);
  // Pages in another program's sequence: its chain is walked as it stands
  // (a seek through them is refused).
  if (was == nullptr) return Status::Ok();
  if (judge_leaves_) {
    (void)OurSequence(to);
    (void)OurSequence(from);
  }
  if (c->sequence == 2 || was->sequence == 2) return Status::Ok();
  const Node& n = c->node;
  bool placed = false;
  if (was->bounds == 1 && was->upper.page != kNoPage) {
    const CachedNode* parent = cache_.find(was->upper.page);
    const size_t i = was->upper.index;
    if (parent != nullptr && !parent->node.leaf()) {
      if (parent->sequence == 2) return Status::Ok();
      const std::vector<uint32_t>& children = parent->node.children;
      Status s;
      if (forward && i + 1 < children.size() && children[i + 1] == to) {
        s = Judge(to, c, Bound{was->upper.page, static_cast<uint32_t>(i)},
                  Bound{was->upper.page, static_cast<uint32_t>(i + 1)});
        placed = true;
      } else if (!forward && i > 0 && children[i - 1] == to && (i >= 2 || parent->bounds == 1)) {
        const Bound lower =
            i >= 2 ? Bound{was->upper.page, static_cast<uint32_t>(i - 2)} : parent->lower;
        s = Judge(to, c, lower, Bound{was->upper.page, static_cast<uint32_t>(i - 1)});
        placed = true;
      }
      if (!s.ok()) return s;
    }
  }
  if (!placed) {
    if (n.count() == 0) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
    // The neighbour lies below another parent: the way down to its last
    // entry must lead to it.
    const std::string last(n.key(n.count() - 1));
    const RecNo last_recno = n.recnos.back();
    const size_t count = n.count();
    Status s = DescendJudged(last, last_recno, Target::kEntryLower, &step_path_);
    if (s.kind() == Status::Kind::kNotSupported) return Status::Ok();
    if (!s.ok()) return s;
    if (step_path_.back().page != to || step_path_.back().index != count - 1) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
  }
  // A step the right way: the keys rise from one page to the next.
  const Node& w = was->node;
  if (w.count() > 0 && n.count() > 0) {
    const int order = forward ? CompareEntry(n.key(0), n.recnos[0], w.key(w.count() - 1),
                                             w.recnos.back())
                              : CompareEntry(w.key(0), w.recnos[0], n.key(n.count() - 1),
                                             n.recnos.back());
    if (order <= 0) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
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
      if (to == kNoPage) continue;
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
        leaf = (TagGet16(h) & cdx::kAttrLeaf) != 0;
        back = TagGet32(h + (right ? 4 : 8));
      }
      sound = leaf == c->node.leaf() && back == page;
    }
    c->links = sound ? 1 : 2;
  }
  if (c->links == 1) return Status::Ok();
  return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
}

Status CdxTag::WritableAnew(const std::vector<Step>& path) {
  for (const Step& step : path) {
    Status s = OurSequence(step.page);
    if (s.ok()) s = CheckLinks(step.page);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Result<uint32_t> CdxTag::NewNode(uint16_t attributes, Node** node) {
  Result<uint32_t> page = cdx::TakePage(shared_);
  if (!page.ok()) return page;
  std::unique_ptr<CachedNode> cached = cache_.Blank();
  cached->node.attributes = attributes;
  cached->node.key_length = key_length_;
  cached->fresh = true;
  cached->sequence = 1;
  cached->links = 1;  // set by the change that makes it
  cached->stamp = ++stamps_;
  *node = &cached->node;
  cache_bytes_ += 2 * NodeBytes(cached->node) + cdx::kPageSize;
  cache_.insert(*page, std::move(cached));
  return page;
}

void CdxTag::MarkDirty(uint32_t page) {
  CachedNode& c = *cache_.at(page);
  c.stamp = ++stamps_;
  c.one_change = CachedNode::OneChange::kNone;
  if (!c.dirty) {
    c.dirty = true;
    dirty_.push_back(page);
  }
}

// Children before parents: new pages first, then changed leaves, then
// changed interior nodes, the header last. A crash in between leaves the old
// tree reachable, or a tree that a rebuild of the tag repairs.
void CdxTag::KeepPageBytes(uint32_t page, const uint8_t* bytes) {
  auto raw = blocks_.find(page / kReadBlock);
  if (raw == blocks_.end() && page % kReadBlock == 0 && raw_bytes_ + kReadBlock <= kReadBudget) {
    // The first page of a block not read yet, most likely a new one at the
    // end of the file: its bytes start the block.
    raw =
        blocks_
            .emplace(page / kReadBlock,
                     Block{std::make_unique_for_overwrite<uint8_t[]>(kReadBlock), 0, ++block_ids_})
            .first;
    raw_bytes_ += kReadBlock;
  }
  if (raw == blocks_.end()) return;
  if (raw->second.size >= page % kReadBlock) {
    // A page right after the bytes read grows the block: the next change of
    // that page starts from these bytes.
    std::memcpy(raw->second.bytes.get() + page % kReadBlock, bytes, cdx::kPageSize);
    raw->second.size = std::max<size_t>(raw->second.size, page % kReadBlock + cdx::kPageSize);
    if (CachedNode* c = cache_.find(page)) c->image = raw->second.id;
  } else {
    raw_bytes_ -= std::min<size_t>(raw_bytes_, kReadBlock);
    blocks_.erase(raw);
  }
}

bool CdxTag::WriteNewPage(uint32_t page) {
  if (shared_->next_page == 0 || page < shared_->end_seen || page >= shared_->next_page) {
    return false;
  }
  CachedNode& c = *cache_.at(page);
  if (!c.dirty) return false;
  uint8_t bytes[cdx::kPageSize];
  cdx::EncodeNode(c.node, fill_, bytes);
  if (!shared_->file.WriteAt(page, bytes, cdx::kPageSize).ok()) return false;
  KeepPageBytes(page, bytes);
  c.dirty = false;
  c.fresh = false;
  c.one_change = CachedNode::OneChange::kNone;
  written_early_ = true;
  return true;
}

Status CdxTag::WriteBack() {
  if (dirty_.empty() && !header_dirty_ && freed_.empty() && !written_early_) return Status::Ok();
  auto rank = [this](uint32_t page) {
    const CachedNode& c = *cache_.at(page);
    return (c.node.leaf() ? 0 : 2) + (c.fresh ? 0 : 1);
  };
  // By rank, and by offset within a rank, so that neighbouring pages go out
  // in one write.
  std::sort(dirty_.begin(), dirty_.end(), [&](uint32_t a, uint32_t b) {
    const int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  std::vector<int>& ranks = write_ranks_;
  ranks.resize(dirty_.size());
  for (size_t i = 0; i < dirty_.size(); ++i) ranks[i] = rank(dirty_[i]);
  std::vector<uint8_t>& buffer = write_buffer_;
  buffer.resize(dirty_.size() * cdx::kPageSize);
  for (size_t i = 0; i < dirty_.size(); ++i) {
    const uint32_t page = dirty_[i];
    CachedNode& c = *cache_.at(page);
    uint8_t* bytes = buffer.data() + i * cdx::kPageSize;
    auto raw = blocks_.find(page / kReadBlock);
    const uint8_t* before =
        raw != blocks_.end() && raw->second.size >= page % kReadBlock + cdx::kPageSize
            ? raw->second.bytes.get() + page % kReadBlock
            : nullptr;
    bool written = false;
    // Bytes this tag decoded or wrote itself need no second look.
    const bool sound = before != nullptr && c.image == raw->second.id;
    if (before != nullptr && c.one_change == CachedNode::OneChange::kRenumbered) {
      written = cdx::RenumberLeafEntry(before, key_length_, c.node.count(), c.changed_at,
                                       c.node.recnos[c.changed_at], bytes, sound);
    } else if (before != nullptr && c.one_change == CachedNode::OneChange::kInserted) {
      written = cdx::InsertIntoLeafImage(before, c.node, c.changed_at, fill_, bytes, sound);
    } else if (before != nullptr && c.one_change == CachedNode::OneChange::kErased) {
      written = cdx::EraseFromLeafImage(before, c.node, c.changed_at, fill_, bytes, sound);
    }
    if (!written) cdx::EncodeNode(c.node, fill_, bytes);
    c.one_change = CachedNode::OneChange::kNone;
    KeepPageBytes(page, bytes);
    c.dirty = false;
    c.fresh = false;
  }
  Status s = cdx::WriteFreeHead(shared_);
  for (size_t run = 0; run < dirty_.size() && s.ok();) {
    size_t end = run + 1;
    while (end < dirty_.size() && dirty_[end] == dirty_[end - 1] + cdx::kPageSize &&
           ranks[end] == ranks[run]) {
      ++end;
    }
    s = shared_->file.WriteAt(dirty_[run], buffer.data() + run * cdx::kPageSize,
                              (end - run) * cdx::kPageSize);
    run = end;
  }
  const bool wrote = !dirty_.empty() || header_dirty_ || !freed_.empty() || written_early_;
  written_early_ = false;
  dirty_.clear();
  if (s.ok() && header_dirty_) {
    if (header_offset_ == 0) {
      // The directory's header is the file's: only its root is the tag's.
      uint8_t h[4];
      TagPut32(h, root_);
      s = shared_->file.WriteAt(0, h, sizeof h);
    } else {
      ++counter_;
      uint8_t h[12];
      TagPut32(h, root_);
      TagPut32(h + 4, free_list_);
      TagPut32(h + 8, counter_);
      s = shared_->file.WriteAt(header_offset_, h, sizeof h);
    }
    header_dirty_ = false;
  }
  // Pages leave the tree only now that nothing on disk points at them.
  if (s.ok() && !freed_.empty()) s = cdx::ReleasePages(shared_, std::move(freed_));
  freed_.clear();
  // The mark moves even after a failed write: others must not trust what
  // they cached of pages this change may have touched.
  if (wrote) {
    Status m = cdx::WriteMark(shared_);
    if (s.ok()) s = m;
  }
  if (!s.ok()) {
    // What is on disk is unknown now: read it again, from the root the
    // header still names.
    DropCache();
    uint8_t h[4];
    if (shared_->file.ReadAt(header_offset_, h, sizeof h).ok()) root_ = TagGet32(h);
    seen_epoch_ = 0;
    header_dirty_ = false;
    if (!shared_->exclusive) shared_->next_page = 0;
  }
  return s;
}

// ---------------------------------------------------------------------------
// Navigation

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
    // First entry at or after (or, kPrefixUpper, after) the target.
    size_t lo = 0, hi = n.count();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      bool before;
      switch (target) {
        case Target::kPrefixLower:
          before = ComparePrefix(n.key(mid), key) < 0;
          break;
        case Target::kPrefixUpper:
          before = ComparePrefix(n.key(mid), key) <= 0;
          break;
        default:
          before = CompareEntry(n.key(mid), n.recnos[mid], key, recno) < 0;
          break;
      }
      if (before) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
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
    if (right == kNoPage) return std::optional<Pos>();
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
    if (to == kNoPage) return std::optional<Pos>();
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
  pos_key_.assign(n.key(pos.index));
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
      CompareEntry(n.key((*at)->index), n.recnos[(*at)->index], pos_key_, pos_recno_) == 0;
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
    found = ComparePrefix(n.key((*lo)->index), key) == 0;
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
  if (CompareEntry(n.key((*p)->index), n.recnos[(*p)->index], padded, recno) != 0) return false;
  SetPos(**p);
  return true;
}

// Each leaf from the first along the sibling chain, until `visit` answers
// true (found) or the chain ends; a loop in the chain is damage.
Status CdxTag::WalkLeavesLocked(const std::function<bool(const Node&)>& visit) {
  Result<std::optional<Pos>> p = PhysFirst();
  if (!p.ok()) return p.status();
  if (!p->has_value()) return Status::Ok();
  Result<uint64_t> size = shared_->file.Size();
  if (!size.ok()) return size.status();
  uint32_t page = (*p)->page;
  for (uint64_t hops = 0; page != kNoPage; ++hops) {
    if (hops > std::max<uint64_t>(*size, shared_->next_page) / cdx::kPageSize) {
      return Status::Corruption(shared_->file.path().string() + ": sibling chain loops");
    }
    Result<Node*> n = Fetch(page);
    if (!n.ok()) return n.status();
    if (visit(**n)) return Status::Ok();
    page = (*n)->right;
  }
  return Status::Ok();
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

// ---------------------------------------------------------------------------
// Changes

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
  if (shared_->file.ReadAt(header_offset_, h, sizeof h).ok()) root_ = TagGet32(h);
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

Status CdxTag::Verify() {
  IndexLock lock(shared_, false);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(false);
  if (!s.ok()) return s;
  return VerifyLocked();
}

Status CdxTag::VerifyLocked() {
  const std::string where = shared_->file.path().string() + " tag " + name_ + ": ";
  // Level by level from the root: each level's nodes, left to right, must
  // form its sibling chain, and each parent entry must name its child's last
  // entry.
  std::vector<uint32_t> level{root_};
  uint32_t expect_left = kNoPage;
  for (int depth = 0; depth < kMaxTagDepth; ++depth) {
    std::vector<uint32_t> below;
    bool leaves = false;
    std::string prev_key;
    RecNo prev_recno = 0;
    bool have_prev = false;
    expect_left = kNoPage;
    for (size_t i = 0; i < level.size(); ++i) {
      Result<Node*> fetched = Fetch(level[i]);
      if (!fetched.ok()) return Status::Corruption(where + fetched.status().message());
      const Node& n = **fetched;
      if (i == 0) leaves = n.leaf();
      if (n.leaf() != leaves) return Status::Corruption(where + "leaves at different depths");
      if (n.left != expect_left) return Status::Corruption(where + "broken left sibling link");
      const uint32_t expect_right = i + 1 < level.size() ? level[i + 1] : kNoPage;
      if (n.right != expect_right) return Status::Corruption(where + "broken right sibling link");
      expect_left = level[i];
      for (size_t e = 0; e < n.count(); ++e) {
        if (have_prev && CompareEntry(prev_key, prev_recno, n.key(e), n.recnos[e]) > 0) {
          return Status::Corruption(where + "entries out of order");
        }
        prev_key.assign(n.key(e));
        prev_recno = n.recnos[e];
        have_prev = true;
      }
      if (n.leaf()) continue;
      if (n.count() == 0) return Status::Corruption(where + "empty interior node");
      for (size_t e = 0; e < n.count(); ++e) {
        Result<Node*> child = Fetch(n.children[e]);
        if (!child.ok()) return Status::Corruption(where + child.status().message());
        const Node& c = **child;
        if (c.count() == 0 || c.key(c.count() - 1) != n.key(e) || c.recnos.back() != n.recnos[e]) {
          return Status::Corruption(where + "parent entry does not match its child");
        }
        below.push_back(n.children[e]);
      }
    }
    if (leaves) return Status::Ok();
    level = std::move(below);
  }
  return Status::Corruption(where + "index tree too deep");
}

std::vector<uint32_t> CdxTag::TreePages() {
  std::vector<uint32_t> pages{root_};
  std::vector<uint32_t> level{root_};
  // A tree has fewer pages than the file: more means children that point
  // back up, and the levels would grow without end.
  Result<uint64_t> size = shared_->file.Size();
  const uint64_t limit =
      std::max<uint64_t>(size.ok() ? *size : 0, shared_->next_page) / cdx::kPageSize;
  while (!level.empty()) {
    std::vector<uint32_t> below;
    for (uint32_t page : level) {
      Result<Node*> n = Fetch(page);
      if (!n.ok()) return {};
      if ((*n)->leaf()) break;  // a level holds only leaves or only interior nodes
      below.insert(below.end(), (*n)->children.begin(), (*n)->children.end());
      if (pages.size() + below.size() > limit) return {};
    }
    if (below.empty()) break;
    Result<Node*> first = Fetch(below.front());
    if (!first.ok()) return {};
    pages.insert(pages.end(), below.begin(), below.end());
    if ((*first)->leaf()) break;
    level = std::move(below);
  }
  std::sort(pages.begin(), pages.end());
  if (std::adjacent_find(pages.begin(), pages.end()) != pages.end()) return {};
  return pages;
}

Status CdxTag::Flush() {
  if (shared_->read_only || (!has_changes() && !slots_.held())) return Status::Ok();
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  Status s = WriteBack();
  // An exclusive tag's mark covers its changes in memory: it goes once they
  // are written.
  if (s.ok() && slots_.held()) s = slots_.Release(shared_->file).status();
  return s;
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

// Only an interrupted change leaves a parent promising more than its
// child holds; appending to the leaf is right unless the next leaf starts
// lower.
Status CdxTag::CheckNextLeaf(const std::vector<Step>& path, std::string_view padded, RecNo recno) {
  const uint32_t page = path.back().page;
  const uint32_t right = cache_.at(page)->node.right;
  Status s = CheckNeighbour(page, right, true, path);
  if (!s.ok()) return s;
  const Node& next = cache_.at(right)->node;
  if (next.count() > 0 && CompareEntry(next.key(0), next.recnos[0], padded, recno) < 0) {
    return Status::Corruption(shared_->file.path().string() +
                              ": index tree inconsistent, rebuild the index");
  }
  return Status::Ok();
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
  if (i < leaf->count() && CompareEntry(leaf->key(i), leaf->recnos[i], padded, recno) == 0) {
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
  bool in_place = i < leaf.count() && CompareEntry(leaf.key(i), leaf.recnos[i], padded, from) == 0;
  if (in_place && i + 1 < leaf.count()) {
    in_place = CompareEntry(leaf.key(i + 1), leaf.recnos[i + 1], padded, to) > 0;
  } else if (in_place && leaf.right != kNoPage) {
    const uint32_t right = leaf.right;
    s = CheckNeighbour(page, right, true, path);
    if (!s.ok()) return s;
    const Node& next = cache_.at(right)->node;
    in_place = next.count() > 0 && CompareEntry(next.key(0), next.recnos[0], padded, to) > 0;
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

// What a change of these moves reads, read, and each page checked, with
// nothing changed: the old entry's leaf (and its neighbours, should it go
// empty), and the new entry's leaf, with the neighbour a split would
// relink up to the first level that has room. Exclusive, the pages stay
// cached for the change.
Status CdxTag::CheckMoves(const KeyMove* moves, size_t count) {
  checked_generation_ = 0;
  Result<bool> checked = Read<bool>([&]() -> Result<bool> {
    for (size_t i = 0; i < count; ++i) {
      Status s = CheckMoveLocked(moves[i]);
      if (!s.ok()) return s;
    }
    return true;
  });
  return checked.status();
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

Status CdxTag::CheckMoveLocked(const KeyMove& m) {
  if (m.old_key != nullptr && m.old_key->size() <= static_cast<size_t>(key_length_)) {
    const std::string padded(PadKey(*m.old_key));
    Result<std::optional<Pos>> at = Find(padded, m.recno, Target::kEntryLower);
    if (!at.ok()) return at.status();
    const Node* leaf = at->has_value() ? &cache_.at((*at)->page)->node : nullptr;
    const bool there = leaf != nullptr && leaf->recnos[(*at)->index] == m.recno &&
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
      Status missing = MissingEntry(padded, m.recno);
      require_entry_ = false;
      if (!missing.ok()) return missing;
    }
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
      if (CompareEntry(other.key((*at)->index), other.recnos[(*at)->index], padded, recno) != 0) {
        return MissingEntry(padded, recno);
      }
      cdx::EraseLeafEntry(&other, (*at)->index, fill_);
      MarkDirty((*at)->page);
      ++generation_;
      return Status::Ok();
    }
    if (i >= leaf.count() || CompareEntry(leaf.key(i), leaf.recnos[i], padded, recno) != 0) {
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
  {
    size_t begin = 0;
    size_t bytes = 0;  // stored key bytes of the leaf so far
    RecNo max_recno = 0;
    size_t entry_bytes = static_cast<size_t>(cdx::LeafEntryBytes(key_length_, 0));
    leaf_starts.push_back(0);
    for (size_t i = 0; i < count; ++i) {
      const std::string_view key(sorted.data() + i * klen, klen);
      const int trail = cdx::TrailingFill(key, fill_);
      auto stored_for = [&](bool first) {
        const int dup =
            first ? 0
                  : std::min(cdx::SharedPrefix(std::string_view(key.data() - klen, klen), key),
                             key_length_ - trail);
        return static_cast<size_t>(key_length_ - dup - trail);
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
  Result<std::vector<uint32_t>> pages = TakePages(shared_, total);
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
  for (size_t i = 0; i < leaves; ++i, ++k) {
    const size_t b = leaf_starts[i], e = leaf_starts[i + 1];
    uint8_t* out = bytes_of(k);
    const uint16_t attributes = cdx::kAttrLeaf | (leaves == 1 ? cdx::kAttrRoot : 0);
    out[0] = static_cast<uint8_t>(attributes);
    TagPut32(out + 4, sibling(0, i, leaves, -1));
    TagPut32(out + 8, sibling(0, i, leaves, +1));
    cdx::EncodeLeafEntries(sorted.data() + b * klen, sorted_recnos.data() + b, e - b, key_length_,
                           fill_, out);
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
