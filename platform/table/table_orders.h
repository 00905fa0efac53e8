#pragma once
// The open orders of one work area: NTX files or the tags of CDX files, each
// with its compiled key and FOR expressions. Keeps every order in step with
// the records: Update() removes a record's old key and inserts its new one
// wherever the key or the FOR result changed.
// An order this program cannot keep in step, most often another program's
// (a key or FOR it cannot evaluate, a key length it cannot make, an NTX
// variant it does not read), is kept as it stands: never written or rebuilt,
// named in Kept(). So is one a rebuild finds holding keys in another form
// than ours (KeepDisagreeing), from then on. It keeps its place in the order list (KeptAt), so that
// every other order has the number and name the files give it. The table
// then takes no write (WriteRefusal), which would leave that order stale;
// readers go on in the natural order and in the orders it can follow.
// Owned by one WorkArea; borrows its DbfFile and memo file, which outlive it.
// Rooms: table_orders.cpp (opening, the order list), table_orders_keys.cpp
// (a record's keys), table_orders_changes.cpp (a change carried into every
// order), table_orders_proofs.cpp (the checks and refusals before a write),
// table_orders_build.cpp (new orders, rebuilds, repair).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/table/dbf_file.h"
#include "platform/table/expression.h"
#include "platform/table/index_key.h"
#include "platform/table/index_order.h"
#include "platform/table/memo_file.h"
#include "platform/table/table_engine.h"
#include "platform/table/table_file.h"

namespace plat::table {

class CdxFile;
class RecordView;

struct Order {
  IndexOrder* index = nullptr;  // owned by TableOrders (NTX) or by its CdxFile
  Expression key;
  Expression condition;  // empty() when the order has no FOR
  KeySpec key_spec;
  std::filesystem::path file;
  // Set when the key is a text field or UPPER() of one (see DirectKey).
  std::optional<Expression::FieldText> direct;
  // The entries beside its first write in this open were shown to hold our
  // keys in our sequence (see TableOrders::Prove).
  bool proven = false;
  // The entries around its first seek in this open were in our sequence.
  bool sought = false;
  // The sequence its keys follow, once its entries were looked at
  // (TableOrders::Follow); kBytes from the start for keys that are no text.
  Collation collation = Collation::kUnknown;
  const GermanSequence* german = nullptr;  // its sequence when kGerman
};

// The key of an order whose key is a text field or UPPER() of one (see
// Order::direct), straight from the record bytes: whether the record holds
// the field (the caller evaluates the expression when not), and the key
// itself, key_spec.length bytes to `out`, what evaluating the expression and
// MakeIndexKey would give. REQUIRES for the second: the first said yes.
// Inline: a build asks it for every record.
inline bool DirectKey(const Expression::FieldText& direct, const KeySpec& key_spec,
                      const DbfHeader& header, std::string_view record) {
  const FieldDescriptor& f = header.fields[direct.slot];
  return key_spec.type == 'C' && record.size() >= static_cast<size_t>(f.offset) + f.length;
}
void DirectKey(const Expression::FieldText& direct, const KeySpec& key_spec,
               const DbfHeader& header, std::string_view record, char* out);
// Order::direct for an order of key `key`: text keys only.
inline std::optional<Expression::FieldText> DirectOf(const Expression& key,
                                                     const KeySpec& key_spec) {
  if (key_spec.type != 'C') return std::nullopt;
  return key.AsFieldText();
}

// An order kept as another program wrote it (see TableOrders).
struct KeptOrder {
  std::filesystem::path file;
  std::string name;  // the CDX tag, or the NTX file's base name
  std::string key_expression;  // empty when the file could not be read
  // Why, in German (1252; names and expressions as the file's bytes): it is
  // shown to the user as it stands.
  std::string why;
  // Kept by a rebuild that found the file's keys in another form than the
  // ones made here: how many records it holds under another key. 0 when
  // kept at the open.
  uint64_t differing = 0;
};

struct IndexCreateOptions {
  // NTX: the file to write (".ntx" added when it has no extension).
  // CDX: the bag; empty means the table's own CDX.
  std::filesystem::path file;
  std::string tag;  // CDX tag name; NTX orders are named by the file
  std::string key_expression;
  std::string for_expression;  // empty when none
  bool unique = false;         // only the first record of each key is in the order
  bool descending = false;
};

// The record's write that TableOrders::Update brackets, called once: a
// reference to the caller's callable, which outlives the call, where a
// std::function would wrap it anew for every record.
class RecordWrite {
 public:
  template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, RecordWrite>)
  RecordWrite(F&& f)  // NOLINT: implicit on purpose, as std::function
      : self_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* self) -> Status { return (*static_cast<std::remove_reference_t<F>*>(self))(); }) {}
  Status operator()() const { return call_(self_); }

 private:
  void* self_;
  Status (*call_)(void*);
};

class TableOrders {
 public:
  TableOrders(DbfFile& dbf, MemoFile* memo, TableEngine engine, ShareMode mode, std::string alias);
  ~TableOrders();
  TableOrders(const TableOrders&) = delete;
  TableOrders& operator=(const TableOrders&) = delete;

  // Opens an NTX file (DBFNTX) or every tag of a CDX file (FOXCDX).
  Status Open(const std::filesystem::path& file);
  // FOXCDX: opens the CDX with the table's base name when there is one.
  Status OpenStructural();
  // FOXCDX: the table opens without that CDX (to make it anew); when there
  // is one, the table takes no write, which its tags would miss.
  void SkipStructural();

  // The orders kept as they stand, in the order the files were opened.
  const std::vector<KeptOrder>& Kept() const { return kept_; }
  // AccessDenied naming the cause while records must not change: an order
  // is kept, or the table's own CDX was skipped. Ok otherwise.
  Status WriteRefusal() const;
  // Whether WriteRefusal refuses; inline, since every field write asks.
  bool RefusesWrites() const { return !kept_.empty() || !skipped_structural_.empty(); }

  // Orders are numbered from 1 in the sequence of the files and their tags,
  // kept ones included.
  int size() const { return static_cast<int>(places_.size()); }
  // REQUIRES: 1 <= number <= size() and KeptAt(number) == nullptr.
  Order& at(int number) { return orders_[places_[number - 1].order]; }
  // The kept order at `number`; nullptr for one that is followed here or a
  // number out of range.
  const KeptOrder* KeptAt(int number) const {
    if (number < 1 || number > size() || places_[number - 1].kept < 0) return nullptr;
    return &kept_[places_[number - 1].kept];
  }
  // 1-based number of the order named `name` (ignoring case), kept ones
  // included; 0 when none.
  int Find(std::string_view name) const;

  // The key of the record in `order`; nullopt when FOR excludes it.
  Result<std::optional<std::string>> KeyOf(const Order& order, const RecordView& record) const;
  // Whether the record, where a seek found an entry that begins with
  // `sought`, makes here a key that begins with it too: else the order
  // names the record under a key that is not its own.
  Result<bool> KeyBegins(const Order& order, const RecordView& record, std::string_view sought);

  // Every order's keys of record `recno` before and after a change, made
  // before anything is written, so that a key that cannot be made refuses
  // the change whole. Where the old key cannot be made, the order is walked
  // for the record's entry (another program may have keyed it; a rebuild of
  // ours leaves it out): its key is the old one. When the new key cannot
  // be made, the change is InvalidArgument, naming the index file, the
  // order and the record, unless the record has no entry and its old key
  // cannot be made either: then the order is left as it is.
  struct Change {
    RecNo recno = 0;
    bool appended = false;  // `before` was nullptr: a new record
    std::vector<std::optional<std::string>> before, after;  // per order; nullopt: not in it
    // Per order with a FOR that left the old record out: its key without
    // the FOR, under which another program may still hold it.
    // (Sized only once an order has a FOR; any_outside: one is set.)
    std::vector<std::optional<std::string>> outside;
    bool any_outside = false;
    bool before_unread = false;  // Keys' `before_unread`: `before` found by record number
  };
  Result<Change> Keys(RecNo recno, const std::string* before, const std::string& after) const;
  // The same into `change`, whose buffers are reused. `before_unread`: the
  // old record's keys cannot be made from the files as they stand (a memo
  // it names changed under it); its entries are found by record number.
  Status Keys(RecNo recno, const std::string* before, const std::string& after,
              Change* change, bool before_unread = false) const;

  // Marks every order as changing (change_slots.h): a new record is about
  // to be written. Update() or AbandonAppend() ends the marks.
  Status BeginAppend();
  void AbandonAppend() { (void)EndChange({}); }
  // A record write failed, part of it may be on disk: every mark stays as
  // the damage mark.
  void KeepMarks() { (void)EndChange(std::vector<IndexOrder*>(marked_)); }

  // Shared use, after BeginAppend, under the table's append lock: takes
  // every order's lock (none waited for) and puts the keys of `record` as
  // new record `recno` into each, in memory, together with `pending` (the
  // change of the record before, not yet written) when there is one. False
  // when an order's lock is busy: then nothing is staged. InvalidArgument
  // when a key of `record` cannot be made. Otherwise EndStagedAppend
  // follows the append (and the write of `pending`'s record): when
  // `appended`, it writes every order's pages at once (an order that fails
  // is marked stale, and the first failure is returned), else it forgets
  // them. The marks of BeginAppend stay either way. Refused, with nothing
  // staged, when an order cannot take the keys (see Update).
  Result<bool> StageAppend(RecNo recno, const std::string& record, const Change* pending);
  // Exclusive, before BeginAppend: the insert path of `record`'s keys as new
  // record `recno` in every order, with the neighbours a split would relink,
  // read soundly, or the append is refused as Update refuses a change
  // (Corruption, the order kept) with nothing written. The pages stay
  // cached for the insert. Ok when a key cannot be made: the first flush
  // refuses that. REQUIRES: `record` the same at every call (the area's
  // blank record).
  Status CheckAppend(RecNo recno, const std::string& record);
  // Shared, before the append lock: the proofs of a first write through
  // each order (see Update) that StageAppend of `record` with `pending`
  // needs, and the FOR check of `pending`; a refusal keeps the order, as
  // Update does. They read under index locks of their own, which are not
  // waited for under the append lock.
  Status ProveAppend(const std::string& record, const Change* pending) {
    if (!followed_all_) {
      Status f = FollowAll();
      if (!f.ok()) return f;
    }
    if (proven_all_ && (pending == nullptr || !pending->any_outside)) return Status::Ok();
    return ProveAppendAnew(record, pending);
  }
  Status EndStagedAppend(bool appended);

  // Keeps every order in step with the record of `change`, which
  // `write_record` writes: the orders whose key changes are marked before
  // it, updated after it, and their marks cleared once they hold the
  // change. Before the record is written every order is checked: its old
  // entry must be under the old key (with the record number) and every page
  // the change needs must read soundly. Otherwise nothing is written, the
  // order is kept from now on (Kept(), WriteRefusal) and the change is
  // AccessDenied (another key) or Corruption (a damaged page), naming it. An order that fails is
  // marked stale (IndexOrder::MarkStale) and keeps its mark; the others are still updated; the
  // first failure is returned. When `write_record` fails, every mark stays. With `carry_marks`
  // (shared tables, when an append follows at once) the marks of a change that reached every order
  // stay set and held for the next BeginAppend, which then needs no lock of its own: a writer
  // killed in between leaves orders that are rebuilt though they lack nothing.
  Status Update(const Change& change, RecordWrite write_record, bool carry_marks = false);

  // Records a rebuild left out of an order because their key cannot be
  // made, one message each (index file, order, record, why); taken by the
  // caller, which says so. Rebuilds at open and Reindex build the rest.
  std::vector<std::string> TakeLeftOut() { return TakeLeftOutRecords().named; }
  struct LeftOutRecords {
    // The first records of each order one by one, then a line with how
    // many more.
    std::vector<std::string> named;
    uint64_t count = 0;  // every record left out, once per order
  };
  LeftOutRecords TakeLeftOutRecords() {
    return {std::exchange(left_out_, {}), std::exchange(left_out_count_, 0)};
  }

  // Before the first seek through order `number` (followed) in this open:
  // the entries around the place of `key` keep to the bytes' sequence.
  // Otherwise the order is kept from now on, sorted by another rule (Kept()),
  // and the seek is NotSupported.
  Status CheckSeek(int number, std::string_view key);
  // Which sequence order `number` follows, from its entries, the first
  // time a read needs it: one walk of the whole order, after which it
  // follows the bytes' order or the German sequence of the tables' code
  // page (collation.h), whichever its keys keep to; where they keep to
  // both (no key shows either), the installation's rule
  // (ThreadSettings::german_sequence). An order whose keys keep to neither
  // is refused NotSupported, to be kept (RefuseRead). Ok at once when the
  // sequence is known; the order's index may be another object afterwards.
  Status Follow(int number);
  bool SequenceKnown(int number) const {
    const int i = places_[number - 1].order;
    return i < 0 || orders_[i].collation != Collation::kUnknown;
  }
  // Follow for every order, before the first write through the table: a
  // key put in by bytes into an order in the German sequence would stand
  // where no seek finds it. An order in neither sequence is kept and the
  // write refused (AccessDenied), naming it.
  Status FollowAll();
  // A read through order `number` (a seek, a step, a scope's end) that the
  // order refused: keys out of our sequence (NotSupported) or a damaged
  // page (Corruption) keep the order from now on (Kept()), and the read is
  // refused naming it, never answered "not found". Any other failure (a
  // lock, the disk) is answered as it is.
  Status RefuseRead(int number, const Status& why);

  // Creates an order from every record and opens it as the last order;
  // answers its number.
  Result<int> Create(const IndexCreateOptions& options);
  // Rebuilds every open order from the records. On a table opened
  // kExclusive each NTX file is written beside the old one under a name of
  // this run's own (TableFile::CreateReplacement), each CDX file with all
  // its tags under name + ".rebuild"; either is synced and renamed over it, so
  // that a kill leaves the old file or the new one; elsewhere the orders
  // are rebuilt in place, as are those of a CDX holding a kept tag, whose
  // pages stay as they are. Kept orders are not rebuilt.
  // With `compare_first`, an order whose pages read whole and in sequence
  // is first compared with the keys made (see KeepDisagreeing); one that
  // holds another key for a record is kept as it stands, not rebuilt.
  // Without (the record numbers changed since the comparison: Pack, Zap),
  // every order is rebuilt.
  Status Reindex(bool compare_first = true);
  // Compares every followed order with the keys made from the records, by
  // one walk of its entries: an order that holds, for a record of the
  // table, an entry under another key than the one made here (another
  // program's form of the key) is kept from now on, as if the open had kept
  // it (Kept(), KeptOrder::differing), and the table takes no write. An
  // order whose pages do not read whole and in sequence is damaged, not
  // compared: a rebuild makes it anew. Records this program cannot key and
  // entries missing for a record are no disagreement.
  Status KeepDisagreeing();
  Status Flush();
  // Marks every order stale (IndexOrder::MarkStale): records whose keys they
  // hold were lost.
  void MarkAllStale();
  // Flush without the sync to disk.
  Status WriteOut();
  void CloseAll();

 private:
  // Why an order sorted by another rule than the bytes' is kept.
  Status FollowAt(size_t i);
  // Order `order` follows `collation` from now on (kBytes for keys that are
  // no text): in kGerman its index reads in places, behind a PlacedOrder.
  Status Settle(Order& order, Collation collation);
  // What an order that shows no sequence follows: the installation's rule.
  static Collation RuleFor(const KeySpec& key_spec);
  // The order's own index, under the PlacedOrder of a German one: the
  // object its file (the NTX handle, the CDX tag) holds.
  static IndexOrder* Own(const Order& order);
  static constexpr char kOtherSequence[] =
      "Sätze in einer anderen Sortierfolge als der hier gebildeten";

  // The key of the record in `order` into `out`; false when FOR excludes it
  // (asked only `with_condition`).
  Result<bool> KeyInto(const Order& order, const RecordView& record, std::string* out,
                       bool with_condition = true) const;
  // The key of the record in `order` into `key` (nullopt: not in it), or why
  // it cannot be made.
  Status KeyFor(const Order& order, const RecordView& view, std::optional<std::string>* key) const;
  // Stages `first` and then `second` (either may be nullptr) in every
  // order they change; see table_orders_changes.cpp.
  Result<bool> Stage(const Change* first, const Change* second, bool keep_mark, int wait_for);
  // Stage of one change, again while a lock was busy, waiting each time
  // for the one that was (at most kStageRounds times).
  Result<bool> StageWaiting(const Change* change, bool keep_mark);
  static constexpr int kStageRounds = 4;
  // Checks `change` against every order before anything is written (see
  // table_orders_proofs.cpp); a refusal names the order, as Refuse does.
  Status Check(const Change& change);
  // The change cannot go into order `i` (`why`): a missing old entry or a
  // damaged page keeps the order as it stands from now on. Answers the
  // refusal, naming the order.
  Status Refuse(size_t i, RecNo recno, const Status& why);
  // Keeps order `i` for `what` and answers the refusal naming it:
  // AccessDenied when `foreign` (the other program's keys), else Corruption.
  Status KeepRefusing(size_t i, const std::string& what, bool foreign);
  // Before the first write through order `i` in this open, at the place of
  // `key`: the entries there hold the keys we make for their records, in our
  // sequence; otherwise the order is kept (Refuse).
  // `unread`: a record whose key cannot be made from the files as they
  // stand (Change::before_unread), left out of the comparison.
  Status Prove(size_t i, const std::string& key, RecNo unread = 0);
  // Prove for every order `change` moves, and, where a FOR left the old
  // record out, that the order does not hold it anyway.
  Status ProveChange(const Change& change);
  Status ProveAppendAnew(const std::string& record, const Change* pending);
  // Whether ProveChange would read an order for `change`'s moves.
  bool NeedsProof(const Change& change) const;
  Status ApplyOne(Order& order, const Change& change, size_t i, bool keep_mark);
  Status Mark(IndexOrder* index);
  Status EndChange(const std::vector<IndexOrder*>& failed);
  // Rebuilds an order whose open found it marked, or refuses it.
  Status Repair(Order& order);
  Result<Order> Prepare(IndexOrder* index, const std::filesystem::path& file);
  Status ReplaceNtx(size_t position, bool compare);
  Status ReplaceCdx(size_t position, bool compare);
  // Rebuilds the orders of a CDX that holds kept tags within the file, so
  // that the kept tags' pages stay as they are.
  Status RebuildCdxInPlace(size_t position, bool compare);
  bool Noted(const IndexOrder* index) const;
  // Adds `order` as the last order of the list.
  void AddOrder(Order order);
  // Takes orders_[position] out of the list; the orders after it move up.
  void DropOrder(size_t position);
  // Notes an order that cannot be kept in step (see Kept()), as the last
  // order of the list.
  void Keep(const std::filesystem::path& file, std::string name, std::string key_expression,
            const Status& why);
  // Every record's key. With `order`, a record whose key cannot be made is
  // left out and named in left_out_; without, it fails the whole build.
  Result<FlatEntries> Entries(const Expression& key, const Expression& condition,
                              const KeySpec& key_spec, const Order* order = nullptr);
  // The entries Entries makes for `order`; with `compare`, first compared
  // with those it holds: nullopt when it holds another key for a record,
  // and the order is noted in disagreeing_, to be kept (KeepNoted).
  Result<std::optional<FlatEntries>> RebuildEntries(Order& order, bool compare);
  // How many records of the table `order` holds under another key than
  // `built` (from Entries, just made) gives them; 0 for an order whose
  // entries do not read. `other_sequence` when its keys are not in the
  // bytes' sequence.
  uint64_t Differing(const Order& order, const FlatEntries& built, bool* other_sequence) const;
  // Moves the orders noted in disagreeing_ from the followed to the kept.
  void KeepNoted();
  // Moves order `i` from the followed to the kept, at its place in the list.
  void Keep(size_t i, std::string why, uint64_t differing);
  // `length` 0: for a new order; else the key length and decimals of the
  // order's file.
  Result<KeySpec> SpecFor(const Expression& key, IndexFormat format, int length, int decimals = 0);
  Status CheckCdxFit(const Order& order, const std::filesystem::path& file) const;
  // NotSupported when the order's file keeps its keys at another length than
  // we make them; `kind` names the order in the message ("Index", "Tag").
  Status CheckKeyLength(const Order& order, const std::filesystem::path& file,
                        const char* kind) const;
  std::filesystem::path StructuralPath() const;

  DbfFile& dbf_;
  MemoFile* memo_;
  TableEngine engine_;
  ShareMode mode_;
  std::string alias_;
  std::vector<std::unique_ptr<IndexOrder>> ntx_;
  struct OpenCdx {
    std::filesystem::path path;
    std::unique_ptr<CdxFile> file;
  };
  std::vector<OpenCdx> cdx_;
  std::vector<Order> orders_;  // the orders followed here, in the order opened
  // The order list: each place names an entry of orders_ or of kept_.
  struct Place {
    int order = -1;
    int kept = -1;
  };
  std::vector<Place> places_;
  std::vector<IndexOrder*> marked_;  // orders this area keeps marked as changing
  std::vector<IndexOrder::KeyMove> moves_;  // scratch of Stage
  std::vector<size_t> move_starts_;          // scratch of Stage
  int busy_ = -1;                            // the order whose lock Stage found busy
  std::vector<Status> written_;              // scratch of EndStagedAppend
  // The keys StageAppend staged for the new record (recno 0: none, or no
  // longer its keys), and the record they were made of. Taken by the next
  // Keys of that record, which needs them no more.
  mutable Change added_;
  std::string added_record_;
  std::string landed_key_;  // KeyBegins's key, kept from seek to seek
  // CheckAppend's keys in the orders it names.
  Change appending_;
  Change proving_;  // scratch of ProveAppend
  std::vector<IndexOrder*> appending_orders_;
  std::vector<std::string> left_out_;  // see TakeLeftOut
  std::vector<RecNo> left_out_recnos_;  // of the last Entries with an order
  // Orders a rebuild found holding other keys, with how many records, or
  // sorted by another rule.
  struct Disagreeing {
    IndexOrder* index;
    uint64_t differing;
    bool other_sequence;
  };
  std::vector<Disagreeing> disagreeing_;
  std::vector<KeptOrder> kept_;         // see Kept
  std::vector<TableFile> kept_files_;   // NTX files held open that do not read
  std::filesystem::path skipped_structural_;  // see SkipStructural; empty when none
  uint64_t left_out_count_ = 0;
  // Every order's first write was proven (Order::proven): a change asks no
  // order until one is added or built anew.
  bool proven_all_ = false;
  bool followed_all_ = false;  // every order's sequence is known
  // Followed in a German sequence: the order as the table sees it, over
  // its own index (Order::index points here).
  std::vector<std::unique_ptr<IndexOrder>> placed_;
};

}  // namespace plat::table
