#include "platform/table/ntx_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/table/big_buffer.h"
#include "platform/table/change_slots.h"
#include "platform/table/index_key.h"
#include "platform/table/ntx_format.h"
#include "platform/table/run_on_threads.h"

namespace plat::table {
namespace {

using ntx::Get16;
using ntx::Get32;
using ntx::kPageSize;
using ntx::Put16;
using ntx::Put32;

// The conventional index lock byte of DBFNTX programs.
constexpr uint64_t kLockOffset = 1000000000;
// Deeper than any tree of 2^32 entries with at least two keys a page: a file
// that goes deeper has a cycle.
constexpr int kMaxDepth = 40;
// Clean pages kept across operations before the cache is emptied.
constexpr size_t kCacheLimit = 131072;
// Pages read at once around a missing one in shared use.
constexpr uint64_t kReadAhead = 16;
constexpr uint64_t kMappedReadAhead = 256;
// Fewer records are sorted by the calling thread alone.
constexpr size_t kParallelSortFrom = 50000;
// Changed pages an exclusive index keeps before writing them out.
constexpr size_t kDirtyLimit = 65536;
// Bytes of a batch written out that are sent on their way to disk together.
constexpr uint64_t kWriteBackBytes = 1024 * 1024;

struct Page {
  uint8_t data[kPageSize];
  bool dirty = false;
  // Whether its keys follow our sequence, judged once, when a change would
  // first write into it after it was read: 0 not yet, 1 they do, 2 they do
  // not (another program's collation), and the change is refused. Reads
  // never pay for it.
  mutable uint8_t sequence = 0;
  // Whether its first and last keys lie within the bounds judged_low and
  // judged_high name (see Bounds), judged once per page and bounds.
  bool bounded = false;
  uint32_t stamp = 0;  // new at every read and change: see CheckAppended
  // New at every read and new page, not at a change: our own changes keep
  // every page within the bounds its parent gives.
  uint32_t read_stamp = 0;
  uint64_t judged_low = 0, judged_high = 0;
};

// Cached pages by page number: a lookup is one index, not a hash. Pages
// come from blocks of the cache's own and go back to it, not to the heap: a
// page is bigger than the allocator's small sizes, and asking it for one on
// every page read or split cost more than the page's work. Past the first
// block, which a small index never outgrows, blocks come from huge pages:
// a large tree then costs one fault per 2 MiB, not one per 4 kB, and fewer
// misses of the address cache while it is searched.
class PageCache {
 public:
  Page* Find(uint32_t offset) const {
    const size_t i = offset / kPageSize;
    return i < slots_.size() ? slots_[i] : nullptr;
  }
  // A page for `offset` with undefined bytes, not dirty, in place of any
  // cached one (whose pointer is no longer valid).
  Page* Take(uint32_t offset) {
    const size_t i = offset / kPageSize;
    if (i >= slots_.size()) slots_.resize(i + 1 + i / 4, nullptr);
    Page* page = NewPage();
    if (slots_[i] != nullptr) {
      free_.push_back(slots_[i]);
      ++epoch_;
    } else {
      ++count_;
    }
    page->dirty = false;
    page->sequence = 0;
    page->bounded = false;
    slots_[i] = page;
    return page;
  }
  void Clear() {
    ++epoch_;
    for (Page*& p : slots_) {
      if (p != nullptr) free_.push_back(p);
      p = nullptr;
    }
    count_ = 0;
  }
  void DropClean() {
    ++epoch_;
    for (Page*& p : slots_) {
      if (p != nullptr && !p->dirty) {
        free_.push_back(p);
        p = nullptr;
        --count_;
      }
    }
  }
  size_t size() const { return count_; }
  // Moves whenever a page found before may have left the cache, so that a
  // page pointer kept since is no longer valid.
  uint64_t epoch() const { return epoch_; }

 private:
  static constexpr size_t kFirstBlockPages = 256;
  static constexpr size_t kBigBlockBytes = size_t{2} << 20;
  Page* NewPage() {
    if (!free_.empty()) {
      Page* p = free_.back();
      free_.pop_back();
      return p;
    }
    if (block_used_ == block_pages_) {
      if (first_block_ == nullptr) {
        first_block_ = std::make_unique_for_overwrite<Page[]>(kFirstBlockPages);
        block_ = first_block_.get();
        block_pages_ = kFirstBlockPages;
      } else {
        big_blocks_.push_back(std::make_unique<BigBuffer>(kBigBlockBytes));
        block_ = reinterpret_cast<Page*>(big_blocks_.back()->data());
        block_pages_ = kBigBlockBytes / sizeof(Page);
      }
      block_used_ = 0;
    }
    return new (&block_[block_used_++]) Page;
  }
  std::vector<Page*> slots_;
  std::unique_ptr<Page[]> first_block_;
  std::vector<std::unique_ptr<BigBuffer>> big_blocks_;
  Page* block_ = nullptr;
  size_t block_pages_ = 0;
  std::vector<Page*> free_;
  size_t block_used_ = 0;
  size_t count_ = 0;
  uint64_t epoch_ = 0;
};

void PrefetchPage(const uint8_t* page) {
#pragma GCC unroll 16
  for (size_t at = 0; at < kPageSize; at += 64) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(page[at]));
#else
    __builtin_prefetch(page + at);
#endif
  }
}

struct Frame {
  uint32_t page;
  int idx;  // key index on the top frame; child index on the frames below
};

// The keys that bound a page's keys on the way down: the parent's entries
// left and right of the child pointer taken, or further up where the child
// is a page's first or last. Each is named by its page's read stamp and its
// index (0: no bound), and read from `low_page` and `high_page`.
struct Bounds {
  uint64_t low = 0, high = 0;
  const Page* low_page = nullptr;
  const Page* high_page = nullptr;
};

inline uint64_t BoundRef(const Page* page, int idx) {
  return uint64_t{page->read_stamp} << 16 | static_cast<uint16_t>(idx);
}

enum class Position { kNone, kOnEntry, kEof, kBof };

// Records of the bulk load are a whole number of 8-byte words (zero padded),
// so that they move and compare a word at a time.
inline void CopyRecord(uint8_t* to, const uint8_t* from, size_t words) {
  for (size_t w = 0; w < words; ++w) std::memcpy(to + 8 * w, from + 8 * w, 8);
}

inline uint64_t BigEndianWord(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Byte order of two records that agree before word `first_word`.
inline bool RecordLess(const uint8_t* a, const uint8_t* b, size_t first_word, size_t words) {
  for (size_t w = first_word; w < words; ++w) {
    const uint64_t x = BigEndianWord(a + 8 * w), y = BigEndianWord(b + 8 * w);
    if (x != y) return x < y;
  }
  return false;
}

// Sorts `n` records of `words` 8-byte words by byte value from byte `depth`
// on; the records agree on the bytes before. They are in `data`; `other` is
// as large and free to use. The result ends in `data` when `in_data`, else in
// `other`. Most-significant-byte radix passes move whole records from one
// buffer to the other, so every pass streams through memory once; small
// groups are sorted by insertion.
void SortRecords(uint8_t* data, uint8_t* other, size_t n, size_t words, size_t depth,
                 bool in_data) {
  const size_t width = words * 8;
  while (n > 24 && depth < width) {
    size_t counts[256] = {};
    for (size_t i = 0; i < n; ++i) ++counts[data[i * width + depth]];
    if (counts[data[depth]] == n) {  // one byte value throughout: look at the next byte
      ++depth;
      continue;
    }
    size_t starts[256];
    size_t sum = 0;
    for (size_t b = 0; b < 256; ++b) {
      starts[b] = sum;
      sum += counts[b];
    }
    size_t fill[256];
    std::memcpy(fill, starts, sizeof fill);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* r = data + i * width;
      CopyRecord(other + fill[r[depth]]++ * width, r, words);
    }
    for (size_t b = 0; b < 256; ++b) {
      if (counts[b] == 0) continue;
      const size_t at = starts[b] * width;
      SortRecords(other + at, data + at, counts[b], words, depth + 1, !in_data);
    }
    return;
  }
  if (depth < width) {
    uint8_t tmp[ntx::kMaxKeySize + 16];
    const size_t first_word = depth / 8;
    for (size_t i = 1; i < n; ++i) {
      size_t j = i;
      CopyRecord(tmp, data + i * width, words);
      while (j > 0 && RecordLess(tmp, data + (j - 1) * width, first_word, words)) {
        CopyRecord(data + j * width, data + (j - 1) * width, words);
        --j;
      }
      if (j != i) CopyRecord(data + j * width, tmp, words);
    }
  }
  if (!in_data) std::memcpy(other, data, n * width);
}

// SortRecords from byte 0 with the result in `data`, the groups of the
// first distinguishing byte sorted by several threads: the groups are
// disjoint ranges of both buffers, so the threads share nothing else.
void SortRecordsParallel(uint8_t* data, uint8_t* other, size_t n, size_t words) {
  const size_t width = words * 8;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  if (n < kParallelSortFrom || threads == 1) {
    SortRecords(data, other, n, words, 0, true);
    return;
  }
  size_t depth = 0;
  size_t counts[256];
  for (;; ++depth) {
    if (depth == width) return;  // every record alike
    std::fill(std::begin(counts), std::end(counts), size_t{0});
    for (size_t i = 0; i < n; ++i) ++counts[data[i * width + depth]];
    if (counts[data[depth]] != n) break;
  }
  size_t starts[256];
  size_t sum = 0;
  for (size_t b = 0; b < 256; ++b) {
    starts[b] = sum;
    sum += counts[b];
  }
  size_t fill[256];
  std::memcpy(fill, starts, sizeof fill);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = data + i * width;
    CopyRecord(other + fill[r[depth]]++ * width, r, words);
  }
  // Largest groups first, taken in turn by whichever thread is free.
  std::vector<size_t> groups;
  for (size_t b = 0; b < 256; ++b) {
    if (counts[b] != 0) groups.push_back(b);
  }
  std::sort(groups.begin(), groups.end(),
            [&](size_t a, size_t b) { return counts[a] > counts[b]; });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t g; (g = next.fetch_add(1)) < groups.size();) {
      const size_t b = groups[g], at = starts[b] * width;
      SortRecords(other + at, data + at, counts[b], words, depth + 1, false);
    }
  };
  RunOnThreads(threads, work);
}

class NtxIndex final : public IndexOrder {
 public:
  NtxIndex(TableFile file, ShareMode mode, std::string name)
      : file_(std::move(file)), mode_(mode), name_(std::move(name)) {}
  ~NtxIndex() override {
    if (mode_ == ShareMode::kExclusive && broken_.ok() && WriteChanges(false).ok()) {
      (void)ReleaseSlot(false);
    }
  }

  Status LoadHeader();
  Status LoadHeaderLocked();
  Status InitNew(const NtxCreateOptions& options);
  Status RebuildLocked(std::vector<IndexEntry> entries) {
    return RebuildLocked(Flatten(std::move(entries), static_cast<size_t>(key_size_), ' '));
  }
  Status RebuildLocked(FlatEntries entries);
  // A new index built in a replacement file (TableFile::CreateReplacement):
  // written out whole, then put in its target's place.
  Status PutInPlace() {
    Status s = WriteChanges(false);
    return s.ok() ? file_.PutInPlace() : s;
  }

  const std::string& name() const override { return name_; }
  const std::string& key_expression() const override { return key_expression_; }
  const std::string& for_expression() const override { return for_expression_; }
  bool descending() const override { return descending_; }
  bool unique() const override { return unique_; }
  int key_length() const override { return key_size_; }
  char key_type() const override { return 'C'; }
  int key_decimals() const override { return key_decimals_; }

  Result<SeekResult> Seek(std::string_view key, bool last) override;
  Result<RecNo> First() override;
  Result<RecNo> Last() override;
  Result<RecNo> Next() override;
  Result<RecNo> Prev() override;
  RecNo Ahead(size_t distance) const override;
  Result<bool> Locate(std::string_view key, RecNo recno) override;
  Result<std::optional<std::string>> EntryOf(RecNo recno) override;
  Status VisitEntries(const EntryVisit& visit) override;
  Result<std::vector<IndexEntry>> EntriesNear(std::string_view key, size_t each_way) override;
  Status Insert(std::string_view key, RecNo recno) override;
  Status Remove(std::string_view key, RecNo recno) override;
  Status Replace(std::string_view old_key, std::string_view new_key, RecNo recno) override;
  Status Rebuild(std::vector<IndexEntry> entries) override;
  Status RebuildFlat(FlatEntries entries) override;
  Result<uint64_t> Count() override;
  Status Flush() override;
  Status WriteOut() override;
  Status BeginRecordChange() override;
  Status EndRecordChange(bool failed) override;
  void EndRecordChangeWithNext() override { end_with_change_ = true; }
  Status CheckMoves(const KeyMove* moves, size_t count) override;
  Status CheckMovesLocked(const KeyMove* moves, size_t count);
  Status CheckAppended(const std::string& key, RecNo recno) override;
  bool AppendedChecked() const override;
  bool CanStage() const override { return mode_ == ShareMode::kShared; }
  using IndexOrder::Stage;
  Status Stage(const KeyMove* moves, size_t count, bool wait) override;
  void ReadyStaged() override;
  Status WriteStaged() override;
  Status EndStaged() override;
  void DropStaged() override;
  const Status& interruption() const override { return interrupted_; }
  Status MarkStale() override;

 private:
  // Holds the index lock for one operation and brings the header up to date.
  class Operation {
   public:
    Operation(NtxIndex* index, bool write)
        : index_(index), status_(index->Begin(write, &locked_)) {}
    ~Operation() { index_->End(locked_); }
    // The index lock was given up already (with a slot's lock).
    void Released() { locked_ = false; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    const Status& status() const { return status_; }

   private:
    NtxIndex* index_;
    bool locked_ = false;
    Status status_;
  };

  Status Begin(bool write, bool* locked, bool wait = true);
  // Exclusive and sound: an operation needs neither a lock nor the header.
  bool Ready(bool write) const {
    return mode_ == ShareMode::kExclusive && broken_.ok() && interrupted_.ok() &&
           pages_.size() <= kCacheLimit && !(write && file_.read_only());
  }
  void End(bool locked);
  // Every entry in key order (the order's sequence) to `visit`, until it
  // answers true. REQUIRES: an Operation.
  Status WalkEntries(const std::function<bool(const uint8_t* key, RecNo recno)>& visit);
  // Runs a navigation `op` without the lock when every page it needs is
  // cached and the header's change mark has not moved since they were read,
  // else under the read lock.
  template <typename T, typename Op>
  Result<T> Read(Op op);
  bool MarkUnchanged() const;
  Status Fail(Status s);
  Status Corrupt(const std::string& what) const {
    return Status::Corruption(file_.path().string() + ": " + what);
  }

  // Header
  Status ParseHeader(const uint8_t* h, bool first);
  void EncodeHeader(uint8_t* h, bool marked) const;
  Status WriteHeader(bool marked);
  Status RefreshHeader(bool write);
  Status ReleaseSlot(bool keep_bit);
  Status ClearDeadSlots();

  // Pages
  // A cached page at once (every step of a seek asks for one); else read.
  Result<Page*> GetPage(uint32_t offset) {
    if (Page* cached = pages_.Find(offset)) return cached;
    return ReadPage(offset);
  }
  Result<Page*> ReadPage(uint32_t offset);
  Status ValidatePage(uint32_t offset, const uint8_t* p) const;
  // Whether the keys of page `p` follow one another in our sequence (equal
  // keys in any record order).
  bool InSequence(const uint8_t* p) const;
  // NotSupported when a page of `path`, or page `offset`, was read out of
  // our sequence: our binary search would put a key in a wrong place there.
  Status OurSequence(const std::vector<Frame>& path) const { return PathSequence(path); }
  Status OurSequence(uint32_t offset) const {
    const Page* page = pages_.Find(offset);
    return page == nullptr || page->sequence == 1 ? Status::Ok() : PageSequence(offset);
  }
  Status PathSequence(const std::vector<Frame>& path) const;
  Status PageSequence(uint32_t offset) const;
  // The bounds of child `i` of page `offset` (read as `page`), whose own
  // bounds are `b`.
  Bounds ChildBounds(const Bounds& b, uint32_t /*offset*/, const Page* page, int i) const {
    Bounds c = b;
    if (i > 0) {
      c.low = BoundRef(page, i - 1);
      c.low_page = page;
    }
    if (i < Count(page->data)) {
      c.high = BoundRef(page, i);
      c.high_page = page;
    }
    return c;
  }
  // The bounds of the page at `level` of `path` (frames from the root, each
  // naming the child taken). REQUIRES: the pages above it cached.
  Bounds PathBounds(const std::vector<Frame>& path, size_t level) const;
  // Damage (or another program's sequence) when the first or last key of
  // page `offset` lies outside `b`: judged once per page and bounds.
  static bool Judged(const Page* page, const Bounds& b) {
    return page->bounded && page->judged_low == b.low && page->judged_high == b.high;
  }
  Status WithinBounds(uint32_t offset, Page* page, const Bounds& b) {
    return Judged(page, b) ? Status::Ok() : JudgeBounds(offset, page, b);
  }
  Status JudgeBounds(uint32_t offset, Page* page, const Bounds& b);
  // Before an entry goes in at `at` of inner page `page`: its children from
  // `at` on move one place right, and so do the keys that bound them. Their
  // judgements move with them, so that they are not judged again for a
  // change of ours, which keeps them within their bounds.
  void ShiftJudgedBounds(const Page* page, int at) {
    const uint64_t own = uint64_t{page->read_stamp} << 16;
    const int n = Count(page->data);
    for (int j = at; j <= n; ++j) {
      Page* child = pages_.Find(Child(page->data, j));
      if (child == nullptr || !child->bounded) continue;
      if ((child->judged_low & ~uint64_t{0xFFFF}) == own) ++child->judged_low;
      if ((child->judged_high & ~uint64_t{0xFFFF}) == own) ++child->judged_high;
    }
  }
  // Sequence, then bounds: what a seek or a change asks of every page on
  // its way down.
  Status Sound(uint32_t offset, Page* page, const Bounds& b) {
    if (page->sequence == 1 && Judged(page, b)) return Status::Ok();
    if (page->sequence != 1) {
      Status s = PageSequence(offset);
      if (!s.ok()) return s;
    }
    return WithinBounds(offset, page, b);
  }
  void MarkDirty(uint32_t offset, Page* page);
  // A page from the pages this open freed, else from the end of the file;
  // never one another program's free list names.
  Result<uint32_t> AllocPage(Page** page);
  Status FreePage(uint32_t offset);
  // Reads the free list below the pages this open freed (another program's)
  // once, to know the pages it names: they are never taken, and never
  // listed again by us. REQUIRES: an operation.
  Status ReadForeignFree();
  bool ForeignListed(uint32_t offset) const {
    return std::binary_search(foreign_free_.begin(), foreign_free_.end(), offset);
  }
  // What this open knows of the free list no longer holds (another writer
  // changed the file, or a change was dropped): every listed page is
  // another program's from now on.
  void ForgetOwnFree() {
    own_free_.clear();
    foreign_read_ = false;
  }
  Status WriteChanges(bool sync);
  Status WritePages();
  Status NoteChange();
  void BumpVersion() {
    ++version_;
    ++long_version_;
  }

  // Page layout helpers.
  int Count(const uint8_t* p) const { return Get16(p); }
  uint8_t* Item(uint8_t* p, int i) const { return p + Get16(p + 2 + 2 * i); }
  const uint8_t* Item(const uint8_t* p, int i) const { return p + Get16(p + 2 + 2 * i); }
  uint32_t Child(const uint8_t* p, int i) const { return Get32(Item(p, i)); }
  uint32_t Rec(const uint8_t* p, int i) const { return Get32(Item(p, i) + 4); }
  const uint8_t* Key(const uint8_t* p, int i) const { return Item(p, i) + ntx::kItemHeader; }
  bool IsLeaf(const uint8_t* p) const { return Child(p, 0) == 0; }
  void InsertItemAt(uint8_t* p, int i, const uint8_t* item) const;
  void RemoveItemAt(uint8_t* p, int i) const;
  void FillPage(uint8_t* p, const uint8_t* items, int n, uint32_t rightmost) const;
  // The next page of the free list named by free page `p`: the child pointer
  // of its first item, as every writer of the format keeps it; 1 (no page
  // offset) when the page does not look like a free page.
  uint32_t FreeLink(const uint8_t* p) const {
    const int o = Get16(p + 2);
    if (o < first_slot_ || o > static_cast<int>(kPageSize) - item_size_) return 1;
    return Get32(p + o);
  }

  // Order of an item against (key, recno): <0 before, 0 same, >0 after.
  int CompareItem(const uint8_t* item, const uint8_t* key, RecNo recno) const {
    int c = CompareKeyBytes(item + ntx::kItemHeader, key, static_cast<size_t>(key_size_));
    if (descending_) c = -c;
    if (c != 0) return c;
    const RecNo r = Get32(item + 4);
    return r < recno ? -1 : (r > recno ? 1 : 0);
  }
  std::string NormalizeKey(std::string_view key) const;
  // Key `k` (key_size_ bytes) as big-endian words into sought_, so that a
  // search turns only the page's side of each comparison.
  void SetSought(const uint8_t* k) {
    sought_bytes_ = k;
    sought_words_ = std::min<size_t>(static_cast<size_t>(key_size_) / 8, std::size(sought_));
    for (size_t w = 0; w < sought_words_; ++w) sought_[w] = BigEndianWord(k + 8 * w);
  }
  // CompareItem against the key SetSought took.
  int CompareSought(const uint8_t* item, RecNo recno) const {
    const uint8_t* key = item + ntx::kItemHeader;
    int c = 0;
    size_t w = 0;
    for (; w < sought_words_; ++w) {
      const uint64_t x = BigEndianWord(key + 8 * w);
      if (x != sought_[w]) {
        c = x < sought_[w] ? -1 : 1;
        break;
      }
    }
    if (w == sought_words_) {
      c = CompareKeyBytes(key + 8 * w, sought_bytes_ + 8 * w,
                          static_cast<size_t>(key_size_) - 8 * w);
    }
    if (descending_) c = -c;
    if (c != 0) return c;
    const RecNo r = Get32(item + 4);
    return r < recno ? -1 : (r > recno ? 1 : 0);
  }

  // Navigation on the page stack.
  // Every page on the way down judged for our sequence and within its
  // bounds; with `leaf` set, the leaf reached is judged for its bounds only
  // and its offset goes there, for a seek to judge its sequence when it
  // finds nothing (an entry found is the record's own).
  template <typename AtOrAfter>
  Result<bool> DescendTo(AtOrAfter at_or_after, uint32_t* leaf = nullptr);
  // To the first entry of key `k` (of key_size_ bytes) or after, in the
  // order's direction.
  Result<bool> DescendToKey(const uint8_t* k);
  Status EnterPage();
  void TurnWalk(bool forward);
  // From `page`, whose keys `bounds` bound, to the first (last) entry
  // below it, each page judged within its bounds.
  Result<bool> DescendFirst(uint32_t page, Bounds bounds = {});
  Result<bool> DescendLast(uint32_t page, Bounds bounds = {});
  Result<bool> NormalizeForward();
  Result<bool> NormalizeBackward();
  Result<bool> StepForward();
  Result<bool> StepBackward();
  Result<bool> LowerBound(std::string_view key, RecNo recno);
  Result<bool> FindEntry(std::string_view key, RecNo recno, bool* exact);
  Result<RecNo> Settle(Result<bool> positioned, Position otherwise);
  Result<SeekResult> SeekLocked(std::string_view key, bool last);
  Result<RecNo> NextLocked();
  Result<RecNo> PrevLocked();
  Status Reposition(bool* exact, bool* positioned);

  using ChangeStep = Status (NtxIndex::*)(std::string_view key, RecNo recno);
  Status Change(std::string_view key, RecNo recno, ChangeStep step,
                std::string_view second_key = {}, ChangeStep second = nullptr);
  Status Step(std::string_view key, RecNo recno, ChangeStep step);
  Status InsertLocked(std::string_view key, RecNo recno);
  Status RemoveLocked(std::string_view key, RecNo recno);
  Status RenumberLocked(std::string_view key, RecNo from, RecNo to);
  // What RemoveLocked answers for an entry it does not find.
  Status MissingEntry(std::string_view key, RecNo recno);
  // The path to where (k, recno) goes, into path_; `present` when the entry
  // is there already.
  Status InsertPath(const uint8_t* k, RecNo recno, bool* present);
  // Puts path_ on the path CheckMoves found for inserting (key, recno) when
  // nothing changed since; false otherwise. Used once.
  bool CheckedPath(std::string_view key, RecNo recno);
  // Puts the stack on the entry (key, recno) along the path of the entry
  // renumbered last, when that path still leads there; false otherwise.
  bool RenumberedPath(std::string_view key, RecNo recno);
  // The entry that follows the one the stack stands on; nullptr at the end.
  Result<const uint8_t*> Successor();
  Status FixUnderflow(std::vector<Frame>& path);
  // Reads and checks, changing nothing, every page that removing the entry
  // the stack stands on reads, borrows from, merges with or relinks, and
  // those a seek or an insert after it may newly reach.
  Status CheckRemove();
  // A page that a removal borrows from, merges with or relinks: read,
  // neither the root nor a page met already, at the level `leaf` says.
  // Its keys within `bounds`, the bounds it has where it stands now.
  Result<Page*> CheckRelinked(uint32_t offset, bool leaf, const Bounds& bounds);

  TableFile file_;
  ShareMode mode_;
  std::string name_;
  std::string key_expression_, for_expression_;
  bool unique_ = false;
  bool descending_ = false;
  uint16_t signature_ = ntx::kSignature;
  int key_size_ = 0;
  int key_decimals_ = 0;
  int item_size_ = 0;
  int max_items_ = 0;
  int half_ = 0;
  int first_slot_ = 0;
  uint8_t header_[kPageSize] = {};  // the header page as last read or written
  bool header_on_disk_ = false;     // the file's header page holds header_

  uint16_t version_ = 0;
  uint32_t long_version_ = 0;  // our own wider copy of the counter: see ntx_format.h
  uint32_t root_ = 0;
  uint32_t free_head_ = 0;
  // The pages this open freed and listed, the last freed (free_head_) last,
  // each with the link it was given: the head before it.
  struct OwnFree {
    uint32_t page, link;
  };
  std::vector<OwnFree> own_free_;
  std::vector<uint32_t> foreign_free_;  // sorted: pages the list below ours names
  bool foreign_read_ = false;           // foreign_free_ is read
  uint64_t file_end_ = 0;               // where the next appended page goes; 0 when unknown
  // The file's size when file_end_ was last asked under the write lock:
  // pages from here on are new, past the end. UINT64_MAX when not asked.
  uint64_t grown_from_ = UINT64_MAX;
  bool header_dirty_ = false;  // root or free list changed in memory
  bool marked_ = false;        // the "change in progress" mark is on disk
  Status broken_;              // a change failed half-way: refuse further use
  Status interrupted_;         // the open found the index marked: see interruption()
  bool rebuilding_ = false;    // a rebuild may begin on a marked index
  ChangeSlots slots_{ntx::kOffChangeSlots, kChangeSlotLockBase};
  bool changing_ = false;         // the running change has touched pages in memory
  bool end_with_change_ = false;  // the next change also gives up the slot
  bool require_entry_ = false;    // a staged change: every old entry must be there
  // A staged change holds the write lock; whether it gives up the slot, and
  // how its write went.
  bool staged_ = false;
  bool staged_end_slot_ = false;
  Status staged_write_;

  PageCache pages_;
  std::vector<uint32_t> dirty_order_;   // changed pages, children before parents
  std::vector<uint8_t> carry_, items_;  // scratch items of a split
  std::vector<Frame> path_;             // scratch path of a change
  std::vector<Frame> renumbered_path_;  // the stack on the entry renumbered last
  std::vector<Frame> check_path_;       // scratch path of CheckRemove
  std::vector<uint32_t> check_met_;     // the pages CheckRemove met
  // The insert path CheckMoves found, for (checked_key_, checked_recno_),
  // valid while generation_ is checked_generation_ (0: none).
  std::vector<Frame> checked_path_;
  // The pages of the last sound CheckAppended's insert path (exclusive),
  // with their stamps.
  std::vector<std::pair<const Page*, uint32_t>> appended_path_;
  uint32_t appended_root_ = 0;
  uint64_t appended_epoch_ = 0;  // the cache's epoch when appended_path_ was kept
  uint32_t stamps_ = 0;
  std::string checked_key_;
  uint64_t sought_[ntx::kMaxKeySize / 8] = {};  // see SetSought
  size_t sought_words_ = 0;
  const uint8_t* sought_bytes_ = nullptr;
  RecNo checked_recno_ = 0;
  uint64_t checked_generation_ = 0;
  std::vector<uint8_t> read_buffer_;
  bool read_whole_ = false;  // an exclusive index reads its whole file once
  uint64_t generation_ = 0;  // bumped whenever cached pages may differ

  std::vector<Frame> stack_;
  uint64_t stack_generation_ = 0;
  uint64_t walk_pages_ = 0;   // pages entered since the walk began at the root
  bool walk_forward_ = true;  // the direction those pages were entered in
  uint64_t walk_limit_ = 0;   // pages in the file when last asked
  Position position_ = Position::kNone;
  std::string current_key_;
  RecNo current_recno_ = 0;

  // Reads without the lock (shared, local file system only).
  bool optimistic_allowed_ = false;
  bool optimistic_ = false;  // the running navigation holds no lock
  bool missed_ = false;      // it needed a page that is not cached
  struct Cursor {
    std::vector<Frame> stack;
    uint64_t stack_generation = 0, walk_pages = 0;
    bool walk_forward = true;
    Position position = Position::kNone;
    std::string key;
    RecNo recno = 0;
  } saved_;  // the cursor before an attempt without the lock

 public:
  void AllowOptimisticReads() {
    optimistic_allowed_ = mode_ != ShareMode::kExclusive && !file_.OnNetworkFileSystem();
  }
};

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
    key_size_ = key_size;
    item_size_ = item_size;
    max_items_ = max_items;
    half_ = max_items / 2;
    first_slot_ = ntx::FirstSlotOffset(max_items);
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

Status CheckOptions(const std::filesystem::path& path, const NtxCreateOptions& options) {
  if (options.key_length < 1 || options.key_length > ntx::kMaxKeySize) {
    return Status::InvalidArgument(path.string() + ": key length " +
                                   std::to_string(options.key_length) + " out of range");
  }
  if (options.key_expression.size() >= ntx::kExpressionSize ||
      options.for_expression.size() >= ntx::kExpressionSize) {
    return Status::InvalidArgument(path.string() + ": expression too long");
  }
  return Status::Ok();
}

Status NtxIndex::InitNew(const NtxCreateOptions& options) {
  key_size_ = options.key_length;
  item_size_ = key_size_ + ntx::kItemHeader;
  max_items_ = ntx::MaxItemsFor(item_size_);
  half_ = max_items_ / 2;
  first_slot_ = ntx::FirstSlotOffset(max_items_);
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

template <typename T, typename Op>
Result<T> NtxIndex::Read(Op op) {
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

// A change failed after pages in memory were touched: what is cached no
// longer matches the file, and in exclusive mode earlier unwritten changes
// are lost with it, so the index refuses further work until rebuilt.
Status NtxIndex::Fail(Status s) {
  pages_.Clear();
  dirty_order_.clear();
  ++generation_;
  ForgetOwnFree();
  if (mode_ == ShareMode::kExclusive || marked_) {
    broken_ = s;
    return s;
  }
  // Shared, nothing of the change reached the file: root and free list are
  // the file's again, not those of pages that were never written.
  root_ = Get32(header_ + ntx::kOffRoot);
  free_head_ = Get32(header_ + ntx::kOffFree);
  header_dirty_ = false;
  file_end_ = 0;
  return s;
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

Status NtxIndex::WriteChanges(bool sync) {
  if (dirty_order_.empty() && !header_dirty_ && !marked_) {
    return sync ? file_.Sync() : Status::Ok();
  }
  Status s;
  if (dirty_order_.size() > 1 || header_dirty_) {
    if (!marked_) {
      BumpVersion();
      s = WriteHeader(true);
    }
  } else if (!marked_) {
    // One page: counter first, so that whoever reads next drops the old copy;
    // a crash in between leaves the old, whole tree.
    BumpVersion();
    s = WriteHeader(false);
  }
  if (s.ok()) s = WritePages();
  // Synced, the pages reach the disk before the header that clears the mark.
  if (s.ok() && sync && marked_) s = file_.Sync();
  if (s.ok() && marked_) s = WriteHeader(false);
  if (s.ok()) dirty_order_.clear();
  if (s.ok() && sync) s = file_.Sync();
  if (!s.ok()) return Fail(s);
  return s;
}

// Writes the changed pages. A handful go out one by one in the order they
// changed, children first; a large batch (exclusive use, under the mark) goes
// out sorted, neighbouring pages in one write.
Status NtxIndex::WritePages() {
  if (dirty_order_.size() <= 16 || !marked_) {
    for (uint32_t offset : dirty_order_) {
      Page* page = pages_.Find(offset);
      if (page == nullptr || !page->dirty) continue;
      Status s = file_.WriteAt(offset, page->data, kPageSize);
      if (!s.ok()) return s;
      page->dirty = false;
    }
    return Status::Ok();
  }
  std::vector<uint32_t> offsets = dirty_order_;
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  constexpr size_t kRunPages = 256;
  constexpr size_t kGapPages = 4;
  std::vector<uint8_t> run;
  run.reserve(kRunPages * kPageSize);
  uint32_t run_start = 0;
  uint64_t written_back = offsets.front();
  auto flush_run = [&]() -> Status {
    if (run.empty()) return Status::Ok();
    Status s = file_.WriteAt(run_start, run.data(), run.size());
    const uint64_t end = run_start + run.size();
    run.clear();
    // The disk starts on what is written while the rest is copied, and the
    // sync after the batch waits for the tail only.
    if (s.ok() && mode_ == ShareMode::kExclusive && end >= written_back + kWriteBackBytes) {
      file_.StartWriteBack(written_back, end - written_back);
      written_back = end;
    }
    return s;
  };
  for (uint32_t offset : offsets) {
    Page* page = pages_.Find(offset);
    if (page == nullptr || !page->dirty) continue;
    if (!run.empty() && mode_ == ShareMode::kExclusive && offset > run_start + run.size() &&
        offset - (run_start + run.size()) <= kGapPages * kPageSize &&
        offset - run_start + kPageSize <= kRunPages * kPageSize) {
      // A few unchanged pages between two changed ones go out with them: the
      // file is ours alone and holds what the cache holds, and every write
      // into the page cache's large folios costs a walk over the folio.
      uint32_t gap = run_start + static_cast<uint32_t>(run.size());
      for (; gap < offset; gap += kPageSize) {
        const Page* clean = pages_.Find(gap);
        if (clean == nullptr || clean->dirty) break;
        run.insert(run.end(), clean->data, clean->data + kPageSize);
      }
    }
    if (!run.empty() && (offset != run_start + run.size() || run.size() >= kRunPages * kPageSize)) {
      Status s = flush_run();
      if (!s.ok()) return s;
    }
    if (run.empty()) run_start = offset;
    run.insert(run.end(), page->data, page->data + kPageSize);
    page->dirty = false;
  }
  return flush_run();
}

// ---------------------------------------------------------------------------
// Pages

Status NtxIndex::ValidatePage(uint32_t offset, const uint8_t* p) const {
  const int n = Count(p);
  if (n > max_items_) return Corrupt("page " + std::to_string(offset) + " holds too many keys");
  const int last_slot = static_cast<int>(kPageSize) - item_size_;
  // Every slot, the free ones too: an insert takes the slot after the last
  // key, a split or merge rewrites them all.
  // No two slots share bytes either: an insert into a free slot that is a
  // live item's bytes would overwrite that entry. Slots where every writer
  // puts them, one per item place, are told apart by their place alone.
  uint64_t places[2] = {0, 0};  // items of 9 bytes at least: fewer than 128 places
  bool on_places = true;
  for (int i = 0; i <= max_items_; ++i) {
    const int o = Get16(p + 2 + 2 * i);
    if (o < first_slot_ || o > last_slot) {
      return Corrupt("page " + std::to_string(offset) + " has a bad item offset");
    }
    const int d = o - first_slot_;
    const int place = d / item_size_;
    if (place * item_size_ != d) {
      on_places = false;
      continue;
    }
    uint64_t& word = places[place >> 6];
    const uint64_t bit = uint64_t{1} << (place & 63);
    if ((word & bit) != 0)
      return Corrupt("page " + std::to_string(offset) + " has items that overlap");
    word |= bit;
  }
  if (!on_places) {
    uint16_t slots[kPageSize / (ntx::kItemHeader + 1)];
    for (int i = 0; i <= max_items_; ++i) slots[i] = Get16(p + 2 + 2 * i);
    std::sort(slots, slots + max_items_ + 1);
    for (int i = 0; i < max_items_; ++i) {
      if (slots[i + 1] - slots[i] < item_size_) {
        return Corrupt("page " + std::to_string(offset) + " has items that overlap");
      }
    }
  }
  const bool leaf = Child(p, 0) == 0;
  for (int i = 0; i <= n; ++i) {
    const uint32_t c = Child(p, i);
    if ((c == 0) != leaf || c % kPageSize != 0) {
      return Corrupt("page " + std::to_string(offset) + " has a bad child offset");
    }
    // Record number 0 is the walk's end: taken as an entry, it would cut
    // every walk short there without a word.
    if (i < n && Rec(p, i) == 0) {
      return Corrupt("page " + std::to_string(offset) + " has a key without a record");
    }
  }
  return Status::Ok();
}

bool NtxIndex::InSequence(const uint8_t* p) const {
  const int n = Count(p);
  const size_t size = static_cast<size_t>(key_size_);
  if (size >= 8) {
    // Every seek pays for this once per page read: the first eight bytes
    // of two keys as one number tell most neighbours apart.
    uint64_t before = BigEndianWord(Key(p, 0));
    for (int i = 1; i < n; ++i) {
      const uint8_t* key = Key(p, i);
      const uint64_t word = BigEndianWord(key);
      if (word != before) {
        if (descending_ ? word > before : word < before) return false;
      } else {
        const int c = CompareKeyBytes(Key(p, i - 1) + 8, key + 8, size - 8);
        if (descending_ ? c < 0 : c > 0) return false;
      }
      before = word;
    }
    return true;
  }
  for (int i = 1; i < n; ++i) {
    const int c = CompareKeyBytes(Key(p, i - 1), Key(p, i), size);
    if (descending_ ? c < 0 : c > 0) return false;
  }
  return true;
}

Status NtxIndex::PageSequence(uint32_t offset) const {
  const Page* page = pages_.Find(offset);
  if (page == nullptr) return Status::Ok();
  if (page->sequence == 0) page->sequence = InSequence(page->data) ? 1 : 2;
  if (page->sequence == 1) return Status::Ok();
  return Status::NotSupported(file_.path().string() + ": page " + std::to_string(offset) +
                              " holds keys out of sequence");
}

Status NtxIndex::PathSequence(const std::vector<Frame>& path) const {
  for (const Frame& f : path) {
    const Page* page = pages_.Find(f.page);
    if (page == nullptr || page->sequence == 1) continue;
    Status s = PageSequence(f.page);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

// Blanks, digits and letters of one case stand in the bytes' order in every
// code page's sorting rule; umlauts, signs, and upper case beside lower case
// do not.
bool SortedAlikeEverywhere(uint8_t a, uint8_t b) {
  const auto rank = [](uint8_t c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return 1;
    if (c >= 'A' && c <= 'Z') return 2;
    if (c >= 'a' && c <= 'z') return 3;
    return -1;
  };
  const int x = rank(a), y = rank(b);
  return x >= 0 && y >= 0 && x + y != 5;
}

Bounds NtxIndex::PathBounds(const std::vector<Frame>& path, size_t level) const {
  Bounds b;
  for (size_t i = 0; i < level; ++i) {
    const Page* page = pages_.Find(path[i].page);
    if (page == nullptr) return Bounds{};
    b = ChildBounds(b, path[i].page, page, path[i].idx);
  }
  return b;
}

Status NtxIndex::JudgeBounds(uint32_t offset, Page* page, const Bounds& b) {
  const uint8_t* p = page->data;
  const int n = Count(p);
  const size_t size = static_cast<size_t>(key_size_);
  const uint8_t* outside = nullptr;
  const uint8_t* bound = nullptr;
  if (n > 0 && b.low != 0) {
    const uint8_t* low = Key(b.low_page->data, static_cast<int>(b.low & 0xFFFF));
    const int c = CompareKeyBytes(Key(p, 0), low, size);
    if (descending_ ? c > 0 : c < 0) outside = Key(p, 0), bound = low;
  }
  if (outside == nullptr && n > 0 && b.high != 0) {
    const uint8_t* high = Key(b.high_page->data, static_cast<int>(b.high & 0xFFFF));
    const int c = CompareKeyBytes(Key(p, n - 1), high, size);
    if (descending_ ? c < 0 : c > 0) outside = Key(p, n - 1), bound = high;
  }
  if (outside == nullptr) {
    page->bounded = true;
    page->judged_low = b.low;
    page->judged_high = b.high;
    return Status::Ok();
  }
  // Out of the bounds by our byte order. Where the first byte that differs
  // sorts alike in every rule, no program's sequence puts it there: the
  // tree is damaged. Otherwise it may be another program's sequence.
  size_t at = 0;
  while (at < size && outside[at] == bound[at]) ++at;
  const std::string where = file_.path().string() + ": page " + std::to_string(offset) +
                            " holds keys outside the bounds its parent gives";
  if (at < size && !SortedAlikeEverywhere(outside[at], bound[at])) {
    return Status::NotSupported(where + " (keys out of sequence)");
  }
  return Status::Corruption(where);
}

Result<Page*> NtxIndex::ReadPage(uint32_t offset) {
  if (optimistic_) {
    missed_ = true;
    return Status::Locked("index page not cached");
  }
  if (offset < kPageSize || offset % kPageSize != 0) {
    return Corrupt("bad page offset " + std::to_string(offset));
  }
  // Read ahead: the whole file once when nobody else can change it (one
  // read instead of one per page and seek), else the neighbouring pages.
  uint64_t first = offset, last = uint64_t{offset} + kPageSize;
  if (mode_ == ShareMode::kExclusive && !read_whole_) {
    read_whole_ = true;
    Result<uint64_t> size = file_.Size();
    if (size.ok() && *size / kPageSize <= kCacheLimit / 2) {
      first = kPageSize;
      last = std::max<uint64_t>(last, *size / kPageSize * kPageSize);
    }
  } else if (mode_ != ShareMode::kExclusive) {
    // From the map, a large block costs little more than a page.
    const uint64_t ahead = file_.map_shared() ? kMappedReadAhead : kReadAhead;
    first = std::max<uint64_t>(kPageSize, offset / (ahead * kPageSize) * ahead * kPageSize);
    last = std::max<uint64_t>(last, first + ahead * kPageSize);
  }
  std::vector<uint8_t>& buffer = read_buffer_;
  for (uint64_t at = first; at < last;) {
    const uint64_t chunk = std::min<uint64_t>(last - at, uint64_t{256} * kPageSize);
    buffer.resize(chunk);
    Result<size_t> got = file_.ReadSomeAt(at, buffer.data(), chunk);
    if (!got.ok()) return got.status();
    for (size_t done = 0; done + kPageSize <= *got; done += kPageSize) {
      const uint32_t page_offset = static_cast<uint32_t>(at + done);
      if (pages_.Find(page_offset) != nullptr) continue;
      // Neighbours that are no tree pages (free pages) are skipped; the page
      // asked for must be one.
      Status s = ValidatePage(page_offset, buffer.data() + done);
      if (!s.ok()) {
        if (page_offset == offset) return s;
        continue;
      }
      Page* taken = pages_.Take(page_offset);
      std::memcpy(taken->data, buffer.data() + done, kPageSize);
      taken->stamp = taken->read_stamp = ++stamps_;
    }
    if (*got < chunk) break;
    at += chunk;
  }
  if (Page* read = pages_.Find(offset)) return read;
  return Corrupt("page " + std::to_string(offset) + " beyond the end of the file");
}

void NtxIndex::MarkDirty(uint32_t offset, Page* page) {
  page->stamp = ++stamps_;
  // We write only into pages shown in our sequence, and keep it.
  page->sequence = 1;
  if (!page->dirty) {
    page->dirty = true;
    dirty_order_.push_back(offset);
  }
}

// Only a page this open freed is taken again: a page another program's
// free list names may be a live page all the same (a free page and an inner
// page without keys are alike byte for byte), and the list itself may lead
// anywhere. That list stays beneath ours as it was found, byte for byte:
// the first page we free links to its head.
Result<uint32_t> NtxIndex::AllocPage(Page** out) {
  uint32_t offset;
  if (!own_free_.empty() && own_free_.back().page == free_head_) {
    offset = free_head_;
    free_head_ = own_free_.back().link;
    own_free_.pop_back();
  } else {
    if (file_end_ == 0) {
      Result<uint64_t> size = file_.Size();
      if (!size.ok()) return size.status();
      file_end_ = std::max<uint64_t>((*size + kPageSize - 1) / kPageSize * kPageSize, kPageSize);
      if (mode_ != ShareMode::kExclusive) grown_from_ = *size;
    }
    Status s = ReadForeignFree();
    if (!s.ok()) return s;
    // A page past the end that the other list names is passed over: taken
    // by us, it would be live and listed as free at once.
    while (!foreign_free_.empty() && ForeignListed(static_cast<uint32_t>(file_end_))) {
      file_end_ += kPageSize;
    }
    if (file_end_ + kPageSize > UINT32_MAX) return Corrupt("index file too large");
    offset = static_cast<uint32_t>(file_end_);
    file_end_ += kPageSize;
  }
  header_dirty_ = true;
  Page* raw = pages_.Take(offset);
  std::memset(raw->data, 0, kPageSize);
  raw->read_stamp = ++stamps_;
  MarkDirty(offset, raw);
  *out = raw;
  return offset;
}

Status NtxIndex::FreePage(uint32_t offset) {
  Status s = ReadForeignFree();
  if (!s.ok()) return s;
  Page* page = pages_.Take(offset);
  std::memset(page->data, 0, kPageSize);
  page->read_stamp = ++stamps_;
  if (ForeignListed(offset)) {
    // Listed by the other program already (its list named a live page):
    // listed by us too it would make a cycle. It stays out of ours, and
    // ends the other list there rather than lead it on into live pages.
    FillPage(page->data, page->data, 0, 0);
    MarkDirty(offset, page);
    return Status::Ok();
  }
  FillPage(page->data, page->data, 0, free_head_);  // no keys: the link is item 0's child
  own_free_.push_back({offset, free_head_});
  free_head_ = offset;
  header_dirty_ = true;
  MarkDirty(offset, page);
  return Status::Ok();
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

void NtxIndex::InsertItemAt(uint8_t* p, int i, const uint8_t* item) const {
  const int n = Count(p);
  uint8_t* offs = p + 2;
  const uint16_t slot = Get16(offs + 2 * (n + 1));
  std::memmove(offs + 2 * (i + 1), offs + 2 * i, 2 * (n + 1 - i));
  Put16(offs + 2 * i, slot);
  std::memcpy(p + slot, item, item_size_);
  Put16(p, static_cast<uint16_t>(n + 1));
}

void NtxIndex::RemoveItemAt(uint8_t* p, int i) const {
  const int n = Count(p);
  uint8_t* offs = p + 2;
  const uint16_t slot = Get16(offs + 2 * i);
  std::memmove(offs + 2 * i, offs + 2 * (i + 1), 2 * (n - i));
  Put16(offs + 2 * n, slot);
  Put16(p, static_cast<uint16_t>(n - 1));
}

void NtxIndex::FillPage(uint8_t* p, const uint8_t* items, int n, uint32_t rightmost) const {
  std::memset(p, 0, kPageSize);
  Put16(p, static_cast<uint16_t>(n));
  for (int k = 0; k <= max_items_; ++k) {
    Put16(p + 2 + 2 * k, static_cast<uint16_t>(first_slot_ + k * item_size_));
  }
  std::memcpy(p + first_slot_, items, static_cast<size_t>(n) * item_size_);
  Put32(p + first_slot_ + n * item_size_, rightmost);
}

std::string NtxIndex::NormalizeKey(std::string_view key) const {
  std::string k(key.substr(0, static_cast<size_t>(key_size_)));
  k.resize(static_cast<size_t>(key_size_), ' ');
  return k;
}

// ---------------------------------------------------------------------------
// Navigation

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
    PrefetchPage(p);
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
    int lo = 0, hi = Count(p);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (at_or_after(Item(p, mid))) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    stack_.push_back({offset, lo});
    if (IsLeaf(p)) break;
    bounds = ChildBounds(bounds, offset, *page, lo);
    offset = Child(p, lo);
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
  current_key_.assign(reinterpret_cast<const char*>(Key(p, stack_.back().idx)), key_size_);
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
    Result<RecNo> r = Settle(
        DescendTo([&](const uint8_t* item) { return sign * prefix(item) >= 0; }, &leaf),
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

Status NtxIndex::WalkEntries(const std::function<bool(const uint8_t*, RecNo)>& visit) {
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
    if (at.next == 0) {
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

// ---------------------------------------------------------------------------
// Changes

Status NtxIndex::Insert(std::string_view key, RecNo recno) {
  return Change(key, recno, &NtxIndex::InsertLocked);
}

Status NtxIndex::Replace(std::string_view old_key, std::string_view new_key, RecNo recno) {
  return Change(old_key, recno, &NtxIndex::RemoveLocked, new_key, &NtxIndex::InsertLocked);
}

Status NtxIndex::Step(std::string_view key, RecNo recno, ChangeStep step) {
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
      if (page != nullptr && page->dirty && file_.WriteAt(offset, page->data, kPageSize).ok()) {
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
    PrefetchPage(p);
    int lo = 0, hi = Count(p);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (CompareSought(Item(p, mid), recno) >= 0) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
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
    for (int i = 0, src = 0; i <= max_items_; ++i) {
      const uint8_t* from = i == at ? carry.data() : Item(p, src++);
      std::memcpy(items.data() + static_cast<size_t>(i) * item_size_, from, item_size_);
    }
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

Result<bool> NtxIndex::DescendToKey(const uint8_t* k) {
  return DescendTo([&](const uint8_t* item) {
    const int c = CompareKeyBytes(item + ntx::kItemHeader, k, static_cast<size_t>(key_size_));
    return (descending_ ? -c : c) >= 0;
  });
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
  if (Status in_sequence = PathSequence(stack_); !in_sequence.ok()) return in_sequence;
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
    Status in_sequence = OurSequence(path);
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
// Bulk load

Status NtxIndex::Rebuild(std::vector<IndexEntry> entries) {
  Operation op(this, true);
  if (!op.status().ok()) return op.status();
  return RebuildLocked(std::move(entries));
}

Status NtxIndex::RebuildFlat(FlatEntries entries) {
  rebuilding_ = true;
  Operation op(this, true);
  rebuilding_ = false;
  if (!op.status().ok()) return op.status();
  // The file's bytes as they stand, put back should the rebuild be refused
  // half-way: the file then stays as it was (a marked one stays marked).
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  std::string before(static_cast<size_t>(*size), '\0');
  Status s = file_.ReadAt(0, before.data(), before.size());
  if (!s.ok()) return s;
  s = RebuildLocked(std::move(entries));
  if (s.ok()) s = ClearDeadSlots();
  if (!s.ok()) {
    // Nothing of the new tree may reach the file later (an exclusive
    // handle writes its header when it goes): this handle is done.
    pages_.Clear();
    dirty_order_.clear();
    ++generation_;
    broken_ = s;
    if (file_.WriteAt(0, before).ok()) (void)file_.Truncate(before.size());
    return s;
  }
  interrupted_ = Status::Ok();
  return s;
}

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

Status NtxIndex::RebuildLocked(FlatEntries entries) {
  // Each entry becomes one record of key bytes and the big-endian record
  // number, so that plain byte order over the record is the order's order;
  // a descending order stores its keys inverted while sorting.
  const size_t ks = static_cast<size_t>(key_size_);
  const size_t words = (ks + 4 + 7) / 8;
  const size_t width = words * 8;
  const size_t n = entries.size();
  BigBuffer records(n * width);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* r = records.data() + i * width;
    const std::string_view key = entries.key(i);
    const size_t len = std::min(key.size(), ks);
    std::memcpy(r, key.data(), len);
    std::memset(r + len, ' ', ks - len);
    if (descending_) {
      for (size_t b = 0; b < ks; ++b) r[b] = static_cast<uint8_t>(~r[b]);
    }
    const RecNo recno = entries.recnos[i];
    r[ks] = static_cast<uint8_t>(recno >> 24);
    r[ks + 1] = static_cast<uint8_t>(recno >> 16);
    r[ks + 2] = static_cast<uint8_t>(recno >> 8);
    r[ks + 3] = static_cast<uint8_t>(recno);
    std::memset(r + ks + 4, 0, width - ks - 4);
  }
  entries = {};
  {
    BigBuffer scratch(records.size());
    SortRecordsParallel(records.data(), scratch.data(), n, words);
  }
  size_t count = n;
  if (unique_ && n > 1) {
    // Equal keys sort by record number: keep the first of each run.
    size_t kept = 1;
    for (size_t i = 1; i < n; ++i) {
      const uint8_t* r = records.data() + i * width;
      if (std::memcmp(r, records.data() + (kept - 1) * width, ks) == 0) continue;
      if (kept != i) std::memcpy(records.data() + kept * width, r, width);
      ++kept;
    }
    count = kept;
  }
  if (descending_) {
    for (size_t i = 0; i < count; ++i) {
      uint8_t* r = records.data() + i * width;
      for (size_t b = 0; b < ks; ++b) r[b] = static_cast<uint8_t>(~r[b]);
    }
  }
  auto write_item = [&](uint8_t* it, uint32_t child, const uint8_t* record) {
    Put32(it, child);
    Put32(it + 4, static_cast<uint32_t>(record[ks]) << 24 |
                      static_cast<uint32_t>(record[ks + 1]) << 16 |
                      static_cast<uint32_t>(record[ks + 2]) << 8 | record[ks + 3]);
    std::memcpy(it + ntx::kItemHeader, record, ks);
  };

  // Level by level, lowest first: pages of a level hold as even a share of
  // its items as the fewest pages allow; the item between two pages moves up.
  // Pages are left an eighth empty so that later inserts seldom split them.
  const size_t fill = static_cast<size_t>(max_items_ - max_items_ / 8);
  const size_t per_page = fill + 1;
  auto pages_of = [&](size_t level_n) {
    size_t pages = (level_n + per_page) / per_page;
    if (pages > 1 && (level_n - (pages - 1)) / pages < static_cast<size_t>(half_)) {
      // Few pages: fill them fuller rather than below the fewest keys a page
      // may hold.
      pages = (level_n + max_items_ + 1) / (max_items_ + 1);
    }
    return pages;
  };
  // The size of the tree first, so that an index too big for the format is
  // refused before anything is written.
  uint64_t tree_pages = 0;
  for (size_t level_n = count;;) {
    const size_t pages = pages_of(level_n);
    tree_pages += pages;
    if (pages == 1) break;
    level_n = pages - 1;
  }
  if ((tree_pages + 2) * kPageSize > UINT32_MAX) {
    return Status::InvalidArgument(file_.path().string() + ": too many keys for one index");
  }

  // The mark stays until the clean header with the new root is written.
  BumpVersion();
  Status s = WriteHeader(true);
  // Pages go out a few megabytes at a time from one buffer that stays in
  // the processor's cache, not from one buffer of the whole tree.
  constexpr size_t kWriteChunk = size_t{4} << 20;
  std::vector<uint8_t> out(kWriteChunk);
  size_t used = 0;
  uint64_t written = 0;
  auto write_out = [&] {
    if (s.ok() && used > 0) s = file_.WriteAt(kPageSize + written, out.data(), used);
    written += used;
    used = 0;
  };
  uint64_t next_page = kPageSize;
  std::vector<uint32_t> level_items;  // above the leaves: indexes of the records
  std::vector<uint32_t> children;     // pages below the current level's items
  std::vector<uint8_t> items(static_cast<size_t>(max_items_ + 1) * item_size_);
  for (bool leaves = true; s.ok(); leaves = false) {
    const size_t level_n = leaves ? count : level_items.size();
    const size_t pages = pages_of(level_n);
    const size_t keys = level_n - (pages - 1);
    const size_t base = keys / pages, extra = keys % pages;
    std::vector<uint32_t> up_items, up_children;
    up_items.reserve(pages);
    up_children.reserve(pages);
    size_t pos = 0, child = 0;
    for (size_t pg = 0; pg < pages && s.ok(); ++pg) {
      const size_t page_keys = base + (pg < extra ? 1 : 0);
      for (size_t i = 0; i < page_keys; ++i, ++pos) {
        const size_t record = leaves ? pos : level_items[pos];
        write_item(items.data() + i * item_size_, leaves ? 0 : children[child++],
                   records.data() + record * width);
      }
      const uint32_t rightmost = leaves ? 0 : children[child++];
      std::memset(out.data() + used, 0, kPageSize);
      FillPage(out.data() + used, items.data(), static_cast<int>(page_keys), rightmost);
      used += kPageSize;
      if (used == kWriteChunk) write_out();
      up_children.push_back(static_cast<uint32_t>(next_page));
      next_page += kPageSize;
      if (pg + 1 < pages)
        up_items.push_back(static_cast<uint32_t>(leaves ? pos : level_items[pos]));
      if (pg + 1 < pages) ++pos;
    }
    if (pages == 1) break;
    level_items = std::move(up_items);
    children = std::move(up_children);
  }
  write_out();
  if (s.ok()) s = file_.Truncate(next_page);
  pages_.Clear();
  dirty_order_.clear();
  ++generation_;
  stack_.clear();
  if (!s.ok()) return Fail(s);
  // The pages are read again when first asked for: the whole file at once
  // where nobody else can change it.
  read_whole_ = false;
  root_ = static_cast<uint32_t>(next_page - kPageSize);
  free_head_ = 0;
  own_free_.clear();
  foreign_free_.clear();
  foreign_read_ = true;  // no list left
  file_end_ = next_page;
  return WriteHeader(false);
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

Status NtxIndex::Flush() {
  if (!broken_.ok()) return broken_;
  if (file_.read_only()) return Status::Ok();
  Status s = WriteChanges(true);
  // An exclusive index's mark covers its changes in memory: it goes once
  // they are on disk.
  if (s.ok()) s = ReleaseSlot(false);
  return s;
}

Status NtxIndex::WriteOut() {
  if (!broken_.ok()) return broken_;
  if (file_.read_only()) return Status::Ok();
  Status s = WriteChanges(false);
  if (s.ok()) s = ReleaseSlot(false);
  return s;
}

}  // namespace

Result<std::unique_ptr<IndexOrder>> OpenNtx(const std::filesystem::path& path, ShareMode mode,
                                            bool open_marked) {
  Result<TableFile> file = TableFile::Open(path, mode);
  if (!file.ok()) return file.status();
  file->ShareMap();
  auto index = std::make_unique<NtxIndex>(std::move(*file), mode, path.stem().string());
  index->AllowOptimisticReads();
  Status s = index->LoadHeader();
  if (!s.ok()) return s;
  if (!open_marked && !index->interruption().ok()) return index->interruption();
  return std::unique_ptr<IndexOrder>(std::move(index));
}

Result<std::unique_ptr<IndexOrder>> CreateNtx(const std::filesystem::path& path,
                                              const NtxCreateOptions& options,
                                              std::vector<IndexEntry> entries) {
  return CreateNtxFlat(
      path, options,
      Flatten(std::move(entries), static_cast<size_t>(std::max(options.key_length, 0)), ' '));
}

Result<std::unique_ptr<IndexOrder>> CreateNtxFlat(const std::filesystem::path& path,
                                                  const NtxCreateOptions& options,
                                                  FlatEntries entries) {
  Status checked = CheckOptions(path, options);
  if (!checked.ok()) return checked;
  // Built beside the old file, which keeps every byte until the new one is
  // whole; a refused build leaves nothing behind.
  Result<TableFile> file = TableFile::CreateReplacement(path);
  if (!file.ok()) return file.status();
  auto index =
      std::make_unique<NtxIndex>(std::move(*file), ShareMode::kExclusive, path.stem().string());
  Status s = index->InitNew(options);
  if (s.ok()) s = index->RebuildLocked(std::move(entries));
  if (s.ok()) s = index->PutInPlace();
  if (!s.ok()) return s;
  return std::unique_ptr<IndexOrder>(std::move(index));
}

}  // namespace plat::table
