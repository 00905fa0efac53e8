#pragma once
// Shared by the index and table fuzz targets. The orders of one index file
// from hostile bytes, each walked both ways, sought, counted, and changed
// by inserts and removes of one key and by removes of entries the file
// held, with every order of the file checked after each change; and the
// check of a table's orders after each change of a record.
// A change reported done must not lose or double an entry: an order that
// read whole before it must hold exactly what it held, changed by it; of
// one that did not read whole, every entry a seek found before is found
// after. Anything else aborts with what was lost. A refused change is no
// finding: the orders are taken as they stand after it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/table/index_order.h"
#include "platform/table/test_orders_check.h"
#include "platform/table/work_area.h"

namespace plat::fuzz {

// Bounds each walk: a damaged order may not end by itself.
inline constexpr int kMaxSteps = 5000;
// Entries of the file removed from each end of an order: enough to empty a
// leaf, so that it borrows from or merges with its neighbour.
inline constexpr size_t kRemovedFromEachEnd = 30;

inline void Walk(table::IndexOrder& order) {
  Result<table::RecNo> r = order.First();
  for (int steps = 0; steps < kMaxSteps && r.ok() && *r != 0; ++steps) r = order.Next();
  r = order.Last();
  for (int steps = 0; steps < kMaxSteps && r.ok() && *r != 0; ++steps) r = order.Prev();
}

// A sum over many entries that does not depend on their sequence: two
// walks that meet the same entries, each as often, give the same sum.
// Cheaper than sorting the entries after every change.
struct EntrySum {
  uint64_t count = 0, a = 0, b = 0;

  static uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return x ^ (x >> 31);
  }
  void Add(std::string_view key, table::RecNo recno, int sign = 1) {
    const uint64_t h = std::hash<std::string_view>{}(key) ^ (uint64_t{recno} * 0x9E3779B97F4A7C15u);
    count += static_cast<uint64_t>(sign);
    a += static_cast<uint64_t>(sign) * Mix(h);
    b += static_cast<uint64_t>(sign) * Mix(h ^ 0x5851F42D4C957F2Du);
  }
  bool operator==(const EntrySum&) const = default;
};

// What a target knows of one order: the entries it holds, changed by every
// change since it last read.
class OrderModel {
 public:
  explicit OrderModel(table::IndexOrder& order) : order_(&order), name_(order.name()) { Read(); }

  table::IndexOrder& order() const { return *order_; }
  // The name of the order, kept: the handle may be closed.
  const std::string& name() const { return name_; }
  // The same order as another handle has it, the file opened again.
  void Rebind(table::IndexOrder& order) { order_ = &order; }
  // The entries known, in no particular order.
  const std::vector<table::IndexEntry>& entries() const { return entries_; }

  // Takes the order as it stands: after a refused change, and at the start.
  void Read() {
    entries_.clear();
    Result<std::vector<table::IndexEntry>> walked =
        table::orders_check::Walked(*order_, kMaxEntries);
    whole_ = walked.ok() && table::CheckEntries(*order_, *walked).ok();
    if (whole_) {
      entries_ = std::move(*walked);
      sum_ = {};
      for (const table::IndexEntry& e : entries_) sum_.Add(e.key, e.recno);
      return;
    }
    // Not whole: the entries a walk met before it failed, as far as a seek
    // finds them, each once.
    std::vector<table::IndexEntry> met;
    (void)order_->VisitEntries([&](std::string_view key, table::RecNo recno) {
      met.push_back({std::string(key), recno});
      return met.size() < kMaxEntries;
    });
    std::sort(met.begin(), met.end(), table::orders_check::Less);
    for (size_t i = 0; i < met.size(); ++i) {
      if (i > 0 && met[i].key == met[i - 1].key && met[i].recno == met[i - 1].recno) continue;
      Result<bool> found = order_->Locate(met[i].key, met[i].recno);
      if (found.ok() && *found) entries_.push_back(std::move(met[i]));
    }
  }

  // After a refused change: the order as it stands, which it should have
  // left as it was.
  void Refused() {
    if (whole_) {
      if (WalkedSum() != sum_) Read();
      return;
    }
    std::erase_if(entries_, [&](const table::IndexEntry& e) {
      Result<bool> found = order_->Locate(e.key, e.recno);
      return !found.ok() || !*found;
    });
  }

  // Before an insert: whether a unique order holds `key` already, so that
  // the insert leaves it as it is.
  bool Holds(const std::string& key) {
    if (!order_->unique()) return false;
    if (whole_) {
      for (const table::IndexEntry& e : entries_) {
        if (e.key == key) return true;
      }
      return false;
    }
    Result<table::SeekResult> held = order_->Seek(key, false);
    return held.ok() && held->found;
  }
  // The order took (key, recno); `held` from Holds before it.
  void Inserted(const std::string& key, table::RecNo recno, bool held) {
    if (held || Find(key, recno) != entries_.end()) return;
    entries_.push_back({key, recno});
    sum_.Add(key, recno);
  }
  void Removed(const std::string& key, table::RecNo recno) {
    if (auto at = Find(key, recno); at != entries_.end()) {
      entries_.erase(at);
      sum_.Add(key, recno, -1);
    }
  }

  // After a change reported done; aborts on a finding. Each change the
  // whole order is walked, and some of its entries sought (the one changed
  // among them); `full` seeks them all and counts.
  void Check(const char* change, const std::string& key, table::RecNo recno,
             bool full = false) const {
    Status s;
    // The full comparison only to name what differs.
    if (whole_ && !full && WalkedSum() != sum_) full = true;
    if (whole_ && full) s = table::CheckEntries(*order_, entries_);
    if (s.ok()) s = table::FindEach(*order_, full ? entries_ : Sample(key, recno));
    if (s.ok()) return;
    std::fprintf(stderr, "%s of record %u under %s in order %s, reported done, left it %s: %s\n",
                 change, recno, table::orders_check::Shown(key).c_str(), order_->name().c_str(),
                 whole_ ? "not whole" : "losing entries a seek found", s.ToString().c_str());
    std::abort();
  }

 private:
  // An order of a fuzzed file holds no more.
  static constexpr size_t kMaxEntries = 100000;
  // Entries sought after each change: seeking them all made a run of a
  // fuzzed CDX take seconds.
  static constexpr size_t kSeeksPerCheck = 16;

  // The sum of one walk of the order; a walk that fails gives none.
  std::optional<EntrySum> WalkedSum() const {
    EntrySum walked;
    const uint64_t limit = 2 * entries_.size() + 64;
    const Status s = order_->VisitEntries([&](std::string_view k, table::RecNo r) {
      walked.Add(k, r);
      return walked.count <= limit;
    });
    if (!s.ok()) return std::nullopt;
    return walked;
  }

  // kSeeksPerCheck entries spread over the order, from another start each
  // time, and (key, recno) when the order should hold it.
  std::vector<table::IndexEntry> Sample(const std::string& key, table::RecNo recno) const {
    std::vector<table::IndexEntry> sample;
    if (entries_.empty()) return sample;
    const size_t stride = std::max<size_t>(1, entries_.size() / kSeeksPerCheck);
    for (size_t i = checks_++ % stride; i < entries_.size(); i += stride) {
      sample.push_back(entries_[i]);
    }
    for (const table::IndexEntry& e : entries_) {
      if (e.recno == recno && e.key == key) {
        sample.push_back(e);
        break;
      }
    }
    return sample;
  }

  std::vector<table::IndexEntry>::iterator Find(const std::string& key, table::RecNo recno) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const table::IndexEntry& e) {
      return e.recno == recno && e.key == key;
    });
  }

  table::IndexOrder* order_;
  std::string name_;
  bool whole_ = false;
  std::vector<table::IndexEntry> entries_;
  EntrySum sum_;               // of entries_, while whole_
  mutable size_t checks_ = 0;  // where the next Sample starts
};

enum class Step { kInsert, kRemove };

// One change of `models[i]`'s order, then every order checked (a change of
// one tag may reach the pages of another).
// Answers false when the change was refused.
template <typename Change>
bool Changed(std::vector<OrderModel>& models, size_t i, Step step, const std::string& key,
             table::RecNo recno, Change change) {
  const bool insert = step == Step::kInsert;
  const bool held = insert && models[i].Holds(key);
  const Status s = change();
  if (!s.ok()) {
    for (OrderModel& m : models) m.Refused();
    return false;
  }
  if (insert) {
    models[i].Inserted(key, recno, held);
  } else {
    models[i].Removed(key, recno);
  }
  for (const OrderModel& m : models) m.Check(insert ? "insert" : "remove", key, recno);
  return true;
}

// The orders of a file after ExerciseOrders.
struct Exercised {
  std::vector<OrderModel> models;
  bool refused = false;  // a change was
};

inline Exercised ExerciseOrders(const std::vector<table::IndexOrder*>& orders) {
  for (table::IndexOrder* order : orders) {
    Walk(*order);
    (void)order->Seek("1", false);
    (void)order->Seek("1", true);
    (void)order->Count();
  }
  Exercised run;
  std::vector<OrderModel>& models = run.models;
  for (table::IndexOrder* order : orders) models.emplace_back(*order);
  for (size_t i = 0; i < models.size(); ++i) {
    table::IndexOrder& order = models[i].order();
    const std::string key(static_cast<size_t>(order.key_length()), 'M');
    for (table::RecNo recno = 1; recno <= 40; ++recno) {
      run.refused |=
          !Changed(models, i, Step::kInsert, key, recno, [&] { return order.Insert(key, recno); });
    }
    (void)order.Locate(key, 3);
    (void)order.Next();
    for (table::RecNo recno = 1; recno <= 40; recno += 2) {
      run.refused |=
          !Changed(models, i, Step::kRemove, key, recno, [&] { return order.Remove(key, recno); });
    }
    // Entries the file held, from both ends, as the order knows them now.
    std::vector<table::IndexEntry> known = models[i].entries();
    std::sort(known.begin(), known.end(),
              [&](const table::IndexEntry& a, const table::IndexEntry& b) {
                return order.descending() ? b.key < a.key : a.key < b.key;
              });
    const size_t head = std::min(known.size(), kRemovedFromEachEnd);
    std::vector<table::IndexEntry> gone(known.begin(), known.begin() + head);
    const size_t tail_from = std::max(head, known.size() - head);
    for (size_t k = known.size(); k > tail_from; --k) gone.push_back(known[k - 1]);
    for (const table::IndexEntry& e : gone) {
      run.refused |= !Changed(models, i, Step::kRemove, e.key, e.recno,
                              [&] { return order.Remove(e.key, e.recno); });
    }
    Walk(order);
  }
  for (const OrderModel& m : models) m.Check("the last change", "", 0, true);
  return run;
}

// The file written (`flushed`), its handle closed, and opened again
// (`opened`, its orders `again`): once every change was reported done, it
// opens, and every order holds what it held in the handle that changed it.
inline void CheckReopened(Exercised& run, const Status& flushed, const Status& opened,
                          const std::vector<table::IndexOrder*>& again) {
  if (run.refused || !flushed.ok()) return;
  if (!opened.ok()) {
    std::fprintf(stderr, "every change reported done, and the file no longer opens: %s\n",
                 opened.ToString().c_str());
    std::abort();
  }
  for (OrderModel& m : run.models) {
    const auto same = std::find_if(again.begin(), again.end(),
                                   [&](table::IndexOrder* o) { return o->name() == m.name(); });
    if (same == again.end()) {
      std::fprintf(stderr, "every change reported done, and order %s is gone from the file\n",
                   m.name().c_str());
      std::abort();
    }
    m.Rebind(**same);
    m.Check("the file opened again after the last change", "", 0, true);
  }
}

// The check of a table's orders: an order the engine keeps, and a record
// whose key cannot be made here, are no findings.
inline constexpr table::OrdersCheckOptions kTableCheck{.skip_kept = true, .skip_unkeyable = true};

// After a change of `a` (its final status `change`, nothing pending): when
// its orders were whole before a change reported done, they are whole after
// it, or this aborts. `whole` says whether they were, and becomes whether
// they are.
inline void CheckTableChange(table::WorkArea& a, bool* whole, const Status& change,
                             const char* what) {
  const Status now = table::CheckOrdersWhole(a, kTableCheck);
  if (*whole && change.ok() && !now.ok()) {
    std::fprintf(stderr, "%s, reported done, left the orders of %s not whole: %s\n", what,
                 a.alias().c_str(), now.ToString().c_str());
    std::abort();
  }
  *whole = now.ok();
}

}  // namespace plat::fuzz
