// WorkArea: moving through the records: the natural order or an order's,
// steps, top and bottom, seeks and scopes, and which records a step shows
// (scope, filter, deleted ones hidden).
#include "platform/table/work_area.h"

#include <optional>
#include <string>

#include "platform/base/thread_settings.h"
#include "platform/table/record_view.h"

namespace plat::table {
namespace {

// An ordered walk keeps the records of the next 2 * kPrefetchBatch entries
// asked for from the processor, topping up at least kPrefetchBatch at a
// time: requests issued together overlap their page-table walks.
constexpr size_t kPrefetchBatch = 8;

}  // namespace

Result<bool> WorkArea::InScope(bool* past_bottom, bool* before_top) {
  *past_bottom = *before_top = false;
  Order* order = CurrentOrder();
  if (order == nullptr || (!scope_top_ && !scope_bottom_)) return true;
  const RecordView view(header(), record_, memo_.get(), recno_);
  Result<std::optional<std::string>> key = orders_->KeyOf(*order, view);
  if (!key.ok()) return key.status();
  if (!*key) return false;
  const bool desc = order->index->descending();
  // In the order's own sequence.
  const auto compare = [&](const std::string& bound) {
    if (order->german == nullptr) return (*key)->compare(0, bound.size(), bound);
    const std::string_view k = std::string_view(**key).substr(0, bound.size());
    const int c = CompareGerman(*order->german, k, bound);
    return c != 0 ? c : (k.size() < bound.size() ? -1 : 0);
  };
  if (scope_top_) {
    const int c = compare(*scope_top_);
    if (desc ? c > 0 : c < 0) *before_top = true;
  }
  if (scope_bottom_) {
    const int c = compare(*scope_bottom_);
    if (desc ? c < 0 : c > 0) *past_bottom = true;
  }
  return !*before_top && !*past_bottom;
}

Result<bool> WorkArea::Visible() {
  if (eof_) return false;
  if (CurrentSettings().deleted_hidden && deleted()) return false;
  if (scope_top_ || scope_bottom_) {
    bool past = false, before = false;
    Result<bool> in = InScope(&past, &before);
    if (!in.ok() || !*in) return in;
  }
  if (filter_ && !filter_(*this)) return false;
  return true;
}

Result<RecNo> WorkArea::Neighbour(int step) {
  Order* order = CurrentOrder();
  if (order == nullptr) {
    if (step < 0) return recno_ > 1 ? recno_ - 1 : 0;
    // Counts only grow while the table is shared: ask the file only at the end.
    if (recno_ < dbf_->record_count()) return recno_ + 1;
    Result<uint32_t> count = dbf_->RefreshCount();
    if (!count.ok()) return count.status();
    return recno_ < *count ? recno_ + 1 : 0;
  }
  if (!order_positioned_) {
    const RecordView view(header(), original_, memo_.get(), recno_);
    Result<std::optional<std::string>> key = orders_->KeyOf(*order, view);
    if (!key.ok()) return key.status();
    bool located = false;
    if (*key) {
      Result<bool> r = order->index->Locate(**key, recno_);
      if (!(r.ok() && *r) && !orders_->SequenceKnown(order_) &&
          (r.ok() || r.status().kind() == Status::Kind::kNotSupported)) {
        // Missed by bytes: the order's entries show its sequence first.
        Status f = orders_->Follow(order_);
        if (!f.ok()) return RefusedRead(f);
        r = order->index->Locate(**key, recno_);
      }
      if (!r.ok()) return RefusedRead(r.status());
      located = *r;
    }
    if (!located) {
      // The record is not in the order (FOR, or changed elsewhere): go on
      // from where its key would stand.
      Result<SeekResult> r = OrderSeek(key->value_or(std::string()), false);
      if (!r.ok()) return RefusedRead(r.status());
      order_positioned_ = true;
      if (step > 0) return r->recno;
      if (r->recno == 0) return ReadThrough(order->index->Last());
      return ReadThrough(order->index->Prev());
    }
    order_positioned_ = true;
  }
  Result<RecNo> r = step > 0 ? order->index->Next() : order->index->Prev();
  if (!r.ok() && FollowedAnew(r.status())) {
    // The order now reads in its own sequence, from the record on.
    order_positioned_ = false;
    return Neighbour(step);
  }
  return ReadThrough(r);
}

Result<SeekResult> WorkArea::OrderSeek(std::string_view key, bool last) {
  Result<SeekResult> r = CurrentOrder()->index->Seek(key, last);
  if (!(r.ok() && r->found)) FollowSeek(key, last, &r);
  return r;
}

void WorkArea::FollowSeek(std::string_view key, bool last, Result<SeekResult>* r) {
  // In an order whose sequence is not known yet, a seek by bytes that finds
  // nothing, or meets keys out of the bytes' order, proves nothing: the
  // order's entries show its sequence, and the seek goes again in it.
  if (orders_->SequenceKnown(order_)) return;
  if (!r->ok() && r->status().kind() != Status::Kind::kNotSupported) return;
  Status f = orders_->Follow(order_);
  *r = f.ok() ? CurrentOrder()->index->Seek(key, last) : Result<SeekResult>(f);
}

bool WorkArea::FollowedAnew(const Status& s) {
  return s.kind() == Status::Kind::kNotSupported && order_ != 0 &&
         !orders_->SequenceKnown(order_) && orders_->Follow(order_).ok();
}

Result<bool> WorkArea::Settle(int step) {
  for (;;) {
    Result<bool> visible = Visible();
    if (!visible.ok()) return visible.status();
    if (*visible) return true;
    if (eof_) return false;
    bool past = false, before = false;
    Result<bool> in = InScope(&past, &before);
    if (!in.ok()) return in.status();
    if ((step > 0 && past) || (step < 0 && before)) return false;
    Result<RecNo> next = Neighbour(step);
    if (!next.ok()) return next.status();
    if (*next == 0) return false;
    Status s = Load(*next);
    if (!s.ok()) return s;
  }
}

Status WorkArea::CheckOrderFollowed(int number) const {
  const KeptOrder* k = orders_->KeptAt(number);
  if (k == nullptr) return Status::Ok();
  return Status::NotSupported(alias_ + ": order " + std::to_string(number) + " (" + k->name +
                              " of " + k->file.string() +
                              ") is kept as another program wrote it, not followed here (" +
                              k->why + ")");
}

Status WorkArea::GoTopNatural() {
  const int controlling = order_;
  order_ = 0;
  Status s = GoTop();
  order_ = controlling;
  order_positioned_ = false;
  return s;
}

Status WorkArea::GoTop() {
  if (KeptControls()) return CheckOrderFollowed(order_);
  Status s = FlushRecord();
  if (!s.ok()) return s;
  bof_ = eof_ = found_ = false;
  RecNo first = 0;
  Order* order = CurrentOrder();
  if (order == nullptr) {
    Result<uint32_t> count = dbf_->RefreshCount();
    if (!count.ok()) return count.status();
    first = *count > 0 ? 1 : 0;
  } else if (scope_top_) {
    Result<SeekResult> r = OrderSeek(*scope_top_, false);
    if (!r.ok()) return RefusedRead(r.status());
    first = r->recno;
  } else {
    Result<RecNo> r = order->index->First();
    if (!r.ok() && FollowedAnew(r.status())) r = order->index->First();
    if (!r.ok()) return RefusedRead(r.status());
    first = *r;
  }
  order_positioned_ = order != nullptr;
  if (first == 0) return EmptyView();
  s = Load(first);
  if (!s.ok()) return s;
  Result<bool> settled = Settle(+1);
  if (!settled.ok()) return settled.status();
  if (!*settled) return EmptyView();
  return Status::Ok();
}

Status WorkArea::GoBottom() {
  if (KeptControls()) return CheckOrderFollowed(order_);
  Status s = FlushRecord();
  if (!s.ok()) return s;
  bof_ = eof_ = found_ = false;
  RecNo last = 0;
  Order* order = CurrentOrder();
  if (order == nullptr) {
    Result<uint32_t> count = dbf_->RefreshCount();
    if (!count.ok()) return count.status();
    last = *count;
  } else if (scope_bottom_) {
    Result<SeekResult> r = OrderSeek(*scope_bottom_, true);
    if (!r.ok()) return RefusedRead(r.status());
    last = r->recno;
    if (!r->found) {
      // Seek stood on the key after the scope: step back into it.
      Result<RecNo> prev = r->recno == 0 ? order->index->Last() : order->index->Prev();
      if (!prev.ok()) return RefusedRead(prev.status());
      last = *prev;
    }
  } else {
    Result<RecNo> r = order->index->Last();
    if (!r.ok() && FollowedAnew(r.status())) r = order->index->Last();
    if (!r.ok()) return RefusedRead(r.status());
    last = *r;
  }
  order_positioned_ = order != nullptr;
  if (last == 0) return EmptyView();
  s = Load(last);
  if (!s.ok()) return s;
  Result<bool> settled = Settle(-1);
  if (!settled.ok()) return settled.status();
  if (!*settled) return EmptyView();
  return Status::Ok();
}

Status WorkArea::Goto(RecNo recno) {
  Status s = FlushRecord();
  if (!s.ok()) return s;
  bof_ = found_ = false;
  order_positioned_ = false;
  // Counts only grow while others share the table: the file is asked only
  // for a record past the count known.
  if (recno >= 1 && recno <= dbf_->record_count()) return Load(recno);
  Result<uint32_t> count = dbf_->RefreshCount();
  if (!count.ok()) return count.status();
  if (recno < 1 || recno > *count) return LoadEof();
  return Load(recno);
}

Status WorkArea::Skip(long n) {
  Status s = FlushRecord();
  if (!s.ok()) return s;
  if (n != 0 && KeptControls()) {
    s = CheckOrderFollowed(order_);
    return s;
  }
  bof_ = found_ = false;
  if (n == 0) {
    if (eof_) return LoadEof();
    return Load(recno_);
  }
  const int step = n > 0 ? 1 : -1;
  // Unsigned: -LONG_MIN does not fit a long.
  unsigned long left = n > 0 ? static_cast<unsigned long>(n) : 0UL - static_cast<unsigned long>(n);
  if (step < 0 && eof_) {
    s = GoBottom();
    if (!s.ok() || eof_) {
      bof_ = eof_;
      return s;
    }
    --left;
  }
  const bool ordered_walk = order_ != 0 && mode_ == ShareMode::kExclusive;
  if (step < 0 && left > 1 && ordered_walk) return SkipBackOrdered(left);
  for (; left > 0 && !eof_; --left) {
    const RecNo from = recno_;
    Result<RecNo> next = Neighbour(step);
    if (!next.ok()) return next.status();
    if (step > 0 && ordered_walk) {
      // Records in key order are scattered over the file: ask for them
      // entries ahead, so that they arrive while these are worked on; from
      // the first step on, since a walk after a seek is often short.
      if (from == prefetch_from_ && prefetched_ > 0) {
        --prefetched_;
      } else {
        prefetched_ = 0;
      }
      if (prefetched_ < kPrefetchBatch) {
        const IndexOrder& index = *orders_->at(order_).index;
        for (size_t d = prefetched_ + 1; d <= 2 * kPrefetchBatch; ++d) {
          dbf_->Prefetch(index.Ahead(d));
        }
        prefetched_ = 2 * kPrefetchBatch;
      }
    }
    Result<bool> settled = false;
    if (*next != 0) {
      // A status of its own, not `s` again: moving its text into `s` at
      // every step was a twentieth of a scan.
      if (Status loaded = Load(*next); !loaded.ok()) return loaded;
      settled = Settle(step);
      if (!settled.ok()) return settled.status();
    }
    if (!*settled) {
      if (step > 0) return LoadEof();
      s = GoTop();
      bof_ = true;
      return s;
    }
    prefetch_from_ = recno_;
  }
  return Status::Ok();
}

// Skip's steps back in an ordered walk, but the index gives the records of
// up to a batch of steps before any of them is read, so that they are asked
// for together instead of one miss after the other.
Status WorkArea::SkipBackOrdered(unsigned long left) {
  constexpr size_t kBatch = 2 * kPrefetchBatch;
  RecNo batch[kBatch];
  while (left > 0) {
    // No more entries than steps are left: each visible one takes a step,
    // so the batch is used up by the time the steps are, and the index then
    // stands on the record the area stands on.
    const size_t wanted = left < kBatch ? static_cast<size_t>(left) : kBatch;
    size_t n = 0;
    bool start_reached = false;
    for (; n < wanted; ++n) {
      Result<RecNo> prev = Neighbour(-1);
      if (!prev.ok()) return prev.status();
      if (*prev == 0) {
        start_reached = true;
        break;
      }
      batch[n] = *prev;
    }
    for (size_t i = 0; i < n; ++i) dbf_->Prefetch(batch[i]);
    bool before_top = false;
    for (size_t i = 0; i < n && !before_top; ++i) {
      Status s = Load(batch[i]);
      Result<bool> visible = s.ok() ? Visible() : Result<bool>(s);
      bool past_bottom = false;
      Result<bool> in = true;
      if (visible.ok() && !*visible) in = InScope(&past_bottom, &before_top);
      if (!visible.ok() || !in.ok()) {
        order_positioned_ = false;  // the index may stand further back
        return visible.ok() ? in.status() : visible.status();
      }
      if (*visible) --left;
    }
    if (before_top || start_reached) {
      Status s = GoTop();
      bof_ = true;
      return s;
    }
  }
  return Status::Ok();
}

Status WorkArea::SetOrder(int number) {
  if (number < 0 || number > orders_->size()) {
    return Status::NotFound(alias_ + ": no order " + std::to_string(number));
  }
  Status s = FlushRecord();
  if (!s.ok()) return s;
  order_ = number;
  order_positioned_ = false;
  scope_top_.reset();
  scope_bottom_.reset();
  // A kept order becomes the controlling one all the same: a caller that
  // goes on reading meets the refusal, never records in another order's
  // sequence, and one that puts back the order it found gets it back.
  return CheckOrderFollowed(number);
}

Status WorkArea::SetOrder(std::string_view name) {
  const int number = orders_->Find(name);
  if (number != 0) return SetOrder(number);
  return Status::NotFound(alias_ + ": no order " + std::string(name));
}

Result<bool> WorkArea::Seek(const Value& key, const SeekOptions& options) {
  if (KeptControls()) return CheckOrderFollowed(order_);
  Order* order = CurrentOrder();
  if (order == nullptr) return Status::InvalidArgument(alias_ + ": seek without an order");
  Status s;
  if (dirty_) {
    s = FlushRecord();
    if (!s.ok()) return s;
  }
  Result<std::string_view> key_view = SeekKeyView(key, order->key_spec, seek_key_);
  if (!key_view.ok()) return key_view.status();
  const std::string_view* bytes = &*key_view;
  // The first seek of an open looks whether the order keeps our sequence:
  // in another program's, a seek by bytes would miss records.
  if (!order->sought) {
    s = orders_->CheckSeek(order_, *bytes);
    if (!s.ok()) return s;
  }
  const ThreadSettings& settings = CurrentSettings();
  const bool soft = options.soft.value_or(settings.soft_seek);
  bof_ = found_ = false;
  Result<SeekResult> r = order->index->Seek(*bytes, options.last);
  if (!(r.ok() && r->found)) [[unlikely]] FollowSeek(*bytes, options.last, &r);
  if (!r.ok()) return RefusedRead(r.status());
  order_positioned_ = true;
  if (r->recno == 0) {
    s = LoadEof();
    if (!s.ok()) return s;
    return false;
  }
  s = Load(r->recno);
  if (!s.ok()) return s;
  found_ = r->found;  // the order's own answer for the record it found
  if (found_) {
    // The record found must make the key it was found under, or the order
    // names it under another: damaged, or keys not made here.
    const RecordView landed(header(), record_, memo_.get(), recno_);
    // A key that cannot be made here tells nothing either way.
    Result<bool> own = orders_->KeyBegins(*order, landed, *bytes);
    if (own.ok() && !*own) {
      found_ = false;
      (void)LoadEof();
      return RefusedRead(Status::Corruption("Satz " + std::to_string(r->recno) + " von " +
                                            path().filename().string() +
                                            " steht unter einem anderen Schlüssel als dem hier "
                                            "gebildeten"));
    }
  }
  // Without filter and scope, a record not hidden as deleted is the answer.
  const bool plain = !filter_ && !scope_top_ && !scope_bottom_ &&
                     !(settings.deleted_hidden && deleted());
  if (!plain) {
    const std::string sought(*bytes);  // a filter may seek with this area again
    Result<bool> settled = Settle(options.last ? -1 : +1);
    if (!settled.ok() || !*settled) found_ = false;
    if (!settled.ok()) return settled.status();
    if (!*settled) {
      s = LoadEof();
      if (!s.ok()) return s;
      return false;
    }
    if (recno_ != r->recno) {
      // Hidden records were passed over: does the one we stand on still match?
      const RecordView view(header(), record_, memo_.get(), recno_);
      Result<std::optional<std::string>> current = orders_->KeyOf(*order, view);
      if (!current.ok()) return current.status();
      found_ = *current && (*current)->compare(0, sought.size(), sought) == 0;
    }
  }
  if (!found_ && !soft) {
    s = LoadEof();
    if (!s.ok()) return s;
  }
  return found_;
}

Status WorkArea::SetScope(std::optional<Value> top, std::optional<Value> bottom) {
  if (KeptControls()) return CheckOrderFollowed(order_);
  Order* order = CurrentOrder();
  if (order == nullptr) return Status::InvalidArgument(alias_ + ": scope without an order");
  scope_top_.reset();
  scope_bottom_.reset();
  if (top) {
    Result<std::string> k = MakeSeekKey(*top, order->key_spec);
    if (!k.ok()) return k.status();
    scope_top_ = *k;
  }
  if (bottom) {
    Result<std::string> k = MakeSeekKey(*bottom, order->key_spec);
    if (!k.ok()) return k.status();
    scope_bottom_ = *k;
  }
  return Status::Ok();
}

}  // namespace plat::table
