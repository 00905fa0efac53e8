#pragma once
// One tag of a CDX file, or the file's tag directory: a B-tree of 512-byte
// pages (layout in cdx_format.h) behind the IndexOrder interface, with a
// cache of decoded pages that holds while the tag's change counter stands
// still. CdxFile puts the tags of one file together; the rules for locking
// and crash safety are stated in cdx_index.h.
// A CdxTag belongs to its CdxFile, so to one thread.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/change_slots.h"
#include "platform/table/index_order.h"
#include "platform/table/table_file.h"

namespace plat::table {
class CdxTag;
namespace cdx {

// What the tags of one file share.
struct Shared {
  TableFile file;
  bool exclusive = false;
  bool read_only = false;
  // End of the file including pages handed out but not yet written; 0 until
  // known. Shared files ask the file again in every changing operation.
  uint64_t next_page = 0;
  // The file's size when next_page was last asked: pages from there up to
  // next_page are new, past the end of the file.
  uint64_t end_seen = UINT64_MAX;
  // The file's change mark, as last read or written: bytes 4-7 of the file
  // header, the head of the file's free-page list as it stands there (0 or
  // kNoPage: none), and bytes 8-11, a change count that every locked change
  // of any tag moves before the lock goes.
  uint32_t free_head = 0;
  uint32_t change_count = 0;
  // Moves whenever the mark was seen moved by another writer: a tag whose
  // pages were read in an earlier epoch drops them.
  uint64_t epoch = 1;
  // A read without the lock trusts a header read without it: only where no
  // client cache of a network file system can serve a stale one.
  bool optimistic_reads = false;
  // Tags with a staged change (CdxTag::Stage): while there are any, the
  // write lock is held for them, and the other tags' operations run under it.
  int staged_tags = 0;
  // The tag directory and every tag this handle knows: a neighbour link
  // into one of their headers is no neighbour.
  std::vector<const CdxTag*> trees;
  // The head as the file holds it. free_head moves on past pages taken from
  // the list in memory and goes out before the first of them is written
  // (WriteFreeHead), so that a change dropped before its writes leaves the
  // list as it was.
  uint32_t free_on_disk = 0;
  // The pages this handle put on the free list, each with the link it wrote
  // into it. Only these are taken from the list again: a free page and a
  // live one can look alike, so another program's list stays beneath ours
  // as it stands. Forgotten once another writer moved the mark (it may have
  // taken them).
  std::unordered_map<uint32_t, uint32_t> own_free;
};

inline bool HasFreePage(const Shared* shared) {
  return shared->free_head != 0 && shared->free_head != kNoPage;
}

// Serialises a tag's or the directory's operations against other work areas
// and programs; an exclusively opened file needs no lock.
class IndexLock {
 public:
  IndexLock(Shared* shared, bool write) : shared_(shared) {
    if (shared_->exclusive || shared_->staged_tags > 0) return;
    status_ = write ? shared_->file.LockWrite(kIndexLockOffset, 1)
                    : shared_->file.LockRead(kIndexLockOffset, 1);
    locked_ = status_.ok();
  }
  ~IndexLock() {
    if (locked_) (void)shared_->file.Unlock(kIndexLockOffset, 1);
  }
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;
  const Status& status() const { return status_; }

 private:
  Shared* shared_;
  Status status_;
  bool locked_ = false;
};

// Reads the file's change mark; moves `epoch` when it moved since the last
// look. REQUIRES: the index lock (or an exclusive file).
Status ReadMark(Shared* shared);
// Whether the mark on disk is still the one last seen; false when unreadable.
bool MarkUnchanged(Shared* shared);
// Moves the change count on and writes it with the free-list head.
// REQUIRES: the write lock, after the change's pages.
Status WriteMark(Shared* shared);
// Writes free_head when pages were taken from the list since it was last
// written. REQUIRES: the write lock, before any page taken is written.
Status WriteFreeHead(Shared* shared);
// Hands out `count` consecutive new pages at the end of the file; returns
// the first.
Result<uint32_t> AllocPages(Shared* shared, uint32_t count);
// One page: the head of the file's free-page list when this handle put it
// there (own_free), else a new one at the end, the list left as it stands.
// REQUIRES: the write lock.
Result<uint32_t> TakePage(Shared* shared);
// The head of the free list, moved on, when this handle put it there; 0
// otherwise, and the list stays as it is: another program's list is
// neither followed nor repaired.
uint32_t TakeOwnFreePage(Shared* shared);
// Chains pages no tree uses any more into the file's free-page list (each
// page's first 4 bytes name the next, little-endian; 0 ends the list).
// The mark that publishes the new head follows with WriteMark.
Status ReleasePages(Shared* shared, std::vector<uint32_t> pages);

}  // namespace cdx

// One tag of a CDX file, or the file's tag directory (a tag whose keys are
// tag names and whose record numbers are header offsets).
class CdxTag final : public IndexOrder {
  using Node = cdx::Node;
  static constexpr uint32_t kPageSize = cdx::kPageSize;

 public:
  CdxTag(cdx::Shared* shared, uint32_t header_offset)
      : shared_(shared),
        header_offset_(header_offset),
        slots_(uint64_t{header_offset} + cdx::kHeaderChangeSlots,
               kChangeSlotLockBase + uint64_t{header_offset} / kPageSize * kChangeSlots) {}

  // Reads the header. REQUIRES: the index lock.
  Status Load();
  // Sets up a tag that has no header on disk yet.
  void InitNew(const CdxTagOptions& options, uint8_t file_options);
  // Writes the full header (expressions included). REQUIRES: the write lock.
  Status WriteFullHeader();

  const std::string& name() const override { return name_; }
  const std::string& key_expression() const override { return key_expression_; }
  const std::string& for_expression() const override { return for_expression_; }
  bool descending() const override { return descending_; }
  bool unique() const override { return unique_; }
  int key_length() const override { return key_length_; }
  char key_type() const override { return key_type_; }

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
  Status BeginRecordChange() override;
  Status EndRecordChange(bool failed) override;
  void EndRecordChangeWithNext() override { end_with_change_ = true; }
  Status CheckMoves(const KeyMove* moves, size_t count) override;
  Status CheckAppended(const std::string& key, RecNo recno) override;
  bool AppendedChecked() const override;
  bool CanStage() const override { return !shared_->exclusive && !shared_->read_only; }
  using IndexOrder::Stage;
  Status Stage(const KeyMove* moves, size_t count, bool wait) override;
  void ReadyStaged() override;
  Status WriteStaged() override;
  Status EndStaged() override;
  void DropStaged() override;
  const Status& interruption() const override { return interrupted_; }
  Status Rebuild(std::vector<IndexEntry> entries) override;
  Status RebuildFlat(FlatEntries entries) override;
  Result<uint64_t> Count() override;
  Status Flush() override;
  Status MarkStale() override;

  void set_name(std::string name) { name_ = std::move(name); }
  void set_key_type(char type) {
    key_type_ = type;
    fill_ = type == 'C' ? ' ' : '\0';
    DropCache();
  }
  uint32_t header_offset() const { return header_offset_; }
  bool has_changes() const { return !dirty_.empty() || header_dirty_ || !freed_.empty(); }

  // The parts of the public operations that run under a lock the caller holds.
  Status Refresh();
  Status InsertLocked(std::string_view key, RecNo recno);
  Status RemoveLocked(std::string_view key, RecNo recno);
  // RemoveLocked(key, from) and InsertLocked(key, to); in place where the
  // entry keeps its place.
  Status RenumberLocked(std::string_view key, RecNo from, RecNo to);
  // Writes a new tree of `entries` (any order) and points the tag at it;
  // the header follows with WriteBack or WriteFullHeader.
  Status BuildTree(std::vector<IndexEntry> entries) {
    return BuildTreeFlat(Flatten(std::move(entries), static_cast<size_t>(key_length_), fill_));
  }
  Status BuildTreeFlat(FlatEntries entries);
  // Writes the changed pages, children first, then the header with the
  // counter moved on.
  Status WriteBack();
  // Drops the changes in memory, none of them written: the tree as the
  // file holds it, read again when next used.
  void ForgetChanges();
  // Every entry in key order (reads the directory at open).
  Status AllEntries(std::vector<IndexEntry>* out);
  // Every page of the tree; empty when the tree does not hold together.
  std::vector<uint32_t> TreePages();
  Status Verify();
  Status VerifyLocked();

 private:
  struct Pos {
    uint32_t page;
    size_t index;
  };
  struct Step {
    uint32_t page;
    size_t index;
  };
  enum class Target { kPrefixLower, kPrefixUpper, kEntryLower };
  enum class At { kNone, kEntry, kEof, kBof };
  // A parent entry that bounds a page's keys, by its page and place;
  // kNoPage: none (the root's).
  struct Bound {
    uint32_t page = cdx::kNoPage;
    uint32_t index = 0;
    bool operator==(const Bound&) const = default;
  };
  struct CachedNode {
    Node node;
    bool dirty = false;
    bool fresh = false;  // a new page: written before the old pages that point at it
    // Whether its keys follow our sequence, judged as it is decoded: 1 they
    // do, 2 they do not (another program's collation): seeks and changes
    // through it are refused.
    mutable uint8_t sequence = 0;
    // Whether its keys lie within the parent entries `lower` (exclusive)
    // and `upper` (its last entry itself) it was last reached by: 0 not
    // judged yet, 1 they do, 2 they do not (damage). Judged again when the
    // page is reached by other entries.
    uint8_t bounds = 0;
    Bound lower, upper;
    // Whether its own sibling links can be its neighbours' (not itself, no
    // header, inside the file, the same level, naming it back): 0 not judged
    // yet, 1 they can, 2 they cannot, and it takes no write.
    uint8_t links = 0;
    // A leaf whose one change since its bytes in blocks_ is the entry at
    // `changed_at`, renumbered (RenumberLocked), inserted or erased: written
    // from those bytes, the entries around it encoded, not the whole leaf.
    enum class OneChange : uint8_t { kNone, kRenumbered, kInserted, kErased };
    OneChange one_change = OneChange::kNone;
    size_t changed_at = 0;
    uint32_t stamp = 0;  // new at every read and change: see CheckAppended
    // The id of the block in blocks_ whose bytes at this page are the ones
    // the node was decoded from or last written as; 0 when none.
    uint64_t image = 0;
  };

  Status Begin(bool write);
  void DropCache() {
    cache_.clear();
    blocks_.clear();
    dirty_.clear();
    written_early_ = false;
    cache_bytes_ = 0;
    raw_bytes_ = 0;
    ++generation_;
  }
  void EvictLeaves();
  Status ReadHeaderStart();
  static size_t NodeBytes(const Node& n) { return n.keys.size() + n.count() * 8 + 96; }
  // Runs a read operation: from cached pages without the lock when the
  // tree has not changed since they were read, else under the read lock.
  template <typename T, typename Op>
  Result<T> Read(Op op);
  Result<Node*> Fetch(uint32_t page);
  Result<CachedNode*> FetchCached(uint32_t page);
  // The sequence and the bounds of the page `c`, at `page`, reached by the
  // parent entries `lower` and `upper`: NotSupported out of our sequence,
  // Corruption outside the bounds.
  Status Judge(uint32_t page, CachedNode* c, Bound lower, Bound upper) {
    if (Judged(c, lower, upper)) return Status::Ok();
    return JudgeAnew(page, c, lower, upper);
  }
  // Judged within those entries already (only ever in our sequence too).
  static bool Judged(const CachedNode* c, Bound lower, Bound upper) {
    return c->bounds == 1 && c->upper == upper && c->lower == lower;
  }
  Status JudgeAnew(uint32_t page, CachedNode* c, Bound lower, Bound upper);
  // The page `to` a walk steps into from its neighbour `from`, judged as a
  // descent to it would: by the parent entries `from` was judged by where
  // they lead to it, else by a descent to its last entry.
  Status JudgeStep(uint32_t from, uint32_t to, bool forward);
  // Corruption unless the page's own sibling links can be its neighbours'.
  Status CheckLinks(uint32_t page);
  // Every page of `path` in our sequence (NotSupported otherwise) with
  // sound sibling links (Corruption otherwise): fit to take a write.
  Status Writable(const std::vector<Step>& path) {
    for (const Step& step : path) {
      const CachedNode* c = cache_.find(step.page);
      if (c != nullptr && (c->sequence != 1 || c->links != 1)) return WritableAnew(path);
    }
    return Status::Ok();
  }
  Status WritableAnew(const std::vector<Step>& path);
  // Writable(path_) right after a descent into path_, which saw the flags.
  Status WritableDescent() { return descent_writable_ ? Status::Ok() : WritableAnew(path_); }
  bool descent_writable_ = false;
  // Whether pages read now have their keys judged for our sequence as they
  // are decoded: leaves a seek lands in wait until it finds nothing there.
  bool judge_leaves_ = true;
  Result<uint32_t> NewNode(uint16_t attributes, Node** node);
  void MarkDirty(uint32_t page);
  // Keeps `bytes`, just written as `page`, as the page's bytes in blocks_.
  void KeepPageBytes(uint32_t page, const uint8_t* bytes);
  // Writes a changed page that is new past the end of the file at once
  // (nothing points at it yet); false when it is no such page or the write
  // failed, and it stays changed.
  bool WriteNewPage(uint32_t page);
  Status Descend(std::string_view key, RecNo recno, Target target, std::vector<Step>* path) {
    walk_hops_ = 0;
    return DescendJudged(key, recno, target, path);
  }
  // Descend, each page on the way judged (Judge); the walk's hop count stays.
  Status DescendJudged(std::string_view key, RecNo recno, Target target, std::vector<Step>* path);
  template <bool kWrite>
  Status DescendAs(std::string_view key, RecNo recno, Target target, std::vector<Step>* path);
  Result<std::optional<Pos>> Normalize(Pos pos);
  Status CountHop();
  Result<std::optional<Pos>> Find(std::string_view key, RecNo recno, Target target);
  Result<std::optional<Pos>> PhysFirst();
  Result<std::optional<Pos>> PhysLast();
  Result<std::optional<Pos>> PhysNext(Pos pos);
  Result<std::optional<Pos>> PhysPrev(Pos pos);
  Result<std::optional<Pos>> StepFrom(bool forward);
  RecNo SetPos(const Pos& pos);
  Result<RecNo> FirstLocked();
  Result<RecNo> LastLocked();
  Result<RecNo> NextLocked();
  Result<RecNo> PrevLocked();
  Result<SeekResult> SeekLocked(std::string_view key, bool last);
  Result<bool> LocateLocked(std::string_view key, RecNo recno);
  Status WalkLeavesLocked(const std::function<bool(const Node&)>& visit);
  Result<uint64_t> CountLocked();
  Result<std::optional<std::string>> EntryOfLocked(RecNo recno);
  Status VisitEntriesLocked(const EntryVisit& visit);
  // Whether every inner page of the tree holds its keys in our sequence.
  bool InnerPagesAscending();
  Status Settle(std::vector<Step>& path, size_t level, size_t inserted);
  // Puts path_ on the path CheckMoves found for inserting (padded, recno)
  // when nothing changed since; false otherwise. Used once.
  bool CheckedPath(std::string_view padded, RecNo recno);
  // CheckMoves under the lock: one move.
  Status CheckMoveLocked(const KeyMove& move);
  // The neighbour `to` that node `from` (cached) names on its right or its
  // left, read: Corruption unless it can be that neighbour, a node of the
  // same level that names `from` back, not `from`'s other neighbour, no
  // page of `path` nor the root, no header, inside the file.
  Status CheckNeighbour(uint32_t from, uint32_t to, bool right, const std::vector<Step>& path);
  // The right neighbour of the leaf that ends `path`, where (padded, recno)
  // goes after its last entry, checked as CheckNeighbour does, and its first
  // entry not before that one.
  Status CheckNextLeaf(const std::vector<Step>& path, std::string_view padded, RecNo recno);
  // What RemoveLocked answers for an entry it does not find.
  Status MissingEntry(std::string_view padded, RecNo recno);
  // The key padded to the key length, in a buffer of the tag's own: valid
  // until the next call.
  std::string_view PadKey(std::string_view key);
  Status CheckWritable() const;
  // NotSupported when page `page` was read out of our sequence: a seek
  // there would miss, a change put a key in a wrong place.
  Status OurSequence(uint32_t page) const;

  cdx::Shared* shared_;
  uint32_t header_offset_;
  ChangeSlots slots_;             // this tag's record change marks
  Status interrupted_;            // the open found the tag marked: see interruption()
  bool rebuilding_ = false;       // a rebuild may begin on a marked tag
  bool end_with_change_ = false;  // the next change also gives up the slot
  bool require_entry_ = false;    // a staged change: every old entry must be there
  // A staged change of this tag holds its share of the file's write lock;
  // whether it gives up the slot, and how its write went.
  bool staged_ = false;
  bool staged_end_slot_ = false;
  Status staged_write_;
  // Gives up this tag's share of the lock a staged change holds.
  void ReleaseStagedLock();
  // Reused by WriteBack: one change after another in shared use.
  std::vector<uint8_t> write_buffer_;
  std::vector<int> write_ranks_;
  // After a change written under the lock: gives up the slot when asked to.
  Status EndSlotWithChange(bool end_slot);
  std::string name_;
  std::string key_expression_;
  std::string for_expression_;
  bool descending_ = false;
  bool unique_ = false;
  int key_length_ = 0;
  char key_type_ = 'C';
  char fill_ = ' ';
  uint8_t options_ = 0;

  uint32_t root_ = 0;
  uint32_t free_list_ = 0;
  uint32_t counter_ = 0;         // the tag header's own counter; the file's mark decides
  bool header_dirty_ = false;    // root changed: the tag header is written
  uint64_t seen_epoch_ = 0;      // Shared::epoch the cached pages belong to; 0: read again
  std::vector<uint32_t> freed_;  // pages the tree no longer uses, freed after the next write
  bool written_early_ = false;   // WriteNewPage wrote pages of the running change
  // The descent's path, kept between calls: a seek then allocates nothing.
  std::vector<Step> path_;
  std::vector<Step> step_path_;  // JudgeStep's descents
  // The path to the entry renumbered last, which the next append renumbers.
  std::vector<Step> renumbered_path_;
  // Puts path_ on the entry (key, recno) along renumbered_path_ when that
  // still leads there; false otherwise.
  bool RenumberedPath(std::string_view padded, RecNo recno);
  std::string padded_;  // PadKey's buffer
  // The insert path CheckMoves found, for (checked_key_, checked_recno_),
  // valid while generation_ is checked_generation_ (0: none).
  std::vector<Step> checked_path_;
  // The pages of the last sound CheckAppended's insert path (exclusive),
  // with their stamps.
  std::vector<std::pair<uint32_t, uint32_t>> appended_path_;
  uint32_t stamps_ = 0;
  std::string checked_key_;
  RecNo checked_recno_ = 0;
  uint64_t checked_generation_ = 0;

  // Decoded pages by page number (offset / kPageSize), in chunks of 1024
  // slots allocated as pages in their range appear: a lookup is two indexes,
  // and a tag whose pages lie far into a large file costs little.
  class PageCache {
   public:
    CachedNode* find(uint32_t page) const {
      const size_t i = page / kPageSize;
      const size_t c = i / kChunk;
      return c < chunks_.size() && chunks_[c] ? (*chunks_[c])[i % kChunk].get() : nullptr;
    }
    CachedNode* at(uint32_t page) const { return find(page); }
    void insert(uint32_t page, std::unique_ptr<CachedNode> node) {
      const size_t i = page / kPageSize;
      const size_t c = i / kChunk;
      if (c >= chunks_.size()) chunks_.resize(c + 1);
      if (!chunks_[c]) chunks_[c] = std::make_unique<Chunk>();
      auto& slot = (*chunks_[c])[i % kChunk];
      if (!slot) ++count_;
      Recycle(std::move(slot));
      slot = std::move(node);
    }
    void erase(uint32_t page) {
      const size_t i = page / kPageSize;
      const size_t c = i / kChunk;
      if (c < chunks_.size() && chunks_[c] && (*chunks_[c])[i % kChunk]) {
        Recycle(std::move((*chunks_[c])[i % kChunk]));
        --count_;
      }
    }
    void clear() {
      for (auto& chunk : chunks_) {
        if (!chunk) continue;
        for (auto& slot : *chunk) Recycle(std::move(slot));
      }
      chunks_.clear();
      count_ = 0;
    }
    // A blank node for a page about to be read or made. Nodes the cache
    // dropped come back with their buffers: a decoded node's buffers are
    // too big for the allocator's quick sizes, and after many nodes came
    // and went it took longer to hand out one than to decode the page.
    std::unique_ptr<CachedNode> Blank() {
      if (spare_.empty()) return std::make_unique<CachedNode>();
      std::unique_ptr<CachedNode> c = std::move(spare_.back());
      spare_.pop_back();
      c->dirty = c->fresh = false;
      c->sequence = 0;
      c->bounds = 0;
      c->lower = c->upper = Bound{};
      c->links = 0;
      c->one_change = CachedNode::OneChange::kNone;
      c->image = 0;
      Node& n = c->node;
      n.attributes = cdx::kAttrLeaf;
      n.left = n.right = cdx::kNoPage;
      n.key_length = 0;
      n.keys.clear();
      n.recnos.clear();
      n.children.clear();
      n.key_bytes = -1;
      return c;
    }
    bool empty() const { return count_ == 0; }
    size_t Bytes() const {
      size_t total = 0;
      for (const auto& chunk : chunks_) {
        if (!chunk) continue;
        for (const auto& slot : *chunk) {
          if (slot) total += NodeBytes(slot->node);
        }
      }
      return total;
    }
    // Drops clean leaves, going round from where the last call stopped,
    // until `bytes` (the cache's size) is down to `target`; returns it.
    size_t EvictLeaves(size_t bytes, size_t target) {
      const size_t slots = chunks_.size() * kChunk;
      for (size_t n = 0; n < slots && bytes > target; ++n) {
        cursor_ = cursor_ + 1 < slots ? cursor_ + 1 : 0;
        const auto& chunk = chunks_[cursor_ / kChunk];
        if (!chunk) continue;
        auto& slot = (*chunk)[cursor_ % kChunk];
        if (slot && slot->node.leaf() && !slot->dirty) {
          bytes -= std::min(bytes, NodeBytes(slot->node));
          Recycle(std::move(slot));
          --count_;
        }
      }
      return bytes;
    }

   private:
    static constexpr size_t kChunk = 1024;
    static constexpr size_t kSpares = 256;
    void Recycle(std::unique_ptr<CachedNode> node) {
      if (node && spare_.size() < kSpares) spare_.push_back(std::move(node));
    }
    using Chunk = std::array<std::unique_ptr<CachedNode>, kChunk>;
    std::vector<std::unique_ptr<CachedNode>> spare_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    size_t count_ = 0;
    size_t cursor_ = 0;
  };
  PageCache cache_;
  std::vector<uint32_t> dirty_;  // pages in the order they were first changed
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;  // kReadBlock bytes, `size` of them read
    size_t size;
    uint64_t id;  // new whenever the bytes come from the file
  };
  uint64_t block_ids_ = 0;
  std::unordered_map<uint64_t, Block> blocks_;  // read-ahead blocks by block number
  size_t cache_bytes_ = 0;                      // decoded nodes, roughly
  size_t raw_bytes_ = 0;                        // read-ahead blocks
  bool optimistic_ = false;                     // in a read without the lock: cache misses abort
  bool missed_ = false;                         // an optimistic read needed a page it did not have
  uint64_t generation_ = 0;                     // moves whenever cached positions may be stale

  At at_ = At::kNone;
  Pos pos_{0, 0};
  std::string pos_key_;
  RecNo pos_recno_ = 0;
  uint64_t pos_generation_ = 0;
  Status stale_;            // set by MarkStale: the tag refuses further use
  uint64_t walk_hops_ = 0;  // sibling hops since the walk left the root
  uint64_t hop_limit_ = 0;  // pages in the file when last asked
};

}  // namespace plat::table
