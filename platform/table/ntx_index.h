#pragma once
// One NTX index file: a B-tree of fixed-length text keys and record numbers
// (layout in ntx_format.h), offered as an IndexOrder.
//
// Keys shorter or longer than the key length are padded with blanks or cut
// by Insert, Remove and Locate (Seek takes a shorter key as a prefix). Equal
// keys stay in record-number order, in descending orders too; other programs
// add an equal key after the ones they find, and Remove and Locate find
// entries in such runs as well. A unique order holds the first record of
// each key: inserting a key it has already does nothing. Removing an entry
// the order does not hold does nothing.
//
// Sharing: opened kShared or kReadOnly, every operation takes a waiting read
// (navigation) or write (change) lock on byte 1 000 000 000 of the file and
// re-reads the header; pages cached earlier are dropped when the header's
// change counter moved. A change is written before the operation returns.
// Opened kExclusive, pages are cached and changed pages are written by
// Flush() or on destruction; only Flush() can report a failed write.
//
// Crash safety (process killed at any point): every change first writes the
// header with the bumped change counter, so no reader keeps trusting pages
// it cached before. A change of one page then writes that page: the file
// holds the old or the new tree, both whole. A change of several pages (a
// split, a merge, a bulk load, and every batch an exclusive order keeps in
// memory) writes that header with a "change in progress" mark, then the
// pages (new and changed children before their parents), then the clean
// header with the new root. A file left with the mark is refused at open and
// at the next operation with Status::Corruption, so a torn tree is never
// walked as if it were whole; creating the index anew repairs it. Flush()
// also syncs the file, which extends the promise to a power loss after it
// returns.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/table/change_slots.h"
#include "platform/table/index_key.h"
#include "platform/table/index_order.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_node.h"
#include "platform/table/ntx_page_pool.h"
#include "platform/table/table_file.h"

namespace plat::table {

struct NtxCreateOptions {
  std::string key_expression = {}, for_expression = {};
  int key_length = 0;
  int key_decimals = 0;
  bool unique = false;
  bool descending = false;
  char key_type = 'C';  // type of the key expression's value; the file stores text keys
  bool synced = false;  // the new file reaches the disk before it takes the name
  // Built in this German sequence, the entries' keys as bytes (UsePlaces).
  const GermanSequence* german = nullptr;
};

// One open NTX index. Its members are defined by room: ntx_index.cpp (open,
// create, flush), ntx_header.cpp (the header, the locks of an operation),
// ntx_page_pool.cpp (reading, taking, freeing and writing pages),
// ntx_node.cpp (a page's layout, sequence and bounds), ntx_navigation.cpp
// (seeks and walks), ntx_changes.cpp (inserts, removals, staging),
// ntx_proofs.cpp (what a change proves before it writes) and ntx_build.cpp
// (the bulk build). An NtxIndex belongs to one work area, so to one thread.
class NtxIndex final : public IndexOrder, private ntx::PageLayout {
  using Page = ntx::Page;
  using Frame = ntx::Frame;
  using Bounds = ntx::Bounds;
  static constexpr uint32_t kPageSize = ntx::kPageSize;
  // The conventional index lock byte of DBFNTX programs.
  static constexpr uint64_t kLockOffset = 1000000000;
  // Deeper than any tree of 2^32 entries with at least two keys a page: a file
  // that goes deeper has a cycle.
  static constexpr int kMaxDepth = 40;
  // Clean pages kept across operations before the cache is emptied.
  static constexpr size_t kCacheLimit = 131072;
  // Pages read at once around a missing one in shared use.
  static constexpr uint64_t kReadAhead = 16;
  static constexpr uint64_t kMappedReadAhead = 256;
  // Changed pages an exclusive index keeps before writing them out.
  static constexpr size_t kDirtyLimit = 65536;
  // Bytes of a batch written out that are sent on their way to disk together.
  static constexpr uint64_t kWriteBackBytes = 1024 * 1024;
  enum class Position { kNone, kOnEntry, kEof, kBof };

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
  const TableFile& file() const { return file_; }
  // A new index built in a replacement file (TableFile::CreateReplacement):
  // written out whole (and synced), then put in its target's place.
  Status PutInPlace(bool sync) {
    Status s = WriteChanges(sync);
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
  Status VisitStored(const EntryVisit& visit) override;
  Status UsePlaces(const GermanSequence* german) override;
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
  // A page's key count, beside the order's Count().
  using ntx::PageLayout::Count;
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
  // answers true; each page judged (Sound) unless `judge` is false.
  // REQUIRES: an Operation.
  Status WalkEntries(const std::function<bool(const uint8_t* key, RecNo recno)>& visit,
                     bool judge = true);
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
  Status ReadStraight(uint32_t offset, uint64_t first, uint64_t last);
  Status ValidatePage(uint32_t offset, const uint8_t* p) const;
  // Whether the keys of page `p` follow one another in our sequence (equal
  // keys in any record order).
  bool InSequence(const uint8_t* p) const;
  // NotSupported when a page of `path` (Writable, a proof of the changes:
  // ntx_proofs.cpp), or page `offset`, was read out of our sequence: our
  // binary search would put a key in a wrong place there.
  Status Writable(const std::vector<Frame>& path) const { return WritableAnew(path); }
  Status OurSequence(uint32_t offset) const {
    const Page* page = pages_.Find(offset);
    return page == nullptr || page->sequence == 1 ? Status::Ok() : PageSequence(offset);
  }
  Status WritableAnew(const std::vector<Frame>& path) const;
  Status PageSequence(uint32_t offset) const;
  // The bounds of child `i` of page `offset` (read as `page`), whose own
  // bounds are `b`.
  Bounds ChildBounds(const Bounds& b, uint32_t /*offset*/, const Page* page, int i) const {
    Bounds c = b;
    if (i > 0) {
      c.low = ntx::BoundRef(page, i - 1);
      c.low_page = page;
    }
    if (i < Count(page->data)) {
      c.high = ntx::BoundRef(page, i);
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
  // Whether inner page `p` names each of its children once.
  bool ChildrenDistinct(const uint8_t* p) const;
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
  void MarkDirty(uint32_t offset, Page* page) {
    page->stamp = ++stamps_;
    // We write only into pages shown in our sequence, and keep it.
    page->sequence = 1;
    if (!page->dirty) {
      page->dirty = true;
      dirty_order_.push_back(offset);
    }
  }
  // A page from the pages this open freed, else from the end of the file;
  // never one another program's free list names. Its bytes are left as
  // they were: the caller fills it whole (FillPage).
  Result<uint32_t> AllocPage(Page** page);
  // The head of the free list, moved on, when this open freed it and
  // listed it last; 0 otherwise, and the list stays as it is.
  uint32_t TakeOwnFreePage();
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
  // The keys of every item page `p`'s slots name, each once, through `to`
  // (UsePlaces: places as read, bytes as written).
  void MapPageKeys(uint8_t* p, const std::array<uint8_t, 256>& to) const;
  // Page `page` to the file at `offset`, its keys as bytes.
  Status WritePageAt(uint32_t offset, const Page* page);
  static std::vector<uint32_t> InFileOrder(const std::vector<uint32_t>& pages);
  Status NoteChange();
  void BumpVersion() {
    ++version_;
    ++long_version_;
  }

  // Order of an item against (key, recno): <0 before, 0 same, >0 after.
  int CompareItem(const uint8_t* item, const uint8_t* key, RecNo recno) const {
    int c = CompareKeyBytes(item + ntx::kItemHeader, key, static_cast<size_t>(key_size_));
    if (descending_) c = -c;
    if (c != 0) return c;
    const RecNo r = ntx::Get32(item + 4);
    return r < recno ? -1 : (r > recno ? 1 : 0);
  }
  std::string NormalizeKey(std::string_view key) const;
  // Key `k` (key_size_ bytes) as big-endian words into sought_, so that a
  // search turns only the page's side of each comparison.
  void SetSought(const uint8_t* k) {
    sought_bytes_ = k;
    sought_words_ = std::min<size_t>(static_cast<size_t>(key_size_) / 8, std::size(sought_));
    for (size_t w = 0; w < sought_words_; ++w) sought_[w] = ntx::BigEndianWord(k + 8 * w);
  }
  // CompareItem against the key SetSought took.
  int CompareSought(const uint8_t* item, RecNo recno) const {
    const uint8_t* key = item + ntx::kItemHeader;
    int c = 0;
    size_t w = 0;
    for (; w < sought_words_; ++w) {
      const uint64_t x = ntx::BigEndianWord(key + 8 * w);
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
    const RecNo r = ntx::Get32(item + 4);
    return r < recno ? -1 : (r > recno ? 1 : 0);
  }
  // The first place on page `p` whose item sorts at or after the key
  // SetSought took with `recno` (Count(p) when none does). Most items
  // differ from it in their first sixteen bytes, which decide at once.
  template <bool kDescending>
  unsigned SoughtPlace(const uint8_t* p, RecNo recno) const {
    unsigned lo = 0, hi = static_cast<unsigned>(Count(p));
    const uint64_t s0 = sought_[0], s1 = sought_[1];
    const bool two = sought_words_ >= 2;
    while (lo < hi) {
      const unsigned mid = (lo + hi) / 2;
      const uint8_t* item = p + ntx::Get16(p + 2 + 2 * size_t{mid});  // Item(p, mid)
      const uint8_t* key = item + ntx::kItemHeader;
      bool after;
      uint64_t x = ntx::BigEndianWord(key);
      if (x != s0) {
        after = kDescending ? x < s0 : x > s0;
      } else if (two && (x = ntx::BigEndianWord(key + 8)) != s1) {
        after = kDescending ? x < s1 : x > s1;
      } else {
        after = CompareSought(item, recno) >= 0;
      }
      if (after) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }
  unsigned SoughtPlaceAnyWidth(const uint8_t* p, RecNo recno) const {
    unsigned lo = 0, hi = static_cast<unsigned>(Count(p));
    while (lo < hi) {
      const unsigned mid = (lo + hi) / 2;
      if (CompareSought(p + ntx::Get16(p + 2 + 2 * size_t{mid}), recno) >= 0) {  // Item(p, mid)
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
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
  // A key of the key size, with the other program's free list read: the step at once.
  Status Step(std::string_view key, RecNo recno, ChangeStep step) {
    if (foreign_read_ && key.size() == static_cast<size_t>(key_size_)) {
      return (this->*step)(key, recno);
    }
    return StepAnyKey(key, recno, step);
  }
  Status StepAnyKey(std::string_view key, RecNo recno, ChangeStep step);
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
  int key_decimals_ = 0;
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

  ntx::PageCache pages_;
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
  // Set when the order's keys follow a German sequence: the pages in the
  // cache hold their keys in its places (UsePlaces).
  const GermanSequence* places_ = nullptr;
  std::vector<iovec> run_parts_;  // WritePages' runs and ReadStraight's, kept for the next
  std::vector<ntx::Page*> loose_pages_;  // ReadStraight's pages of one read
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

// Opens an existing NTX file. A file that does not follow the format is
// Status::Corruption with a message that names the file. So is one marked
// as missing a change, unless `open_marked`: then it opens with its
// interruption() set, to be rebuilt.
Result<std::unique_ptr<IndexOrder>> OpenNtx(const std::filesystem::path& path, ShareMode mode,
                                            bool open_marked = false);

// Creates (or replaces) an NTX file holding `entries` (any order) and returns
// it opened kExclusive; to share it, drop it and open it again with OpenNtx.
// A file other work areas or programs hold open is refused (Status::Locked).
// The new file is built beside the old one and renamed over it once whole:
// a refused creation leaves the old file byte for byte as it was.
// `replacing`, when given, is the caller's own order at `path`, opened
// kExclusive: the file it holds is the one replaced, and stays the caller's
// to close.
Result<std::unique_ptr<IndexOrder>> CreateNtx(const std::filesystem::path& path,
                                              const NtxCreateOptions& options,
                                              std::vector<IndexEntry> entries);
Result<std::unique_ptr<IndexOrder>> CreateNtxFlat(const std::filesystem::path& path,
                                                  const NtxCreateOptions& options,
                                                  FlatEntries entries,
                                                  const IndexOrder* replacing = nullptr);

}  // namespace plat::table
