// TableOrders: a record change carried into every order: the marks, the
// staged burst of a shared write, the order-by-order way after the record.
#include "platform/table/table_orders.h"

#include <algorithm>

namespace plat::table {

Status TableOrders::BeginAppend() {
  if (!followed_all_) {
    Status f = FollowAll();
    if (!f.ok()) return f;
  }
  for (Order& order : orders_) {
    Status s = Mark(order.index);
    if (!s.ok()) {
      (void)EndChange({});
      return s;
    }
  }
  return Status::Ok();
}

namespace {

[[gnu::noinline]] Status TableOrdersMarkAnew(std::vector<IndexOrder*>& marked, IndexOrder* index) {
  Status s = index->BeginRecordChange();
  if (s.ok()) marked.push_back(index);
  return s;
}

}  // namespace

Status TableOrders::Mark(IndexOrder* index) {
  // Most often marked already, by the append the change fills in.
  if (std::find(marked_.begin(), marked_.end(), index) != marked_.end()) return Status::Ok();
  return TableOrdersMarkAnew(marked_, index);
}

Status TableOrders::EndChange(const std::vector<IndexOrder*>& failed) {
  Status first;
  for (IndexOrder* index : marked_) {
    const bool kept = std::find(failed.begin(), failed.end(), index) != failed.end();
    Status s = index->EndRecordChange(kept);
    if (first.ok() && !s.ok()) first = s;
  }
  marked_.clear();
  return first;
}

Status TableOrders::Update(const Change& change, RecordWrite write_record,
                           bool carry_marks) {
  // The record changes: the keys of its append no longer describe it.
  if (change.recno == added_.recno) added_.recno = 0;
  const bool carry = carry_marks && mode_ == ShareMode::kShared;
  if (!followed_all_) {
    Status f = FollowAll();
    if (!f.ok()) {
      (void)EndChange({});
      return f;
    }
  }
  if (!proven_all_ || change.any_outside) {
    Status proven = ProveChange(change);
    if (!proven.ok()) {
      (void)EndChange({});
      return proven;
    }
  }
  // Exclusive, nobody else changes the orders: each is checked first, before
  // its mark, and a refusal leaves every file as it was.
  if (mode_ == ShareMode::kExclusive && !orders_.empty()) {
    Status checked = Check(change);
    if (!checked.ok()) {
      (void)EndChange({});
      return checked;
    }
  }
  for (size_t i = 0, n = orders_.size(); i < n; ++i) {
    if (change.before[i] == change.after[i]) continue;
    // Marked before the record is written: a writer killed in between
    // leaves the mark, and the next open rebuilds the order.
    Status s = Mark(orders_[i].index);
    if (!s.ok()) {
      (void)EndChange({});
      return s;
    }
  }
  // Shared, the change is made in every order's pages in memory, under
  // their locks, before the record is written: an old entry that is not
  // there or a damaged page refuses it with nothing written.
  bool staged = false;
  if (mode_ == ShareMode::kShared) {
    Result<bool> stage = StageWaiting(&change, carry);
    Status checked = stage.status();
    staged = stage.ok() && *stage;
    // Locks stayed busy: checked under each order's own lock, then changed
    // one by one after the record, as before.
    if (stage.ok() && !staged) checked = Check(change);
    if (!checked.ok()) {
      (void)EndChange({});
      return checked;
    }
  }
  Status written = write_record();
  if (!written.ok()) {
    // Part of the record may be on disk: the marks stay as damage marks.
    if (staged) {
      for (size_t i = 0; i < orders_.size(); ++i) orders_[i].index->DropStaged();
    }
    std::vector<IndexOrder*> all = marked_;
    (void)EndChange(all);
    return written;
  }
  std::vector<Status> applied;  // staged only: no allocation per change otherwise
  if (staged) {
    applied.resize(orders_.size());
    // The record is out: every order's pages follow at once, and only then
    // go the marks and the locks.
    for (size_t i = 0; i < orders_.size(); ++i) applied[i] = orders_[i].index->WriteStaged();
    for (size_t i = 0; i < orders_.size(); ++i) {
      Status e = orders_[i].index->EndStaged();
      if (applied[i].ok()) applied[i] = e;
    }
  }
  Status first;
  std::vector<IndexOrder*> failed;
  for (size_t i = 0, n = orders_.size(); i < n; ++i) {
    Order& order = orders_[i];
    // A fresh Status each time: assigning one costs more than the good case.
    Status s = staged ? std::move(applied[i]) : ApplyOne(order, change, i, carry);
    if (s.ok()) continue;
    // The record is written already: this order now lacks its change. It is
    // marked so that nobody trusts it until it is rebuilt, and the other
    // orders still get theirs.
    (void)order.index->MarkStale();
    failed.push_back(order.index);
    if (first.ok()) first = s;
  }
  if (carry && first.ok()) return Status::Ok();  // the marks go on to the append
  Status ended = EndChange(failed);
  if (!first.ok()) return first;
  return ended;
}

Result<bool> TableOrders::StageWaiting(const Change* change, bool keep_mark) {
  if (mode_ != ShareMode::kShared) return false;
  // Only one lock is waited for at a time, with none held: another lock
  // could be held by a writer that waits for one of ours. Each round waits
  // for the lock that was busy in the last.
  int wait_for = -1;
  for (int round = 0; round < kStageRounds; ++round) {
    Result<bool> staged = Stage(change, nullptr, keep_mark, wait_for);
    if (!staged.ok() || *staged || busy_ < 0) return staged;
    wait_for = busy_;
  }
  return false;
}

// Takes every changing order's write lock and makes its change in memory,
// so that the records and all pages can then be written in one burst. Only
// the lock of order `wait_for` is waited for (-1: the first changing
// order's, -2: none): another lock could be held by a writer that waits for
// one of ours. True when staged. False when an order cannot stage or a lock
// is busy (then busy_ names that order) or cannot be had: nothing stays
// staged, and the caller changes the orders one by one after the record, as
// before. Not ok when an order cannot take the change, its old entry
// missing or a page damaged (see Refuse): nothing is staged.
Result<bool> TableOrders::Stage(const Change* first, const Change* second, bool keep_mark,
                                int wait_for) {
  busy_ = -1;
  if (mode_ != ShareMode::kShared) return false;
  // Every order's moves, back to back: those of order i from starts[i].
  std::vector<IndexOrder::KeyMove>& moves = moves_;
  std::vector<size_t>& starts = move_starts_;
  moves.clear();
  starts.assign(1, 0);
  for (size_t i = 0; i < orders_.size(); ++i) {
    // A record that leaves its (blank) key for the next appended record,
    // which takes the same key: the entry is renumbered instead of removed
    // and inserted again, one change of one page where the two sit side by
    // side, as they do, no record number lying between them.
    if (first != nullptr && second != nullptr && second->appended &&
        second->recno > first->recno && first->before[i] && second->after[i] &&
        first->before[i] != first->after[i] && *first->before[i] == *second->after[i]) {
      moves.push_back({&*first->before[i], nullptr, first->recno, second->recno});
      if (first->after[i]) moves.push_back({nullptr, &*first->after[i], first->recno});
    } else {
      for (const Change* c : {first, second}) {
        if (c == nullptr || c->before[i] == c->after[i]) continue;
        moves.push_back({c->before[i] ? &*c->before[i] : nullptr,
                         c->after[i] ? &*c->after[i] : nullptr, c->recno});
      }
    }
    starts.push_back(moves.size());
    if (starts[i + 1] > starts[i] && !orders_[i].index->CanStage()) return false;
  }
  bool first_lock = true;
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (starts[i + 1] == starts[i]) continue;
    IndexOrder* index = orders_[i].index;
    if (!keep_mark && std::find(marked_.begin(), marked_.end(), index) != marked_.end()) {
      index->EndRecordChangeWithNext();
    }
    const bool wait = wait_for == -1 ? first_lock : wait_for == static_cast<int>(i);
    first_lock = false;
    Status s = index->Stage(moves.data() + starts[i], starts[i + 1] - starts[i], wait);
    if (s.ok()) continue;
    for (size_t j = 0; j < i; ++j) orders_[j].index->DropStaged();
    if (s.kind() != Status::Kind::kNotFound && s.kind() != Status::Kind::kCorruption &&
        s.kind() != Status::Kind::kNotSupported) {
      // A lock busy, or its call failed: changed one by one, as before.
      if (s.kind() == Status::Kind::kLocked) busy_ = static_cast<int>(i);
      return false;
    }
    // Named by the first record whose key moves in that order.
    const bool first_moves = first != nullptr && first->before[i] != first->after[i];
    return Refuse(i, first_moves ? first->recno : second->recno, s);
  }
  for (Order& order : orders_) order.index->ReadyStaged();
  return true;
}

Result<bool> TableOrders::StageAppend(RecNo recno, const std::string& record,
                                      const Change* pending) {
  added_.recno = 0;
  if (mode_ != ShareMode::kShared || marked_.size() != orders_.size()) return false;
  Status s = Keys(recno, nullptr, record, &added_);
  // The proofs take index locks of their own, which are not waited for
  // under the append lock (ProveAppend made them before): should one still
  // be needed, the change goes the unstaged way, proven there.
  if (s.ok() && !proven_all_ &&
      ((pending != nullptr && NeedsProof(*pending)) || NeedsProof(added_))) {
    added_.recno = 0;
    return false;
  }
  if (!s.ok()) {
    added_.recno = 0;
    return s;
  }
  // The caller holds the table's append lock: no index lock is waited for.
  Result<bool> staged = Stage(pending, &added_, true, -2);
  if (!staged.ok() || !*staged) {
    added_.recno = 0;
    return staged;
  }
  if (added_record_ != record) added_record_ = record;  // most often the same blank record
  return true;
}

Status TableOrders::EndStagedAppend(bool appended) {
  if (!appended) {
    added_.recno = 0;
    for (Order& order : orders_) order.index->DropStaged();
    return Status::Ok();
  }
  std::vector<Status>& written = written_;
  written.assign(orders_.size(), Status::Ok());
  for (size_t i = 0; i < orders_.size(); ++i) written[i] = orders_[i].index->WriteStaged();
  Status first;
  for (size_t i = 0; i < orders_.size(); ++i) {
    Status s = orders_[i].index->EndStaged();
    if (written[i].ok()) written[i] = s;
    if (written[i].ok()) continue;
    // The record is there, its key perhaps not: nobody may trust the order
    // until it is rebuilt. Its mark stays set.
    (void)orders_[i].index->MarkStale();
    if (first.ok()) first = written[i];
  }
  return first;
}

Status TableOrders::ApplyOne(Order& order, const Change& change, size_t i, bool keep_mark) {
  const std::optional<std::string>& before = change.before[i];
  const std::optional<std::string>& after = change.after[i];
  if (before == after) return Status::Ok();
  // The order's last step of the change also clears its mark.
  const bool marked =
      !keep_mark && std::find(marked_.begin(), marked_.end(), order.index) != marked_.end();
  if (marked) order.index->EndRecordChangeWithNext();
  if (before && after) return order.index->Replace(*before, *after, change.recno);
  if (before) return order.index->Remove(*before, change.recno);
  return order.index->Insert(*after, change.recno);
}

}  // namespace plat::table
