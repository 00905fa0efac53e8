#pragma once
// One open table in a table context: a DbfFile, its memo file and its orders
// put together, with a current record, a controlling order, scopes, a filter
// and the area's locks.
// The current record is read when the area moves to it; field changes are
// kept in the area and written, with every order brought in step, when the
// area moves, locks, unlocks, commits or closes (or by Delete/Recall at once).
// A changed memo's text goes to the memo file at once, in new blocks; the
// record points at them once it is written.
// Sharing (SHARED, READONLY): a change needs the record's lock or the file
// lock; locks are byte-range locks on the DBF at the offsets of the table's
// engine (table_engine.h), taken without waiting. An area holds at most one
// record lock: locking another record gives up the earlier one.
// EXCLUSIVE needs no locks and alone allows Zap and Pack.
// Deleted records are hidden when the calling thread's settings say so
// (ThreadSettings::deleted_hidden); soft seek follows soft_seek unless the
// call says otherwise.
// Ended locks and closes are passed to the table event hook (table_events.h).
// A WorkArea belongs to one table context, so to one thread.
// Moving through the records (steps, seeks, scopes) is in
// work_area_navigation.cpp.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/table/dbf_file.h"
#include "platform/table/memo_file.h"
#include "platform/table/table_engine.h"
#include "platform/table/table_orders.h"

namespace plat::table {

struct OpenOptions {
  std::filesystem::path path;  // the DBF
  std::string alias;           // empty: the file's base name; stored upper case
  ShareMode mode = ShareMode::kShared;
  TableEngine engine = TableEngine::kDbfNtx;
  // NTX files (DBFNTX) or CDX files (FOXCDX), each adding its orders in turn.
  // A FOXCDX table opens the CDX of its own base name first, when there is one.
  std::vector<std::filesystem::path> indexes;
  // False leaves that CDX unopened: the only way to hold a table whose own
  // CDX is damaged, so that a new one can be made for it. Such a table
  // takes no write while that CDX exists (WorkArea::WriteRefusal).
  bool open_structural = true;
};

struct SeekOptions {
  std::optional<bool> soft;  // unset: the thread's soft-seek setting
  bool last = false;         // the last record whose key matches
};

class WorkArea {
 public:
  // Decides whether the record the area stands on is shown.
  using Filter = std::function<bool(WorkArea&)>;

  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  // A file another holder keeps in a conflicting mode is Status::Locked,
  // naming the file. Stands on the first record (of the first order).
  // A damaged first page of the first order marks that order as needing a
  // rebuild; the open then repairs it as any marked order (exclusive, or
  // shared with the file lock to be had), or is Corruption naming the file.
  static Result<std::unique_ptr<WorkArea>> Open(const OpenOptions& options);
  // Creates the DBF (and memo file when a field is M) for `engine`; an
  // existing table of that name is replaced.
  static Status Create(const std::filesystem::path& path, std::vector<FieldDescriptor> fields,
                       TableEngine engine);

  const std::string& alias() const { return alias_; }
  TableEngine engine() const { return engine_; }
  ShareMode mode() const { return mode_; }
  const DbfHeader& header() const { return dbf_->header(); }
  const std::filesystem::path& path() const { return dbf_->path(); }

  // Navigation. Moving writes pending changes first; a failed write is
  // returned and the area stays where it was.
  Status GoTop();
  Status GoBottom();
  Status Goto(RecNo recno);  // ignores filter and scope, as the runtime does
  Status Skip(long n = 1);
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  bool found() const { return found_; }
  RecNo recno() const { return recno_; }
  Result<uint32_t> RecordCount();

  // Orders, numbered from 1 as the files and their tags give them, kept
  // orders (KeptOrders) included; 0 is the natural order.
  int order_count() const { return orders_->size(); }
  int order() const { return order_; }
  // A kept order is NotSupported, naming it and why; it is the controlling
  // order all the same, and every read by it is refused (see CurrentOrder).
  Status SetOrder(int number);
  Status SetOrder(std::string_view name);
  // nullptr in the natural order and while the controlling order is kept
  // (order 1 at the open or after OpenIndex, or one set by SetOrder): then
  // every read by it (top, bottom, skip, seek, scope, key) is NotSupported
  // naming it, never one in another order.
  Order* CurrentOrder() {
    return order_ == 0 || orders_->KeptAt(order_) != nullptr ? nullptr : &orders_->at(order_);
  }
  // REQUIRES: KeptOrderAt(number) == nullptr.
  Order& OrderAt(int number) { return orders_->at(number); }
  // The kept order at `number`, nullptr for an order followed here.
  const KeptOrder* KeptOrderAt(int number) const { return orders_->KeptAt(number); }
  // Positions on the first (or last) record whose key begins with `key`.
  // Not found: soft stays on the next greater key, otherwise EOF.
  Result<bool> Seek(const Value& key, const SeekOptions& options = {});
  // Scopes of the controlling order (prefix compare); nullopt clears.
  Status SetScope(std::optional<Value> top, std::optional<Value> bottom);
  void SetFilter(Filter filter) { filter_ = std::move(filter); }
  Status OpenIndex(const std::filesystem::path& file);
  // Creates the order, opens it and makes it the controlling order.
  Result<int> CreateIndex(const IndexCreateOptions& options);
  // A record whose key cannot be made does not stop a rebuild (here or at
  // open): it is left out of that order, and LeftOut() names it.
  // An order that holds another key for a record than the one made here
  // (another program's form) is not rebuilt: it is kept as it stands from
  // then on (KeptOrders, with the count of such records), and the table
  // takes no write (TableOrders::KeepDisagreeing).
  Status Reindex();
  // The comparison of Reindex alone, for a caller that must know before it
  // writes anything: Pack and Zap make it first, and refuse (WriteRefusal)
  // when it kept an order, since their new record numbers would leave it
  // stale.
  Status CompareOrders();
  // Messages naming each record a rebuild left out of an order (index
  // file, order, table, record number, why) since the last call.
  std::vector<std::string> LeftOut() { return orders_->TakeLeftOut(); }
  // The orders of the files opened that this program cannot keep in step,
  // kept as they stand, each in its place of the order list (table_orders.h).
  const std::vector<KeptOrder>& KeptOrders() const { return orders_->Kept(); }
  // Not Ok while the table takes no write, whatever the mode: an order is
  // kept, or the table's own CDX was left unopened (open_structural false),
  // so that a change would leave an index stale. Every writer (Put, append,
  // delete, recall, zap, pack, append from) answers it; readers, locks,
  // rebuilds of the orders it holds and new indexes go on.
  Status WriteRefusal() const { return orders_->WriteRefusal(); }
  // The same with the count of them all (only the first of each order are
  // named one by one).
  TableOrders::LeftOutRecords LeftOutCounted() { return orders_->TakeLeftOutRecords(); }
  // The controlling order's key expression ("" in natural order) and the
  // key of the current record (empty when the FOR condition leaves it out).
  std::string KeyExpression();
  Result<std::string> KeyValue();
  // The same key written over `out`, whose buffer is kept: walks that
  // compare every record's key with a bound allocate nothing for it.
  Status KeyValue(std::string& out);

  // Fields by 1-based position or by name (ignoring case).
  int field_count() const { return static_cast<int>(header().fields.size()); }
  std::optional<int> FieldPosition(std::string_view name) const;
  Result<Value> Get(int position);
  Result<Value> Get(std::string_view name);
  // The stored bytes of a field of the current record (blanks at the end of
  // the table), valid until the area moves or a field is put; empty for a
  // position that does not exist. What Get() gives for a C field.
  std::string_view FieldBytes(int position) const;
  // C padded or cut to the width; N right-aligned with its decimals; a
  // number that does not fit, or a value of the wrong type, is
  // InvalidArgument and leaves the field unchanged.
  // REQUIRES (shared): the record's lock or the file lock, else Locked.
  Status Put(int position, const Value& value);
  Status Put(std::string_view name, const Value& value);
  // Writes `bytes` into a field as they are, for copies that carry a
  // field's stored text rather than its value (a number as its digits).
  // REQUIRES: a field other than M; bytes.size() == its length, else
  // InvalidArgument. Shared: as Put.
  Status PutBytes(int position, std::string_view bytes);
  bool deleted() const { return !record_.empty() && record_[0] == kRecordDeleted; }
  // The record's first byte as stored: blank (live), "*" (deleted) or what
  // another program put there, which xBase programs read as live.
  char deletion_byte() const { return record_.empty() ? ' ' : record_[0]; }

  // Appends a blank record and stands on it; shared, the new record is
  // locked (giving up the area's earlier record lock).
  Status AppendBlank();
  Status Delete();
  Status Recall();
  // Writes pending changes and flushes data, memo and index files to disk.
  Status Commit();
  // Commit without the flush to disk: the pending record, collected appends
  // and index pages go to the files, so a failed write shows here, and other
  // programs and a kill of this one see them; a power loss may not.
  Status WriteOut();
  // Only the pending record and the collected appends, not the index pages:
  // a failed append shows here, at the cost of a write or two.
  Status WriteOutRecords();
  // One attempt; false when another holder has it. 0 is the current record.
  Result<bool> LockRecord(RecNo recno = 0);
  Result<bool> LockFile();
  // Writes the pending record and gives up the area's record and file
  // locks. When the record cannot be written, it stays pending and the
  // locks stay held.
  Status Unlock();
  // Gives up the file lock but keeps the lock of record `recno` (0: the
  // current one), with no moment between in which another holder could take
  // either: the way from appending under the file lock to working on the
  // new record alone. Without the file lock, one attempt as LockRecord.
  // When the pending record cannot be written, the file lock stays held.
  Result<bool> NarrowLockToRecord(RecNo recno = 0);
  bool record_locked(RecNo recno) const { return locked_record_ == recno && recno != 0; }
  bool file_locked() const { return file_locked_; }
  // REQUIRES: EXCLUSIVE, else AccessDenied. Refused, with nothing written,
  // when an order is kept or CompareOrders keeps one.
  Status Zap();
  Status Pack();
  // Appends every record of `source` (deleted ones with their mark),
  // copying the fields of the same name and a compatible type; one of the
  // same type, width and decimals (not a memo) keeps its bytes. On a
  // failure the record being appended is marked deleted; shared, the locks
  // are given up either way.
  Status AppendFrom(WorkArea& source);
  // Writes pending changes and closes the files; the destructor does the
  // same but can only drop a failure.
  Status Close();

 private:
  WorkArea() = default;
  // Open; with `repair_first_page`, a damaged first page of order 1 marks
  // the order and the open is tried once more, which repairs it (see .cpp).
  static Result<std::unique_ptr<WorkArea>> OpenOnce(const OpenOptions& options,
                                                    bool repair_first_page);
  Status FlushRecord(bool carry_marks = false);
  // Writes the current record as `change` keys it, keeping every order in step.
  Status WriteRecord(const TableOrders::Change& change, bool carry_marks);
  // The pending change cannot be keyed: it is dropped, the record stays as
  // the file holds it (a new record gets its blank keys), and `why` is
  // returned.
  Status RefuseChange(Status why);
  // `s`, a failed write: when an order refused it and is kept now, the
  // pending change is dropped as RefuseChange does.
  Status Refused(Status s);
  Status Load(RecNo recno);
  Status LoadEof();
  Status EmptyView();
  // Every Put asks: the good case in line, without the frame the messages need.
  bool WritesRefused() const {
    return mode_ == ShareMode::kReadOnly || orders_->RefusesWrites() || eof_ ||
           (mode_ == ShareMode::kShared && !file_locked_ && locked_record_ != recno_);
  }
  Status CheckWritable() { return WritesRefused() ? WhyNotWritable() : Status::Ok(); }
  [[gnu::noinline, gnu::cold]] Status WhyNotWritable();  // CheckWritable's refusal
  // Put of memo field `f`: the text to a block of the memo file.
  Status PutMemo(const FieldDescriptor& f, const Value& value);
  // NotSupported naming order `number` and why when it is kept.
  Status CheckOrderFollowed(int number) const;
  // Whether a kept order controls the area; inline, since every move asks.
  bool KeptControls() const { return order_ != 0 && orders_->KeptAt(order_) != nullptr; }
  // Stands on the first record in the natural order, the controlling order
  // left as it is.
  Status GoTopNatural();
  // Gives up the record lock (if any) for another lock or an append.
  Status ReleaseRecordLock();
  void DropAppended();
  void CheckLostAppends();
  Result<bool> Visible();
  Result<bool> InScope(bool* past_bottom, bool* before_top);
  // Walks from the record the area stands on in direction `step` (+1/-1)
  // to the first visible record, including the current one; false when
  // none is left.
  Result<bool> Settle(int step);
  Result<RecNo> Neighbour(int step);
  // A read the controlling order refused: see TableOrders::RefuseRead. At
  // the open, the open decides.
  Status RefusedRead(const Status& s) { return opening_ ? s : orders_->RefuseRead(order_, s); }
  // By reference and rebuilt from the number: a step's result is not moved
  // (its status string) twice on every step of a scan.
  Result<RecNo> ReadThrough(const Result<RecNo>& r) {
    if (r.ok()) return *r;
    return RefusedRead(r.status());
  }
  // The controlling order's Seek, in the sequence the order follows: where
  // that is not known yet and the bytes' seek finds nothing or is refused
  // as out of sequence, after the order's entries showed it (Follow).
  Result<SeekResult> OrderSeek(std::string_view key, bool last);
  // OrderSeek's second try, where `*r` found nothing.
  [[gnu::noinline, gnu::cold]] void FollowSeek(std::string_view key, bool last,
                                               Result<SeekResult>* r);
  // Whether a read the controlling order refused as out of our sequence may
  // go again, now that the order's entries showed the sequence it follows.
  bool FollowedAnew(const Status& s);
  // Skip(-left) in an ordered walk of an exclusive table, left > 1.
  Status SkipBackOrdered(unsigned long left);
  const std::string& BlankRecord();

  std::unique_ptr<DbfFile> dbf_;
  std::unique_ptr<MemoFile> memo_;
  std::unique_ptr<TableOrders> orders_;  // borrows dbf_ and memo_: declared after them
  std::string alias_;
  TableEngine engine_ = TableEngine::kDbfNtx;
  ShareMode mode_ = ShareMode::kShared;

  RecNo recno_ = 0;
  bool bof_ = false;
  bool eof_ = true;
  bool found_ = false;
  std::string blank_;     // a blank record, made once
  std::string record_;    // the current record as the area sees it
  std::string original_;  // as last read or written: the keys the orders hold
  bool dirty_ = false;
  bool new_record_ = false;  // appended; its keys are not in the orders yet
  // A record whose memo, as the file held it, could not be read when a memo
  // of it was written (past the end, no end mark): what was appended may
  // read as part of it since, so the keys the orders hold for it are not
  // made from it but found by record number. Applies while original_ is
  // that record's bytes.
  RecNo unread_memo_recno_ = 0;
  std::string unread_memo_record_;
  bool OldMemoUnread() const {
    return !new_record_ && unread_memo_recno_ == recno_ && unread_memo_record_ == original_;
  }
  // The keys of the change being written, kept for their buffers.
  TableOrders::Change keys_;

  int order_ = 0;
  bool order_positioned_ = false;  // the controlling order stands on recno_
  bool opening_ = false;           // the open's first read runs
  // Reading ahead in ordered walks: the record the last forward step stood
  // on, and how many entries after it were asked for.
  RecNo prefetch_from_ = 0;
  size_t prefetched_ = 0;
  std::string seek_key_;  // a seek's encoded key, where it is not the text itself
  std::optional<std::string> scope_top_;
  std::optional<std::string> scope_bottom_;
  Filter filter_;

  RecNo locked_record_ = 0;
  bool file_locked_ = false;
};

}  // namespace plat::table
