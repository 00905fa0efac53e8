#pragma once
// Whether orders hold what they should, for the tests and the fuzz targets
// alike (so no test framework here): one order's entries against the
// entries it should hold, and every order of a work area against its
// records. A finding is a Status naming the order and the record; a page
// that does not read is one too.
// Each check reads the order twice: one walk of all its pages
// (VisitEntries), and a seek of every entry it should hold (Locate), since
// a walk along the leaves and a descent from the root can disagree.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/table/index_order.h"
#include "platform/table/work_area.h"

namespace plat::table {

namespace orders_check {

// A key for a message: printable bytes as they are, others as \xNN.
inline std::string Shown(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : key) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return "\"" + out + "\"";
}

inline std::string Named(const IndexOrder& index, RecNo recno) {
  return "order " + index.name() + ", record " + std::to_string(recno);
}

// `key` as the order stores it: cut or padded to its key length, with
// blanks (text keys) or zero bytes (binary ones), as its inserts do.
inline std::string Stored(const IndexOrder& index, std::string key) {
  key.resize(static_cast<size_t>(index.key_length()), index.key_type() == 'C' ? ' ' : '\0');
  return key;
}

inline bool Less(const IndexEntry& a, const IndexEntry& b) {
  return a.recno != b.recno ? a.recno < b.recno : a.key < b.key;
}

// Every entry of one walk of `index`; Corruption past `limit` entries, so
// that a walk in a circle ends.
inline Result<std::vector<IndexEntry>> Walked(IndexOrder& index, size_t limit) {
  std::vector<IndexEntry> entries;
  bool over = false;
  const Status s = index.VisitEntries([&](std::string_view key, RecNo recno) {
    if (entries.size() >= limit) return !(over = true);
    entries.push_back({std::string(key), recno});
    return true;
  });
  if (!s.ok())
    return Status::Corruption("order " + index.name() + " does not read: " + s.message());
  if (over) {
    return Status::Corruption("order " + index.name() + " holds more than " +
                              std::to_string(limit) + " entries");
  }
  return entries;
}

// The first difference between the entries walked and those expected,
// both sorted by Less.
inline Status Compare(const IndexOrder& index, const std::vector<IndexEntry>& walked,
                      const std::vector<IndexEntry>& expected) {
  size_t w = 0, e = 0;
  while (w < walked.size() || e < expected.size()) {
    if (e == expected.size() || (w < walked.size() && Less(walked[w], expected[e]))) {
      const IndexEntry& extra = walked[w];
      const bool twice = w > 0 && walked[w - 1].recno == extra.recno;
      return Status::Corruption(Named(index, extra.recno) + (twice ? " stands twice, now" : "") +
                                " under " + Shown(extra.key) + ", which is not its key");
    }
    if (w == walked.size() || Less(expected[e], walked[w])) {
      return Status::Corruption(Named(index, expected[e].recno) + " is missing under its key " +
                                Shown(expected[e].key));
    }
    ++w;
    ++e;
  }
  return Status::Ok();
}

}  // namespace orders_check

// Every entry in `entries` is found by a seek of its key and record.
inline Status FindEach(IndexOrder& index, const std::vector<IndexEntry>& entries) {
  for (const IndexEntry& e : entries) {
    Result<bool> found = index.Locate(e.key, e.recno);
    if (!found.ok()) {
      return Status::Corruption(orders_check::Named(index, e.recno) + ": the seek of " +
                                orders_check::Shown(e.key) + " fails: " + found.status().message());
    }
    if (!*found) {
      return Status::Corruption(orders_check::Named(index, e.recno) + " is not found under " +
                                orders_check::Shown(e.key) +
                                ", though a walk of the order meets it");
    }
  }
  return Status::Ok();
}

// `index` holds exactly the entries `expected` (in any order; an entry as
// often as it stands there), by a walk and by a seek of each; its count
// agrees.
inline Status CheckEntries(IndexOrder& index, std::vector<IndexEntry> expected) {
  Result<std::vector<IndexEntry>> walked = orders_check::Walked(index, 2 * expected.size() + 64);
  if (!walked.ok()) return walked.status();
  std::sort(walked->begin(), walked->end(), orders_check::Less);
  std::sort(expected.begin(), expected.end(), orders_check::Less);
  Status s = orders_check::Compare(index, *walked, expected);
  if (!s.ok()) return s;
  s = FindEach(index, expected);
  if (!s.ok()) return s;
  Result<uint64_t> count = index.Count();
  if (!count.ok())
    return Status::Corruption("order " + index.name() +
                              " does not count: " + count.status().message());
  if (*count != expected.size()) {
    return Status::Corruption("order " + index.name() + " counts " + std::to_string(*count) +
                              " entries, its walk " + std::to_string(expected.size()));
  }
  return Status::Ok();
}

struct OrdersCheckOptions {
  // A kept order is left out; otherwise it is a finding.
  bool skip_kept = false;
  // A record whose key cannot be made here may stand under one key of any
  // form, or under none; otherwise it is a finding.
  bool skip_unkeyable = false;
};

// Every order of `a` that it follows against its records: each record
// (deleted ones too) stands under the key made for it, once, unless FOR
// leaves it out, and nothing else stands there. A unique order holds, for
// a key, the record that brought it first, and may hold none once that
// record has moved on: there each entry is a record under its own key, and
// no key or record stands twice.
// Moves the area; the order and record it stood on are set again.
// REQUIRES: nothing pending in the area (commit first).
inline Status CheckOrdersWhole(WorkArea& a, const OrdersCheckOptions& options = {}) {
  Result<uint32_t> count = a.RecordCount();
  if (!count.ok()) return count.status();
  const int was_order = a.order();
  const RecNo was_recno = a.recno();
  Status s;
  for (int number = 1; s.ok() && number <= a.order_count(); ++number) {
    if (const KeptOrder* kept = a.KeptOrderAt(number); kept != nullptr) {
      if (!options.skip_kept)
        s = Status::AccessDenied("order " + kept->name + " is kept: " + kept->why);
      continue;
    }
    s = a.SetOrder(number);
    if (!s.ok()) break;
    IndexOrder& index = *a.OrderAt(number).index;
    // Per record its key; nullopt for none (FOR), or for none made here.
    std::vector<std::optional<std::string>> keys(size_t{*count} + 1);
    std::vector<bool> unkeyable(size_t{*count} + 1, false);
    std::vector<IndexEntry> expected;
    for (RecNo recno = 1; s.ok() && recno <= *count; ++recno) {
      s = a.Goto(recno);
      if (!s.ok()) break;
      Result<std::string> key = a.KeyValue();
      if (!key.ok()) {
        if (options.skip_unkeyable) {
          unkeyable[recno] = true;
          continue;
        }
        s = Status::InvalidArgument(orders_check::Named(index, recno) +
                                    ": no key: " + key.status().message());
        break;
      }
      if (key->empty()) continue;  // FOR leaves it out
      keys[recno] = orders_check::Stored(index, std::move(*key));
      expected.push_back({*keys[recno], recno});
    }
    if (!s.ok()) break;
    Result<std::vector<IndexEntry>> walked = orders_check::Walked(index, 2 * size_t{*count} + 64);
    if (!walked.ok()) {
      s = walked.status();
      break;
    }
    // Entries of records without a key made here: at most one each.
    std::vector<bool> met(size_t{*count} + 1, false);
    std::vector<IndexEntry> rest;
    for (IndexEntry& e : *walked) {
      if (e.recno == 0 || e.recno > *count || !unkeyable[e.recno]) {
        rest.push_back(std::move(e));
        continue;
      }
      if (met[e.recno]) {
        s = Status::Corruption(orders_check::Named(index, e.recno) + " stands twice");
        break;
      }
      met[e.recno] = true;
    }
    if (!s.ok()) break;
    std::sort(rest.begin(), rest.end(), orders_check::Less);
    if (!index.unique()) {
      std::sort(expected.begin(), expected.end(), orders_check::Less);
      s = orders_check::Compare(index, rest, expected);
      if (s.ok()) s = FindEach(index, expected);
      if (s.ok()) {
        Result<uint64_t> entries = index.Count();
        if (!entries.ok()) {
          s = entries.status();
        } else if (*entries != walked->size()) {
          s = Status::Corruption("order " + index.name() + " counts " + std::to_string(*entries) +
                                 " entries, its walk " + std::to_string(walked->size()));
        }
      }
      continue;
    }
    std::vector<std::string_view> held;
    for (size_t i = 0; s.ok() && i < rest.size(); ++i) {
      const IndexEntry& e = rest[i];
      if (e.recno == 0 || e.recno > *count || !keys[e.recno] || *keys[e.recno] != e.key) {
        s = Status::Corruption(orders_check::Named(index, e.recno) + " stands under " +
                               orders_check::Shown(e.key) + ", which is not its key");
      } else if (i > 0 && rest[i - 1].recno == e.recno) {
        s = Status::Corruption(orders_check::Named(index, e.recno) + " stands twice");
      }
      held.push_back(e.key);
    }
    if (!s.ok()) break;
    std::sort(held.begin(), held.end());
    if (const auto twice = std::adjacent_find(held.begin(), held.end()); twice != held.end()) {
      s = Status::Corruption("unique order " + index.name() + " holds " +
                             orders_check::Shown(*twice) + " for two records");
      break;
    }
    s = FindEach(index, rest);
  }
  // Back where the area stood; a failure to get there is the check's own.
  Status back = a.SetOrder(was_order);
  if (!back.ok() && a.KeptOrderAt(was_order) != nullptr) back = Status::Ok();
  if (back.ok() && was_recno >= 1 && was_recno <= *count) back = a.Goto(was_recno);
  return s.ok() ? back : s;
}

}  // namespace plat::table
