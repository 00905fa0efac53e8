#pragma once
// One tag of a CDX file, or the file's tag directory: a B-tree of 512-byte
// pages (layout in cdx_format.h) behind the IndexOrder interface, with a
// cache of decoded pages that holds while the tag's change counter stands
// still. CdxFile puts the tags of one file together; the rules for locking
// and crash safety are stated in cdx_index.h.
// The class is defined in rooms of its own: cdx_tag.cpp (construction,
// flush, verify), cdx_header.cpp (the header, the operations and locks),
// cdx_page_pool.cpp (reading and writing pages), cdx_node.cpp (the
// judgement of a page reached), cdx_navigation.cpp, cdx_changes.cpp,
// cdx_proofs.cpp (what a change checks before it writes) and
// cdx_build.cpp (the bulk build).
// A CdxTag belongs to its CdxFile, so to one thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/table/cdx_format.h"
#include "platform/table/cdx_header.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/cdx_page_pool.h"
#include "platform/table/change_slots.h"
#include "platform/table/index_order.h"
#include "platform/table/table_file.h"

namespace plat::table {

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
  Status VisitStored(const EntryVisit& visit) override;
  Status UsePlaces(const GermanSequence* german) override;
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
  using CachedNode = cdx::CachedNode;
  using Bound = cdx::Bound;
  using Block = cdx::Block;
  using IndexLock = cdx::IndexLock;
  static constexpr uint32_t kNoPage = cdx::kNoPage;
  static constexpr int kMaxTagDepth = 64;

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

  // The header and the operations (cdx_header.cpp).
  Status Begin(bool write);
  Status ReadHeaderStart();
  Status CheckWritable() const;
  // Runs a read operation: from cached pages without the lock when the
  // tree has not changed since they were read, else under the read lock.
  template <typename T, typename Op>
  Result<T> Read(Op op);

  // The pages (cdx_page_pool.cpp).
  void DropCache() {
    cache_.clear();
    budgets_.Clear();
    dirty_.clear();
    written_early_ = false;
    ++generation_;
  }
  void EvictLeaves();
  Result<Node*> Fetch(uint32_t page);
  Result<CachedNode*> FetchCached(uint32_t page) {
    if (CachedNode* hit = cache_.find(page)) return hit;
    return ReadPage(page);
  }
  // FetchCached of a page not in the cache.
  Result<CachedNode*> ReadPage(uint32_t page);
  // EncodeNode of `node`, its keys as bytes.
  void Encode(const Node& node, uint8_t* bytes) const;
  Result<uint32_t> NewNode(uint16_t attributes, Node** node);
  void MarkDirty(uint32_t page);
  // Keeps `bytes`, just written as `page`, as the page's bytes in budgets_.blocks.
  void KeepPageBytes(uint32_t page, const uint8_t* bytes);
  // Writes a changed page that is new past the end of the file at once
  // (nothing points at it yet); false when it is no such page or the write
  // failed, and it stays changed.
  bool WriteNewPage(uint32_t page);

  // The judgement of a page reached (cdx_node.cpp).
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
  // What JudgeStep answers for a link that leaves the level, skips a page
  // of it or leads out of the tag.
  Status Skipped() const;
  // NotSupported when page `page` was read out of our sequence: a seek
  // there would miss, a change put a key in a wrong place.
  Status OurSequence(uint32_t page) const;

  // The walks (cdx_navigation.cpp).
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
  // Each step judged (JudgeStep) unless `judge` is false.
  Status WalkLeavesLocked(const std::function<bool(const Node&)>& visit, bool judge = true);
  // Corruption unless `page`, whose right (left) link names no page, is the
  // last (first) page of its level.
  Status LevelEnd(uint32_t page, bool right);
  Result<uint64_t> CountLocked();
  Result<std::optional<std::string>> EntryOfLocked(RecNo recno);
  Status VisitEntriesLocked(const EntryVisit& visit);
  // Whether every inner page of the tree holds its keys in our sequence.
  bool InnerPagesAscending();

  // The changes (cdx_changes.cpp).
  Status Settle(std::vector<Step>& path, size_t level, size_t inserted);
  // The key padded to the key length, in a buffer of the tag's own: valid
  // until the next call.
  std::string_view PadKey(std::string_view key);
  // Gives up this tag's share of the lock a staged change holds.
  void ReleaseStagedLock();
  // After a change written under the lock: gives up the slot when asked to.
  Status EndSlotWithChange(bool end_slot);

  // The proofs a change makes before it writes (cdx_proofs.cpp).
  // CheckMoves under the lock.
  Status CheckMovesLocked(const KeyMove* moves, size_t count);
  // CheckMovesLocked of one move.
  Status CheckMoveLocked(const KeyMove& move);
  // The old entry's part of CheckMoveLocked: the entry (key, recno), its
  // way, and the neighbours of the nodes its removal empties.
  Status CheckRemove(std::string_view key, RecNo recno);
  // What RemoveLocked answers for an entry it does not find.
  Status MissingEntry(std::string_view padded, RecNo recno);
  // Puts path_ on the path CheckMoves found for inserting (padded, recno)
  // when nothing changed since; false otherwise. Used once.
  bool CheckedPath(std::string_view padded, RecNo recno);
  // Puts path_ on the entry (key, recno) along renumbered_path_ when that
  // still leads there; false otherwise.
  bool RenumberedPath(std::string_view padded, RecNo recno);
  // The neighbour `to` that node `from` (cached) names on its right or its
  // left, read: Corruption unless it can be that neighbour, a node of the
  // same level that names `from` back, not `from`'s other neighbour, no
  // page of `path` nor the root, no header, inside the file.
  Status CheckNeighbour(uint32_t from, uint32_t to, bool right, const std::vector<Step>& path);
  // The right neighbour of the leaf that ends `path`, where (padded, recno)
  // goes after its last entry, checked as CheckNeighbour does, and its first
  // entry not before that one.
  Status CheckNextLeaf(const std::vector<Step>& path, std::string_view padded, RecNo recno);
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
  // Set when the tag's keys follow a German sequence: decoded pages hold
  // their keys in its places (UsePlaces).
  const GermanSequence* places_ = nullptr;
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
  // Reused by WriteBack: one change after another in shared use.
  std::vector<uint8_t> write_buffer_;
  std::vector<int> write_ranks_;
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

  cdx::PageCache cache_;
  std::vector<uint32_t> dirty_;  // pages in the order they were first changed
  cdx::Budgets budgets_;
  bool optimistic_ = false;  // in a read without the lock: cache misses abort
  bool missed_ = false;      // an optimistic read needed a page it did not have
  uint64_t generation_ = 0;  // moves whenever cached positions may be stale

  At at_ = At::kNone;
  Pos pos_{0, 0};
  std::string pos_key_;
  RecNo pos_recno_ = 0;
  uint64_t pos_generation_ = 0;
  Status stale_;            // set by MarkStale: the tag refuses further use
  uint64_t walk_hops_ = 0;  // sibling hops since the walk left the root
  uint64_t hop_limit_ = 0;  // pages in the file when last asked
};

// A reader that skips the lock sees a snapshot from before any change still
// in progress: every page it uses was read under the lock, and a writer
// moves the counter only after its last page.
template <typename T, typename Op>
Result<T> CdxTag::Read(Op op) {
  // Exclusive and sound: no lock to take and nothing to read again, as
  // Begin would answer.
  if (shared_->exclusive && stale_.ok() && interrupted_.ok() &&
      budgets_.cache_bytes <= cdx::kCacheBudget) {
    return op();
  }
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

}  // namespace plat::table
