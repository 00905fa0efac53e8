// TableOrders: the orders built from the records: a new order, a rebuild
// at open or on request, the comparison that keeps another program's keys,
// and the new file put in the old one's place.
#include "platform/table/table_orders.h"

#include "platform/base/thread_settings.h"
#include "platform/table/placed_order.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/base/thread_settings.h"
#include "platform/table/big_buffer.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/record_view.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

// Records read at once while building an order.
constexpr size_t kReadBytes = 4 * 1024 * 1024;
// Records left out of a rebuild named one by one; the rest are counted.
constexpr uint64_t kLeftOutNamed = 20;
// Fewer records are keyed by the calling thread alone.
constexpr uint32_t kParallelFrom = 50000;

std::filesystem::path RebuildPath(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".rebuild";
  return temp;
}

// Syncs the folder of `file`, so that its new name survives a crash of the
// machine too.
void SyncFolderOf(const std::filesystem::path& file) {
  const int folder = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
}

// Puts the finished file in the old one's place.
Status PutInPlace(const std::filesystem::path& temp, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Status::IoError(file.string() + ": cannot replace the index: " + ec.message());
  }
  SyncFolderOf(file);
  return Status::Ok();
}

}  // namespace

// Nobody may change records while the order is built anew: an exclusive
// open, or a shared one that gets the file lock. Otherwise the order is
// refused, and its message names the file.
Status TableOrders::Repair(Order& order) {
  const Status& why = order.index->interruption();
  if (why.ok()) return why;
  if (mode_ == ShareMode::kReadOnly) {
    return Status::Corruption(why.message() + " (the table is open read-only)");
  }
  const LockScheme& scheme = LockSchemeOf(engine_);
  if (mode_ == ShareMode::kShared) {
    Result<bool> got = dbf_.file().TryLockWrite(scheme.file_offset, scheme.file_length);
    if (!got.ok()) return got.status();
    if (!*got) {
      return Status::Corruption(why.message() +
                                " (other workstations hold locks on the table, so it cannot be"
                                " rebuilt now)");
    }
  }
  // Marked, the order shows no sequence it could be trusted for: the rule's.
  Status s = order.collation == Collation::kUnknown ? Settle(order, RuleFor(order.key_spec))
                                                     : Status::Ok();
  Result<FlatEntries> entries = Entries(order.key, order.condition, order.key_spec, &order);
  if (s.ok()) s = entries.ok() ? order.index->RebuildFlat(std::move(*entries)) : entries.status();
  if (mode_ == ShareMode::kShared) {
    Status u = dbf_.file().Unlock(scheme.file_offset, scheme.file_length);
    if (s.ok()) s = u;
  }
  return s;
}

Result<FlatEntries> TableOrders::Entries(const Expression& key, const Expression& condition,
                                         const KeySpec& key_spec, const Order* order) {
  Result<uint32_t> count = dbf_.RefreshCount();
  if (!count.ok()) return count.status();
  const size_t klen = static_cast<size_t>(key_spec.length);
  // What the index pads a shorter key with: blanks, or zero bytes for the
  // binary keys of CDX; NTX cuts a longer one, CDX refuses it.
  const bool cdx = key_spec.format == IndexFormat::kCdx;
  const char fill = cdx && (key_spec.type == 'N' || key_spec.type == 'D') ? '\0' : ' ';
  FlatEntries entries;
  entries.key_length = klen;
  entries.keys.reserve(size_t{*count} * klen);
  entries.recnos.reserve(*count);
  // Tens of megabytes filled once: one fault per 2 MiB, not one per 4 kB.
  AdviseHugePages(entries.keys.data(), entries.keys.capacity());
  AdviseHugePages(entries.recnos.data(), entries.recnos.capacity() * sizeof(RecNo));
  const size_t length = dbf_.header().record_length;
  const uint32_t per_read = std::max<uint32_t>(1, static_cast<uint32_t>(kReadBytes / length));
  // Keys of a large table are computed by several threads, a block of
  // records at a time; they read only the block, the immutable expressions
  // and the memo file (positioned reads), each with the caller's settings.
  const unsigned threads =
      *count < kParallelFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const ThreadSettings settings = CurrentSettings();
  const std::optional<Expression::FieldText> direct = DirectOf(key, key_spec);
  std::string block;
  // Each part's keys go straight to their place in `entries`, as if every
  // record of the part gave one; the gaps the others leave are closed after.
  std::vector<size_t> made(threads);
  std::vector<Status> failures(threads);
  // Per part, the records left out (order given): record number and why.
  std::vector<std::vector<std::pair<RecNo, std::string>>> left_out(threads);
  uint64_t left_out_count = 0;
  if (order != nullptr) left_out_recnos_.clear();
  for (RecNo first = 1; first <= *count; first += per_read) {
    const uint32_t n = std::min(per_read, *count - first + 1);
    Status s = dbf_.ReadRecords(first, n, block);
    if (!s.ok()) return s;
    const size_t done = entries.recnos.size();
    entries.keys.resize((done + n) * klen);
    entries.recnos.resize(done + n);
    auto work = [&](unsigned part) {
      made[part] = 0;
      left_out[part].clear();
      // One record's content does not stop a rebuild: it is left out.
      auto refuse = [&](RecNo recno, const Status& why) {
        if (order == nullptr) {
          failures[part] = Status::InvalidArgument(dbf_.path().filename().string() + " record " +
                                                   std::to_string(recno) + ": " + why.message());
          return false;
        }
        left_out[part].emplace_back(recno, why.message());
        return true;
      };
      try {
        if (threads > 1) CurrentSettings() = settings;
        std::string record;
        const uint32_t from = n * part / threads, to = n * (part + 1) / threads;
        char* const keys = entries.keys.data() + (done + from) * klen;
        RecNo* const recnos = entries.recnos.data() + done + from;
        size_t mine = 0;  // counted here, not in `made`: the threads' counts share a line
        auto add = [&](RecNo recno) {
          recnos[mine] = recno;
          return keys + mine++ * klen;
        };
        for (uint32_t i = from; i < to; ++i) {
          const std::string_view bytes = std::string_view(block).substr(i * length, length);
          if (direct && condition.empty() && DirectKey(*direct, key_spec, dbf_.header(), bytes)) {
            DirectKey(*direct, key_spec, dbf_.header(), bytes, add(first + i));
            continue;
          }
          record.assign(bytes);
          const RecordView view(dbf_.header(), record, memo_, first + i);
          if (!condition.empty()) {
            Result<Value> in = condition.Evaluate(view);
            if (!in.ok()) {
              if (refuse(first + i, in.status())) continue;
              return;
            }
            if (!in->AsLogical()) continue;
          }
          if (direct && DirectKey(*direct, key_spec, dbf_.header(), bytes)) {
            DirectKey(*direct, key_spec, dbf_.header(), bytes, add(first + i));
            continue;
          }
          Result<Value> v = key.Evaluate(view);
          if (!v.ok()) {
            if (refuse(first + i, v.status())) continue;
            return;
          }
          Result<std::string> k = MakeIndexKey(*v, key_spec);
          if (!k.ok()) {
            if (refuse(first + i, k.status())) continue;
            return;
          }
          if (cdx && k->size() > klen) {
            if (refuse(first + i,
                       Status::InvalidArgument("index key longer than the tag's key length"))) {
              continue;
            }
            return;
          }
          char* to_key = add(first + i);
          const size_t used = std::min(k->size(), klen);
          std::memcpy(to_key, k->data(), used);
          std::memset(to_key + used, fill, klen - used);
        }
        made[part] = mine;
      } catch (const std::exception& e) {
        failures[part] = Status::IoError(std::string("building keys: ") + e.what());
      }
    };
    if (threads == 1) {
      work(0);
    } else {
      std::vector<std::thread> pool;
      for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work, t);
      for (std::thread& t : pool) t.join();
    }
    size_t at = done;
    for (unsigned t = 0; t < threads; ++t) {
      if (!failures[t].ok()) return failures[t];
      for (const auto& [recno, why] : left_out[t]) {
        left_out_recnos_.push_back(recno);
        if (++left_out_count > kLeftOutNamed) continue;
        left_out_.push_back(order->file.string() + " (" + order->index->name() + "): " +
                            dbf_.path().filename().string() + " record " + std::to_string(recno) +
                            " left out, no key can be made (" + why + ")");
      }
      // Part t's keys to the end of those made before it.
      const size_t from = done + n * t / threads;
      if (at != from) {
        std::memmove(entries.keys.data() + at * klen, entries.keys.data() + from * klen,
                     made[t] * klen);
        std::memmove(entries.recnos.data() + at, entries.recnos.data() + from,
                     made[t] * sizeof(RecNo));
      }
      at += made[t];
    }
    entries.keys.resize(at * klen);
    entries.recnos.resize(at);
  }
  left_out_count_ += left_out_count;
  if (left_out_count > kLeftOutNamed) {
    left_out_.push_back(order->file.string() + " (" + order->index->name() + "): " +
                        std::to_string(left_out_count - kLeftOutNamed) +
                        " more records left out, no key can be made");
  }
  return entries;
}

Result<int> TableOrders::Create(const IndexCreateOptions& options) {
  added_.recno = 0;  // the orders change
  if (mode_ == ShareMode::kReadOnly) {
    return Status::AccessDenied(dbf_.path().string() + ": opened read-only");
  }
  const ExprResolver resolver = FieldResolver(dbf_.header(), alias_);
  Result<Expression> key = Expression::Compile(options.key_expression, resolver);
  if (!key.ok()) return key.status();
  Expression condition;
  if (!options.for_expression.empty()) {
    Result<Expression> c = Expression::Compile(options.for_expression, resolver);
    if (!c.ok()) return c.status();
    condition = std::move(*c);
  }
  const IndexFormat format =
      engine_ == TableEngine::kDbfNtx ? IndexFormat::kNtx : IndexFormat::kCdx;
  Result<KeySpec> key_spec = SpecFor(*key, format, 0);
  if (!key_spec.ok()) return key_spec.status();
  // An order kept as another program wrote it is not made over.
  for (const KeptOrder& k : kept_) {
    const bool same = engine_ == TableEngine::kDbfNtx
                          ? k.file == options.file || k.file == options.file.string() + ".ntx"
                          : (options.file.empty() ? StructuralPath() : options.file) == k.file &&
                                text::EqualIgnoringCase1252(k.name, options.tag.empty()
                                                                        ? k.file.stem().string()
                                                                        : options.tag);
    if (same) {
      return Status::AccessDenied(k.file.string() + ": order " + k.name +
                                  " is kept as another program wrote it (" + k.why + ")");
    }
  }
  Result<FlatEntries> entries = Entries(*key, condition, *key_spec);
  if (!entries.ok()) return entries.status();
  // A new order follows the installation's rule.
  const Collation collation = RuleFor(*key_spec);
  const GermanSequence* german =
      collation == Collation::kGerman
          ? &German(CurrentSettings().charset_ansi ? CodePage::k1252 : CodePage::k850)
          : nullptr;

  if (engine_ == TableEngine::kDbfNtx) {
    std::filesystem::path file = options.file;
    if (file.extension().empty()) file += ".ntx";
    // A file this area has open is replaced: drop our handle first. A
    // refused creation leaves the old file, which the area then follows
    // again in its old place, so that its changes still reach it.
    std::optional<size_t> replaced;
    std::vector<Place> places_before;
    for (size_t i = 0; i < orders_.size(); ++i) {
      if (orders_[i].file == file) {
        std::erase(marked_, orders_[i].index);  // no pointer to the handle stays
        replaced = i;
        places_before = places_;
        ntx_.erase(std::remove_if(ntx_.begin(), ntx_.end(),
                                  [&](const auto& p) { return p.get() == Own(orders_[i]); }),
                   ntx_.end());
        DropOrder(i);
        break;
      }
    }
    const auto follow_again = [&](Status why) -> Status {
      if (!replaced) return why;
      Result<std::unique_ptr<IndexOrder>> again = OpenNtx(file, mode_);
      if (!again.ok()) return why;
      Result<Order> prepared = Prepare(again->get(), file);
      if (!prepared.ok()) return why;
      orders_.insert(orders_.begin() + static_cast<long>(*replaced), std::move(*prepared));
      places_ = std::move(places_before);
      ntx_.push_back(std::move(*again));
      proven_all_ = false;
      return why;
    };
    NtxCreateOptions o;
    o.key_expression = options.key_expression;
    o.for_expression = options.for_expression;
    o.key_length = key_spec->length;
    o.key_decimals = key_spec->decimals;
    o.unique = options.unique;
    o.descending = options.descending;
    o.key_type = key_spec->type;
    o.german = german;
    Result<std::unique_ptr<IndexOrder>> ntx = CreateNtxFlat(file, o, std::move(*entries));
    if (!ntx.ok()) return follow_again(ntx.status());
    if (mode_ != ShareMode::kExclusive) {
      ntx->reset();
      ntx = OpenNtx(file, mode_);
      if (!ntx.ok()) return ntx.status();
    }
    Result<Order> order = Prepare(ntx->get(), file);
    if (!order.ok()) return order.status();
    ntx_.push_back(std::move(*ntx));
    AddOrder(std::move(*order));
    Status settled = Settle(orders_.back(), collation);
    if (!settled.ok()) return settled;
    return size();
  }

  const std::filesystem::path bag = options.file.empty() ? StructuralPath() : options.file;
  CdxTagOptions o;
  o.name = text::Upper1252(options.tag.empty() ? bag.stem().string() : options.tag);
  o.key_expression = options.key_expression;
  o.for_expression = options.for_expression;
  o.key_length = key_spec->length;
  o.unique = options.unique;
  o.descending = options.descending;
  o.key_type = key_spec->type == 'N' || key_spec->type == 'D' ? key_spec->type : 'C';
  o.german = german;
  CdxFile* cdx = nullptr;
  for (auto& c : cdx_) {
    if (c.path == bag) cdx = c.file.get();
  }
  if (cdx == nullptr) {
    std::error_code ec;
    const std::filesystem::file_status found = std::filesystem::symlink_status(bag, ec);
    if (std::filesystem::is_symlink(found)) {
      return Status::AccessDenied(bag.string() + ": a link, not written through");
    }
    if (!std::filesystem::exists(found)) {
      Result<std::unique_ptr<CdxFile>> created = CdxFile::Create(bag);
      if (!created.ok()) return created.status();
    }
    Result<std::unique_ptr<CdxFile>> opened = CdxFile::Open(bag, mode_);
    if (!opened.ok()) return opened.status();
    cdx_.push_back(OpenCdx{bag, std::move(*opened)});
    cdx = cdx_.back().file.get();
  } else {
    // The tag is replaced; its old IndexOrder dies with it.
    for (size_t i = 0; i < orders_.size(); ++i) {
      if (orders_[i].file == bag &&
          text::EqualIgnoringCase1252(orders_[i].index->name(), o.name)) {
        DropOrder(i);
        break;
      }
    }
  }
  Result<IndexOrder*> tag = cdx->AddTagFlat(o, std::move(*entries));
  if (!tag.ok()) return tag.status();
  if (bag == StructuralPath() && dbf_.header().is_fox()) {
    Status s = dbf_.AddTableFlags(kDbfFlagStructuralCdx);
    if (!s.ok()) return s;
  }
  Result<Order> order = Prepare(*tag, bag);
  if (!order.ok()) return order.status();
  AddOrder(std::move(*order));
  Status settled = Settle(orders_.back(), collation);
  if (!settled.ok()) return settled;
  return size();
}

Status TableOrders::Reindex(bool compare_first) {
  added_.recno = 0;  // every key is made anew
  disagreeing_.clear();
  // Each order is rebuilt in the sequence its entries show; one in neither
  // stays unknown, and the comparison keeps it.
  for (size_t i = 0; i < orders_.size(); ++i) {
    Status f = FollowAt(i);
    if (!f.ok() && f.kind() != Status::Kind::kNotSupported) return f;
  }
  Status s;
  if (mode_ == ShareMode::kExclusive) {
    if (engine_ == TableEngine::kDbfNtx) {
      for (size_t i = 0; s.ok() && i < orders_.size(); ++i) s = ReplaceNtx(i, compare_first);
    } else {
      for (size_t i = 0; s.ok() && i < cdx_.size(); ++i) s = ReplaceCdx(i, compare_first);
    }
  } else {
    for (Order& order : orders_) {
      Result<std::optional<FlatEntries>> entries = RebuildEntries(order, compare_first);
      s = entries.ok() ? Status::Ok() : entries.status();
      if (s.ok() && *entries) s = order.index->RebuildFlat(std::move(**entries));
      if (!s.ok()) break;
    }
  }
  // Kept also when a later order failed: their pages were not touched.
  KeepNoted();
  return s;
}

Status TableOrders::KeepDisagreeing() {
  added_.recno = 0;
  disagreeing_.clear();
  // Compared in the sequence each order's entries show (see Reindex).
  for (size_t i = 0; i < orders_.size(); ++i) {
    Status f = FollowAt(i);
    if (!f.ok() && f.kind() != Status::Kind::kNotSupported) return f;
  }
  // Records the comparison cannot key are named by the rebuild that follows,
  // if any, under the record numbers it leaves.
  std::vector<std::string> left_out = std::move(left_out_);
  const uint64_t left_out_count = left_out_count_;
  Status s;
  for (Order& order : orders_) {
    Result<std::optional<FlatEntries>> entries = RebuildEntries(order, true);
    if (!entries.ok()) {
      s = entries.status();
      break;
    }
  }
  left_out_ = std::move(left_out);
  left_out_count_ = left_out_count;
  KeepNoted();
  return s;
}

Result<std::optional<FlatEntries>> TableOrders::RebuildEntries(Order& order, bool compare) {
  if (Noted(order.index)) return std::optional<FlatEntries>();
  Result<FlatEntries> entries = Entries(order.key, order.condition, order.key_spec, &order);
  if (!entries.ok()) return entries.status();
  // A marked order may lack changes; it is made anew as before.
  if (compare && order.index->interruption().ok()) {
    bool other_sequence = false;
    const uint64_t differing = Differing(order, *entries, &other_sequence);
    if (differing > 0 || other_sequence) {
      disagreeing_.push_back({order.index, differing, other_sequence});
      return std::optional<FlatEntries>();
    }
  }
  return std::optional<FlatEntries>(std::move(*entries));
}

bool TableOrders::Noted(const IndexOrder* index) const {
  return std::any_of(disagreeing_.begin(), disagreeing_.end(),
                     [&](const Disagreeing& d) { return d.index == index; });
}

uint64_t TableOrders::Differing(const Order& order, const FlatEntries& built,
                                bool* other_sequence) const {
  *other_sequence = false;
  const size_t k = built.key_length;
  if (static_cast<size_t>(order.index->key_length()) != k) return 0;
  // Per record a fingerprint of the key built for it (odd), or none (0:
  // outside FOR), or left out (2: no key can be made here, nothing to
  // compare), or counted already (4). The order's entries come in key
  // order, so their records in no order at all: 8 bytes a record stay in
  // the processor's cache where the keys themselves would not. (Another key
  // with the same fingerprint, one chance in 2^63, would pass unseen.)
  constexpr uint64_t kNone = 0, kLeftOut = 2, kCounted = 4;
  const auto fingerprint = [](std::string_view key) {
    return std::hash<std::string_view>{}(key) | 1;
  };
  const RecNo count = dbf_.record_count();
  std::vector<uint64_t> ours(size_t{count} + 1, kNone);
  for (size_t i = 0; i < built.size(); ++i) {
    if (built.recnos[i] <= count) ours[built.recnos[i]] = fingerprint(built.key(i));
  }
  for (RecNo r : left_out_recnos_) {
    if (r <= count) ours[r] = kLeftOut;
  }
  uint64_t differing = 0;
  const Status walked = order.index->VisitEntries([&](std::string_view key, RecNo r) {
    if (r == 0 || r > count) return true;
    uint64_t& mine = ours[r];
    if (mine == kLeftOut || mine == kCounted || mine == fingerprint(key)) return true;
    mine = kCounted;
    ++differing;
    return true;
  });
  // Keys out of the bytes' sequence over sound pages: another program's
  // sorting rule, which we cannot follow. Damaged pages: the rebuild makes
  // the order anew.
  *other_sequence = walked.kind() == Status::Kind::kNotSupported;
  return walked.ok() ? differing : 0;
}

void TableOrders::KeepNoted() {
  for (const auto& [index, differing, other_sequence] : disagreeing_) {
    const auto found = std::find_if(orders_.begin(), orders_.end(),
                                    [index = index](const Order& o) { return o.index == index; });
    if (found == orders_.end()) continue;
    std::erase(marked_, index);
    Keep(static_cast<size_t>(found - orders_.begin()),
         other_sequence ? std::string(kOtherSequence)
                        : "Sätze unter einem anderen Schlüssel als dem hier gebildeten: " +
                              std::to_string(differing),
         differing);
  }
  disagreeing_.clear();
}

Status TableOrders::ReplaceNtx(size_t position, bool compare) {
  Order& order = orders_[position];
  {
    Result<std::optional<FlatEntries>> entries = RebuildEntries(order, compare);
    if (!entries.ok()) return entries.status();
    if (!*entries) return Status::Ok();  // kept as it stands
    NtxCreateOptions o;
    o.key_expression = order.index->key_expression();
    o.for_expression = order.index->for_expression();
    o.key_length = order.key_spec.length;
    o.key_decimals = order.key_spec.decimals;
    o.unique = order.index->unique();
    o.descending = order.index->descending();
    o.key_type = order.key_spec.type;
    o.german = order.german;
    o.synced = true;
    // Built in a file of this run's own beside the old one, which this
    // area holds locked and which keeps every byte until the new file is
    // whole and renamed over it; a refusal leaves nothing behind.
    Result<std::unique_ptr<IndexOrder>> built =
        CreateNtxFlat(order.file, o, std::move(**entries), Own(order));
    if (!built.ok()) return built.status();
  }  // the new file is closed here, in place already
  SyncFolderOf(order.file);
  Result<std::unique_ptr<IndexOrder>> fresh = OpenNtx(order.file, mode_);
  if (!fresh.ok()) return fresh.status();
  Result<Order> prepared = Prepare(fresh->get(), order.file);
  if (!prepared.ok()) return prepared.status();
  IndexOrder* const inner = Own(order);
  std::erase(marked_, order.index);
  std::erase(marked_, inner);
  for (auto& held : ntx_) {
    if (held.get() == inner) held = std::move(*fresh);
  }
  const Collation collation = order.collation;
  order = std::move(*prepared);
  proven_all_ = false;
  return Settle(order, collation);
}

Status TableOrders::RebuildCdxInPlace(size_t position, bool compare) {
  const std::filesystem::path& file = cdx_[position].path;
  for (Order& order : orders_) {
    if (order.file != file) continue;
    Result<std::optional<FlatEntries>> entries = RebuildEntries(order, compare);
    if (!entries.ok()) return entries.status();
    if (!*entries) continue;  // kept as it stands
    Status s = order.index->RebuildFlat(std::move(**entries));
    if (!s.ok()) return s;
  }
  return cdx_[position].file->Sync();
}

Status TableOrders::ReplaceCdx(size_t position, bool compare) {
  const std::filesystem::path file = cdx_[position].path;
  // A new file would lose the tags kept as another program wrote them.
  if (std::any_of(kept_.begin(), kept_.end(), [&](const KeptOrder& k) { return k.file == file; })) {
    return RebuildCdxInPlace(position, compare);
  }
  const std::filesystem::path temp = RebuildPath(file);
  {
    Result<std::unique_ptr<CdxFile>> built = CdxFile::Create(temp);
    if (!built.ok()) return built.status();
    Status s;
    bool keeps_tag = false;
    for (IndexOrder* tag : cdx_[position].file->Tags()) {
      const auto order = std::find_if(orders_.begin(), orders_.end(),
                                      [&](const Order& o) { return Own(o) == tag; });
      if (order == orders_.end()) continue;
      Result<std::optional<FlatEntries>> entries = RebuildEntries(*order, compare);
      if (!entries.ok()) {
        s = entries.status();
        break;
      }
      if (!*entries) {
        keeps_tag = true;  // the file's pages stay for this tag: rebuilt in place
        break;
      }
      CdxTagOptions o;
      o.name = tag->name();
      o.key_expression = tag->key_expression();
      o.for_expression = tag->for_expression();
      o.key_length = order->key_spec.length;
      o.unique = tag->unique();
      o.descending = tag->descending();
      o.key_type = tag->key_type();
      o.german = order->german;
      Result<IndexOrder*> added = (*built)->AddTagFlat(o, std::move(**entries));
      if (!added.ok()) {
        s = added.status();
        break;
      }
    }
    if (s.ok() && !keeps_tag) s = (*built)->Sync();
    built->reset();
    if (!s.ok() || keeps_tag) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      if (!s.ok()) return s;
      return RebuildCdxInPlace(position, compare);
    }
  }
  Status s = PutInPlace(temp, file);
  if (!s.ok()) return s;
  Result<std::unique_ptr<CdxFile>> fresh = CdxFile::Open(file, mode_);
  if (!fresh.ok()) return fresh.status();
  // Each order of the file takes the new tag of its name, in its place.
  for (Order& order : orders_) {
    if (order.file != file) continue;
    IndexOrder* tag = (*fresh)->Tag(order.index->name());
    if (tag == nullptr) return Status::Corruption(file.string() + ": tag lost in the rebuild");
    if (tag->key_type() != order.index->key_type()) {
      s = (*fresh)->SetKeyType(tag->name(), order.index->key_type());
      if (!s.ok()) return s;
    }
    Result<Order> prepared = Prepare(tag, file);
    if (!prepared.ok()) return prepared.status();
    std::erase(marked_, order.index);
    const Collation collation = order.collation;
    order = std::move(*prepared);
    proven_all_ = false;
    s = Settle(order, collation);
    if (!s.ok()) return s;
  }
  cdx_[position].file = std::move(*fresh);
  return Status::Ok();
}

}  // namespace plat::table
