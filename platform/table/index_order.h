#pragma once
// One order of a table: an NTX file or one tag of a CDX file. It maps keys
// (byte strings of the order's key length, ordered by byte value) to record
// numbers and keeps a current position for navigation.
// The order knows nothing of the DBF: the work area evaluates the key and FOR
// expressions and hands the order ready-made keys. Entries with equal keys
// are kept in record-number order.
// Descending orders: the order stores and walks its keys from greatest to
// smallest; First() is the greatest key, Seek() finds the first entry in
// that sequence whose key matches or, soft, follows the sought key.
// Shared use: every public operation takes the file's index lock (read or
// write, waiting) for its duration and sees changes other work areas and
// programs made in between; cached pages are not trusted across operations
// unless the file shows no change since.
// An IndexOrder belongs to one work area, so to one thread.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/table/collation.h"

namespace plat::table {

// A position's record number; 0 means "past the end" (EOF) or "before the
// start" (BOF), told apart by the operation that returned it.
using RecNo = uint32_t;

struct IndexEntry {
  std::string key;  // exactly key_length() bytes
  RecNo recno;
};

// Many entries back to back, as bulk builds pass them around: entry i has
// the key bytes [i * key_length, (i + 1) * key_length) of `keys` and
// recnos[i]. One allocation for all keys instead of one per entry.
struct FlatEntries {
  size_t key_length = 0;
  std::string keys;
  std::vector<RecNo> recnos;

  size_t size() const { return recnos.size(); }
  std::string_view key(size_t i) const {
    return std::string_view(keys).substr(i * key_length, key_length);
  }
};

// `entries` back to back, each key padded with `fill` to the longest key or
// to `min_length`, whichever is more.
inline FlatEntries Flatten(std::vector<IndexEntry> entries, size_t min_length, char fill) {
  FlatEntries flat;
  flat.key_length = min_length;
  for (const IndexEntry& e : entries) flat.key_length = std::max(flat.key_length, e.key.size());
  flat.keys.assign(entries.size() * flat.key_length, fill);
  flat.recnos.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    flat.keys.replace(i * flat.key_length, entries[i].key.size(), entries[i].key);
    flat.recnos.push_back(entries[i].recno);
  }
  return flat;
}

// Whether keys met one after the other keep to an order's sequence:
// ascending by byte (or by the places of `german`), or descending.
class KeySequence {
 public:
  explicit KeySequence(bool descending, const GermanSequence* german = nullptr)
      : descending_(descending), german_(german) {}
  // False when `key` comes before the key seen last. REQUIRES: every key
  // of one length.
  bool Follows(std::string_view key) {
    if (!seen_) {
      last_.assign(key);
      seen_ = true;
      return true;
    }
    const size_t n = std::min(key.size(), last_.size());
    const int c = german_ != nullptr
                      ? CompareGerman(*german_, std::string_view(last_).substr(0, n), key.substr(0, n))
                      : std::memcmp(last_.data(), key.data(), n);
    if (c != 0) std::memcpy(last_.data(), key.data(), std::min(key.size(), last_.size()));
    return descending_ ? c >= 0 : c <= 0;
  }

 private:
  bool descending_;
  const GermanSequence* german_;
  bool seen_ = false;
  std::string last_;
};

struct SeekResult {
  bool found = false;  // an entry whose key begins with the sought key
  RecNo recno = 0;     // where the order now stands; 0 when past the end
};

class IndexOrder {
 public:
  virtual ~IndexOrder() = default;

  virtual const std::string& name() const = 0;  // NTX base name or CDX tag
  virtual const std::string& key_expression() const = 0;
  virtual const std::string& for_expression() const = 0;  // empty when none
  virtual bool descending() const = 0;
  virtual bool unique() const = 0;
  virtual int key_length() const = 0;
  // 'C' text keys; 'N' numeric and 'D' date keys where the format stores
  // them in binary (CDX). NTX keys are always text.
  virtual char key_type() const = 0;
  // Decimals of numeric keys kept as text (NTX: the header's); 0 elsewhere.
  virtual int key_decimals() const { return 0; }

  // Positions on the first entry (in the order's direction) whose key begins
  // with `key` (a shorter key matches by prefix). Not found: positions on the
  // first entry that follows it (the caller decides between soft seek and
  // EOF). With `last`, the last entry that begins with `key`.
  virtual Result<SeekResult> Seek(std::string_view key, bool last) = 0;
  virtual Result<RecNo> First() = 0;
  virtual Result<RecNo> Last() = 0;
  // Next/Prev from the current position; 0 at the end/start.
  virtual Result<RecNo> Next() = 0;
  virtual Result<RecNo> Prev() = 0;
  // Positions on the entry (key, recno); false when the order has no such entry
  // (a record outside the FOR condition, a key changed by another program).
  virtual Result<bool> Locate(std::string_view key, RecNo recno) = 0;
  // The key of record `recno`'s entry, found by walking the whole order
  // (the first in key order when there are several); nullopt when it has
  // none. For a record whose key cannot be made here: another program may
  // have put it in. Reads under the index lock; the position stays.
  virtual Result<std::optional<std::string>> EntryOf(RecNo recno) = 0;
  // Every entry to `visit`: its key as stored (key_length() bytes) and its
  // record number, in one walk of the pages under the index lock; `visit`
  // answers false to stop. A rebuild compares them with the keys it made.
  // Corruption when a page is damaged; NotSupported when a key comes
  // before the one met last (the order is sorted by another rule than the
  // bytes').
  using EntryVisit = std::function<bool(std::string_view key, RecNo recno)>;
  virtual Status VisitEntries(const EntryVisit& visit) = 0;
  // Every entry as the pages hold it, from the first leaf to the last (a
  // descending NTX order stores its keys descending, a CDX tag ascending),
  // whatever sequence they follow: what shows the order's sequence.
  virtual Status VisitStored(const EntryVisit& visit) { return VisitEntries(visit); }
  // From now on the keys of the pages are read in the places of `german`
  // (collation.h) and written back as their bytes, so that the order's
  // searches, judgements and builds follow that sequence; every key given
  // to the order or taken from it is in places (PlacedOrder maps them).
  // Drops what the order cached and its position. nullptr: bytes again.
  virtual Status UsePlaces(const GermanSequence* german) {
    return Status::NotSupported(name() + ": no German sequence");
  }
  // The entries around the place of `key` in the order's sequence, up to
  // `each_way` before it and as many from it on, as the pages hold them:
  // what a first write there is proven against. Under the index lock; the
  // position stays.
  virtual Result<std::vector<IndexEntry>> EntriesNear(std::string_view key, size_t each_way) = 0;

  virtual Status Insert(std::string_view key, RecNo recno) = 0;
  virtual Status Remove(std::string_view key, RecNo recno) = 0;
  // Remove(old_key) and Insert(new_key) as one change: shared, under one
  // index lock and one move of the change mark, so that another program
  // sees the entry under its old key or under its new one.
  virtual Status Replace(std::string_view old_key, std::string_view new_key, RecNo recno) = 0;
  // Replaces every entry by `entries` (any order; sorted here).
  virtual Status Rebuild(std::vector<IndexEntry> entries) = 0;
  virtual Status RebuildFlat(FlatEntries entries) = 0;
  // The record number of the entry `distance` steps after the current one
  // (in the order's direction) when it lies on a page already in memory,
  // else 0. A hint for reading records ahead: reads nothing, moves nothing,
  // takes no lock, and may be stale in shared use.
  virtual RecNo Ahead(size_t distance) const { return 0; }
  // Marks the order on disk as missing a change, after an update of it
  // failed half-way or not at all: every later open refuses it until it is
  // built anew, and this handle refuses further changes.
  virtual Status MarkStale() = 0;
  // Record change marks (change_slots.h). BeginRecordChange comes before
  // the record is written, EndRecordChange once this order holds the
  // change; with `failed` it does not, and the mark stays as the damage
  // mark. Exclusive orders keep the mark from their first change until
  // Flush has written their pages.
  virtual Status BeginRecordChange() = 0;
  virtual Status EndRecordChange(bool failed) = 0;
  // Lets the next Insert or Remove end the record change in the same locked
  // step once this order holds it, saving a lock of its own; should that
  // change fail, the mark stays for EndRecordChange(true).
  virtual void EndRecordChangeWithNext() {}
  // A change in two steps, so that the writes of a record and of all its
  // orders go out in one short burst: another program that opens the files
  // after a writer was killed rarely meets one half-done. Stage takes the
  // index write lock (waiting, or with `wait` false only when it is free:
  // Locked otherwise) and makes the change in memory, removing `old_key`
  // and inserting `new_key` (either may be nullptr); nothing is written.
  // Then either DropStaged forgets it, or WriteStaged writes it and
  // EndStaged (after WriteStaged, failed or not) ends the record change
  // when EndRecordChangeWithNext asked for it and the write went well, and
  // gives the lock up. Only orders opened shared stage (CanStage); without
  // a staged change the other three do nothing.
  // Several moves may be staged as one change (a record's new key and the
  // next appended record's blank one): one lock, one move of the change mark.
  // With `renumber_to`, the entry (old_key, recno) becomes (old_key,
  // renumber_to) and new_key is nullptr: as Remove and Insert, but where
  // nothing lies between the two entries the entry changes in place.
  struct KeyMove {
    const std::string* old_key;
    const std::string* new_key;
    RecNo recno;
    RecNo renumber_to = 0;
    // `recno` is a record just appended: above every record number the
    // order holds (CheckMoves may rely on it for its estimates).
    bool appended = false;
  };
  // Checks `moves` as a change would meet them, changing nothing: every old
  // entry is there (NotFound when not; a unique order may hold its key for
  // another record instead, when the record stands under no other key), and the pages on the way to it and to each new
  // entry's place read soundly (Corruption when not). Whatever it reads
  // stays cached for the change. REQUIRES: no renumbering move.
  virtual Status CheckMoves(const KeyMove* moves, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const KeyMove& m = moves[i];
      if (m.old_key != nullptr) {
        Result<bool> there = Locate(*m.old_key, m.recno);
        if (!there.ok()) return there.status();
        if (!*there && unique()) {
          // The key's entry may be another record's: then the record itself
          // must stand under no other key, which only a walk tells.
          Result<SeekResult> held = Seek(*m.old_key, false);
          if (!held.ok()) return held.status();
          Result<std::optional<std::string>> elsewhere = EntryOf(m.recno);
          if (!elsewhere.ok()) return elsewhere.status();
          *there = held->found && !elsewhere->has_value();
        }
        if (!*there) {
          return Status::NotFound("record " + std::to_string(m.recno) +
                                  " has no entry under the key made here");
        }
      }
      if (m.new_key != nullptr) {
        Result<SeekResult> place = Seek(*m.new_key, false);
        if (!place.ok()) return place.status();
      }
    }
    return Status::Ok();
  }
  // CheckMoves of the one new entry (key, recno) of a record just appended.
  virtual Status CheckAppended(const std::string& key, RecNo recno) {
    const KeyMove move{nullptr, &key, recno, 0, true};
    return CheckMoves(&move, 1);
  }
  // Whether the key of the last sound CheckAppended, for a record appended
  // after it, would pass again: exclusive, where only this handle changes
  // the pages, while every page that check read is unchanged the insert
  // path reads the same (the new record sorts after every entry of its key).
  virtual bool AppendedChecked() const { return false; }
  virtual bool CanStage() const { return false; }
  virtual Status Stage(const KeyMove* moves, size_t count, bool wait) {
    return Status::NotSupported("staged index change");
  }
  Status Stage(const std::string* old_key, const std::string* new_key, RecNo recno, bool wait) {
    const KeyMove move{old_key, new_key, recno};
    return Stage(&move, 1, wait);
  }
  // Once every order of the change is staged: readies the file for the
  // writes (TableFile::PrepareWrite), growing it for new pages, so that the
  // burst waits for nothing.
  virtual void ReadyStaged() {}
  virtual Status WriteStaged() { return Status::Ok(); }
  virtual Status EndStaged() { return Status::Ok(); }
  virtual void DropStaged() {}
  // Not Ok when the open found the order marked: a change of it was cut
  // short, so it may lack records. Everything but a rebuild refuses then.
  virtual const Status& interruption() const = 0;
  // Number of entries; for tests and maintenance, may walk the whole order.
  virtual Result<uint64_t> Count() = 0;
  virtual Status Flush() = 0;
  // Flush without the sync to disk: what is written survives the process
  // being killed, not a power loss. Orders that do not sync in Flush keep
  // this default.
  virtual Status WriteOut() { return Flush(); }
};

}  // namespace plat::table
