// TableOrders: what every order is asked before a change is written, and
// the refusals that keep an order as it stands. The rules, one a line:
//  WriteRefusal: any write while an order is kept or the table's own CDX
//    was skipped
//  Check: a change whose old entry is not under our key, or whose pages on
//    the way do not read soundly (each order's CheckMoves)
//  Prove: an order's first write in an open among entries of another
//    sequence or another key than ours for their records
//  ProveChange: Prove for every order a change moves, and a record our FOR
//    leaves out that the order holds anyway
//  ProveAppendAnew: ProveChange of an append and of the change before it
//  CheckAppend: an exclusive append whose insert path does not check sound
//    (each order's CheckAppended)
//  CheckSeek: an order's first seek in an open among entries out of our
//    sequence
//  RefuseRead: a read an order refused (another sequence, a damaged page)
//    answered "not found"
// Refuse and KeepRefusing keep the order from then on (Kept()) and name it.
#include "platform/table/table_orders.h"

#include <algorithm>

#include "platform/base/thread_settings.h"
#include "platform/table/placed_order.h"
#include "platform/table/record_view.h"

namespace plat::table {
namespace {

// Entries read either side of an order's first write in an open: about a
// leaf's worth.
constexpr size_t kProofEntries = 24;

// The German sequence of the tables' code page.
const GermanSequence& TablesGerman() {
  return German(CurrentSettings().charset_ansi ? CodePage::k1252 : CodePage::k850);
}

const GermanSequence* GermanOf(const Order& order) { return order.german; }

}  // namespace

Status TableOrders::WriteRefusal() const {
  if (kept_.empty() && skipped_structural_.empty()) return Status::Ok();  // every write asks
  const std::string table = dbf_.path().filename().string();
  if (!kept_.empty()) {
    const KeptOrder& k = kept_.front();
    std::string more;
    if (kept_.size() > 1) more = " and " + std::to_string(kept_.size() - 1) + " more";
    return Status::AccessDenied(table + ": read-only, order " + k.name + " of " + k.file.string() +
                                more + " cannot be kept in step here (" + k.why + ")");
  }
  if (!skipped_structural_.empty()) {
    return Status::AccessDenied(table + ": read-only, opened without its index " +
                                skipped_structural_.string() + ", whose tags would miss the change");
  }
  return Status::Ok();
}

// Every old entry of `change` where the key we make says, and the pages on
// the way to it and to each new entry's place readable, without a change.
// Exclusive, every page read stays cached for the change itself.
Status TableOrders::Check(const Change& change) {
  for (size_t i = 0, n = orders_.size(); i < n; ++i) {
    const std::optional<std::string>& before = change.before[i];
    const std::optional<std::string>& after = change.after[i];
    if (before == after) continue;
    const IndexOrder::KeyMove move{before ? &*before : nullptr, after ? &*after : nullptr,
                                   change.recno, 0, change.appended};
    Status s = orders_[i].index->CheckMoves(&move, 1);
    if (!s.ok()) return Refuse(i, change.recno, s);
  }
  return Status::Ok();
}

// A change order `i` cannot take, found before anything was written. An
// order that holds the record under another key than ours, or whose pages
// are damaged, is kept as it stands from now on: named, and no write goes
// through it.
Status TableOrders::Refuse(size_t i, RecNo recno, const Status& why) {
  added_.recno = 0;  // the orders change
  const Status::Kind kind = why.kind();
  // A page whose keys run in another sequence than ours: a write there
  // would put the key in a wrong place.
  if (kind == Status::Kind::kNotSupported) return KeepRefusing(i, kOtherSequence, true);
  if (kind != Status::Kind::kNotFound && kind != Status::Kind::kCorruption) return why;
  const std::string table = dbf_.path().filename().string();
  const std::string what = kind == Status::Kind::kNotFound
                               ? "Satz " + std::to_string(recno) + " von " + table +
                                     " steht unter einem anderen Schlüssel als dem hier gebildeten"
                               : "beschädigt: " + why.message();
  return KeepRefusing(i, what, kind == Status::Kind::kNotFound);
}

Status TableOrders::KeepRefusing(size_t i, const std::string& what, bool foreign) {
  added_.recno = 0;  // the orders change
  const Order& order = orders_[i];
  const std::filesystem::path file = order.file;
  const std::string name = order.index->name();
  // Its mark, if any, stays in marked_: the caller ends it with the others.
  Keep(i, what, 0);
  const std::string message = file.string() + " (" + name + "): " + what +
                              "; der Index bleibt, wie er ist, die Änderung wird nicht geschrieben";
  return foreign ? Status::AccessDenied(message) : Status::Corruption(message);
}

// A change checks its own record's old entry only: where the other
// program's form of a key is alike ours for that record (a blank date, a
// name without umlauts, a new record's blank keys), our key would go in
// among keys of another form or sequence. So the first write through each
// order reads the entries where it goes, and the records they name.
Status TableOrders::Prove(size_t i, const std::string& key, RecNo unread) {
  if (orders_[i].proven) return Status::Ok();
  Status followed = FollowAt(i);
  if (followed.kind() == Status::Kind::kNotSupported) return KeepRefusing(i, kOtherSequence, true);
  if (!followed.ok()) return Refuse(i, 0, followed);
  Order& order = orders_[i];
  Result<std::vector<IndexEntry>> near = order.index->EntriesNear(key, kProofEntries);
  if (!near.ok()) return Refuse(i, 0, near.status());
  const size_t length = static_cast<size_t>(order.index->key_length());
  const bool binary = order.key_spec.format == IndexFormat::kCdx &&
                      (order.key_spec.type == 'N' || order.key_spec.type == 'D');
  Result<uint32_t> count = dbf_.RefreshCount();
  if (!count.ok()) return count.status();
  const std::string table = dbf_.path().filename().string();
  KeySequence sequence(order.index->descending(), GermanOf(order));
  std::string record;
  std::optional<std::string> ours;
  for (const IndexEntry& e : *near) {
    if (e.key.size() != length || !sequence.Follows(e.key)) {
      return KeepRefusing(i, kOtherSequence, true);
    }
    // Beyond the table: damage, or a record not counted yet; a rebuild
    // tells which.
    if (e.recno == 0 || e.recno > *count || e.recno == unread) continue;
    Status s = dbf_.ReadRecord(e.recno, record);
    if (!s.ok()) return s;
    const RecordView view(dbf_.header(), record, memo_, e.recno);
    if (!KeyFor(order, view, &ours).ok()) continue;  // no key made here: nothing to compare
    if (!ours) {
      return KeepRefusing(i,
                          "Satz " + std::to_string(e.recno) + " von " + table +
                              " steht im Index, den die Bedingung hier ausschließt",
                          true);
    }
    ours->resize(length, binary ? '\0' : ' ');
    if (*ours != e.key) {
      return KeepRefusing(i,
                          "Satz " + std::to_string(e.recno) + " von " + table +
                              " steht unter einem anderen Schlüssel als dem hier gebildeten",
                          true);
    }
  }
  order.proven = true;
  return Status::Ok();
}

Status TableOrders::CheckSeek(int number, std::string_view key) {
  const size_t i = static_cast<size_t>(places_[number - 1].order);
  if (orders_[i].sought) return Status::Ok();
  for (bool again = true;; again = false) {
    Order& order = orders_[i];
    Result<std::vector<IndexEntry>> near = order.index->EntriesNear(key, kProofEntries);
    bool in_sequence = near.ok();
    if (near.ok()) {
      const size_t length = static_cast<size_t>(order.index->key_length());
      // Through a PlacedOrder the keys come back as bytes: judged in places.
      KeySequence sequence(order.index->descending(), GermanOf(order));
      for (const IndexEntry& e : *near) {
        in_sequence = in_sequence && e.key.size() == length && sequence.Follows(e.key);
      }
    } else if (near.status().kind() != Status::Kind::kNotSupported) {
      return RefuseRead(number, near.status());
    }
    if (in_sequence) break;
    // Out of the bytes' order here: the whole order shows which it keeps.
    if (!again || order.collation != Collation::kUnknown) {
      return RefuseRead(number, near.ok() ? Status::NotSupported(kOtherSequence) : near.status());
    }
    Status f = FollowAt(i);
    if (!f.ok()) return RefuseRead(number, f);
  }
  orders_[i].sought = true;
  return Status::Ok();
}

Status TableOrders::Follow(int number) {
  if (number < 1 || number > size() || places_[number - 1].order < 0) return Status::Ok();
  return FollowAt(static_cast<size_t>(places_[number - 1].order));
}

Status TableOrders::FollowAt(size_t i) {
  Order& order = orders_[i];
  if (order.collation != Collation::kUnknown) return Status::Ok();
  if (order.key_spec.type != 'C') {
    // Numbers, dates and logicals: bytes below 0x80, or binary.
    order.collation = Collation::kBytes;
    return Status::Ok();
  }
  const GermanSequence& german = TablesGerman();
  // A descending NTX stores its keys descending, a CDX tag ascending.
  const bool stored_descending =
      order.key_spec.format == IndexFormat::kNtx && order.index->descending();
  bool bytes = true, in_german = true, first = true;
  std::string last;
  Status walked = order.index->VisitStored([&](std::string_view key, RecNo) {
    if (!first && key.size() == last.size()) {
      // Two keys differ in the two sequences only by their first
      // differing byte: its order there decides for each.
      const auto at = std::mismatch(key.begin(), key.end(), last.begin());
      if (at.first != key.end()) {
        const uint8_t before = static_cast<uint8_t>(*at.second);
        const uint8_t now = static_cast<uint8_t>(*at.first);
        const uint8_t p_before = german.place[before], p_now = german.place[now];
        bytes = bytes && (stored_descending ? before > now : before < now);
        in_german = in_german && (stored_descending ? p_before > p_now : p_before < p_now);
        std::copy(at.first, key.end(), last.begin() + (at.first - key.begin()));
      }
    } else {
      last.assign(key);
      first = false;
    }
    return bytes || in_german;
  });
  if (!bytes && !in_german && walked.ok()) {
    // Keys in neither sequence: another program's rule, or pages in wrong
    // places, which the judged walk names as damage.
    walked = order.index->VisitEntries([](std::string_view, RecNo) { return true; });
    if (walked.ok() || walked.kind() == Status::Kind::kNotSupported) {
      return Status::NotSupported(kOtherSequence);
    }
  }
  if (walked.kind() == Status::Kind::kCorruption) {
    // A damaged or marked order shows no sequence: it takes the rule, and
    // the reads and changes judge it page by page as they meet it, name the
    // damage and keep the order; a rebuild makes it in the rule's sequence.
    return Settle(order, RuleFor(order.key_spec));
  }
  if (!walked.ok()) return walked;
  if (bytes && in_german) return Settle(order, RuleFor(order.key_spec));
  return Settle(order, bytes ? Collation::kBytes : Collation::kGerman);
}

IndexOrder* TableOrders::Own(const Order& order) {
  return order.collation == Collation::kGerman ? static_cast<PlacedOrder*>(order.index)->inner()
                                               : order.index;
}

Collation TableOrders::RuleFor(const KeySpec& key_spec) {
  return key_spec.type == 'C' && CurrentSettings().german_sequence ? Collation::kGerman
                                                                    : Collation::kBytes;
}

Status TableOrders::Settle(Order& order, Collation collation) {
  if (order.key_spec.type != 'C') collation = Collation::kBytes;
  if (collation != Collation::kGerman) {
    order.collation = Collation::kBytes;
    return Status::Ok();
  }
  const GermanSequence& german = TablesGerman();
  if (order.collation == Collation::kGerman && order.german == &german) return Status::Ok();
  Status s = order.index->UsePlaces(&german);
  if (!s.ok()) return s;
  placed_.push_back(std::make_unique<PlacedOrder>(order.index, german));
  order.index = placed_.back().get();
  order.collation = Collation::kGerman;
  order.german = &german;
  order.sought = false;
  order.proven = false;
  return Status::Ok();
}

Status TableOrders::FollowAll() {
  for (size_t i = 0; i < orders_.size(); ++i) {
    Status s = FollowAt(i);
    if (s.ok()) continue;
    if (s.kind() == Status::Kind::kNotSupported) return KeepRefusing(i, kOtherSequence, true);
    return Refuse(i, 0, s);
  }
  followed_all_ = true;
  return Status::Ok();
}

Status TableOrders::RefuseRead(int number, const Status& why) {
  const Status::Kind kind = why.kind();
  if (kind != Status::Kind::kNotSupported && kind != Status::Kind::kCorruption) return why;
  if (number < 1 || number > size() || places_[number - 1].order < 0) return why;
  const size_t i = static_cast<size_t>(places_[number - 1].order);
  const std::string file = orders_[i].file.string(), name = orders_[i].index->name();
  const bool other_sequence = kind == Status::Kind::kNotSupported;
  const std::string what = other_sequence ? kOtherSequence : "beschädigt: " + why.message();
  added_.recno = 0;  // the orders change
  Keep(i, what, 0);
  const std::string message = file + " (" + name + "): " + what + "; der Index bleibt, wie er ist";
  return other_sequence ? Status::NotSupported(message) : Status::Corruption(message);
}

Status TableOrders::ProveAppendAnew(const std::string& record, const Change* pending) {
  if (mode_ != ShareMode::kShared) return Status::Ok();
  if (pending != nullptr && (!proven_all_ || pending->any_outside)) {
    Status s = ProveChange(*pending);
    if (!s.ok()) return s;
  }
  if (proven_all_) return Status::Ok();
  // A key that cannot be made refuses the append itself.
  if (!Keys(dbf_.record_count() + 1, nullptr, record, &proving_).ok()) return Status::Ok();
  return ProveChange(proving_);
}

bool TableOrders::NeedsProof(const Change& change) const {
  if (proven_all_) return false;
  for (size_t i = 0; i < orders_.size() && i < change.before.size(); ++i) {
    if (!orders_[i].proven && change.before[i] != change.after[i]) return true;
  }
  return false;
}

Status TableOrders::ProveChange(const Change& change) {
  bool all = true;
  for (size_t i = 0; i < orders_.size() && i < change.before.size(); ++i) {
    const std::optional<std::string>& before = change.before[i];
    const std::optional<std::string>& after = change.after[i];
    if (change.any_outside && !orders_[i].condition.empty() && i < change.outside.size() &&
        change.outside[i]) {
      Result<bool> held = orders_[i].index->Locate(*change.outside[i], change.recno);
      if (!held.ok()) return Refuse(i, change.recno, held.status());
      if (*held) {
        return KeepRefusing(i,
                            "Satz " + std::to_string(change.recno) + " von " +
                                dbf_.path().filename().string() +
                                " steht im Index, den die Bedingung hier ausschließt",
                            true);
      }
    }
    if (orders_[i].proven) continue;
    if (before == after) {
      all = false;
      continue;
    }
    Status s = Prove(i, after ? *after : *before, change.before_unread ? change.recno : 0);
    if (!s.ok()) return s;
  }
  proven_all_ = all && change.before.size() >= orders_.size();
  return Status::Ok();
}

Status TableOrders::CheckAppend(RecNo recno, const std::string& record) {
  if (mode_ != ShareMode::kExclusive || orders_.empty()) return Status::Ok();
  if (!followed_all_) {
    Status f = FollowAll();
    if (!f.ok()) return f;
  }
  // Keys straight from the field bytes, without FOR, are the same for every
  // append of the blank record: made once for these orders.
  bool same = appending_orders_.size() == orders_.size();
  for (size_t i = 0, n = orders_.size(); same && i < n; ++i) {
    same = appending_orders_[i] == orders_[i].index && orders_[i].direct &&
           orders_[i].condition.empty();
  }
  if (!same) {
    // New keys: each order checks its own anew.
    appending_orders_.clear();
    if (!Keys(recno, nullptr, record, &appending_).ok()) return Status::Ok();
    for (const Order& order : orders_) appending_orders_.push_back(order.index);
  }
  for (size_t i = 0, n = orders_.size(); i < n; ++i) {
    if (!appending_.after[i] || (same && orders_[i].index->AppendedChecked())) continue;
    if (!orders_[i].proven) {
      Status s = Prove(i, *appending_.after[i]);
      if (!s.ok()) {
        appending_orders_.clear();
        return s;
      }
    }
    Status s = orders_[i].index->CheckAppended(*appending_.after[i], recno);
    if (!s.ok()) return Refuse(i, recno, s);
  }
  return Status::Ok();
}

}  // namespace plat::table
