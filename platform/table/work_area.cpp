#include "platform/table/work_area.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/table/field_class.h"
#include "platform/table/field_codec.h"
#include "platform/table/record_view.h"
#include "platform/table/table_events.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"

namespace plat::table {
namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

[[gnu::noinline]] void WorkAreaAssign(std::string& to, const std::string& from) { to = from; }

// `from` into `to`, which most often has its size already: then without
// the string's checks for room.
inline void WorkAreaCopyRecord(std::string& to, const std::string& from) {
  if (to.size() != from.size()) [[unlikely]] {
    WorkAreaAssign(to, from);
    return;
  }
  std::memcpy(to.data(), from.data(), from.size());
}

// Put's refusal of a field number, away from the good path's frame.
[[gnu::noinline, gnu::cold]] Status WorkAreaNoField(const std::string& alias, int position) {
  return Status::NotFound(alias + ": no field " + std::to_string(position));
}

}  // namespace

WorkArea::~WorkArea() { (void)Close(); }

Result<std::unique_ptr<WorkArea>> WorkArea::Open(const OpenOptions& options) {
  return OpenOnce(options, true);
}

Result<std::unique_ptr<WorkArea>> WorkArea::OpenOnce(const OpenOptions& options,
                                                     bool repair_first_page) {
  std::unique_ptr<WorkArea> area(new WorkArea());
  area->engine_ = options.engine;
  area->mode_ = options.mode;
  area->alias_ = UpperAscii(options.alias.empty() ? options.path.stem().string() : options.alias);
  Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(options.path, options.mode);
  if (!dbf.ok()) return dbf.status();
  area->dbf_ = std::move(*dbf);
  if (area->dbf_->header().has_memo()) {
    // The version byte names the memo file, whatever the engine: a stale
    // file of the other kind beside it holds other texts.
    const TableMemo own =
        TableMemoOf(options.path, area->dbf_->header().version, MemoKindOf(options.engine));
    Result<std::unique_ptr<MemoFile>> memo = OpenMemo(
        own.path, own.kind, options.mode, area->dbf_->header().version, FirstMemoOf(*area->dbf_));
    if (!memo.ok()) return memo.status();
    area->memo_ = std::move(*memo);
  }
  area->orders_ = std::make_unique<TableOrders>(*area->dbf_, area->memo_.get(), options.engine,
                                                options.mode, area->alias_);
  Status s = Status::Ok();
  if (options.open_structural) {
    s = area->orders_->OpenStructural();
  } else {
    area->orders_->SkipStructural();
  }
  for (const std::filesystem::path& index : options.indexes) {
    if (!s.ok()) break;
    s = area->orders_->Open(index);
  }
  if (!s.ok()) return s;
  if (area->orders_->size() > 0) area->order_ = 1;
  area->opening_ = true;
  s = !area->KeptControls() ? area->GoTop() : area->GoTopNatural();
  area->opening_ = false;
  if (s.kind() == Status::Kind::kNotSupported && area->CurrentOrder() != nullptr) {
    // Order 1 in another sequence: kept, and the table opens without it.
    s = area->orders_->RefuseRead(area->order_, s);
    if (area->KeptControls()) s = area->GoTopNatural();
  }
  if (s.ok()) return area;
  // The open reads the first page of order 1 only. Damaged, it takes the
  // way of a change that met a damaged page: the order is marked (in its
  // header, nothing is written through the page), and the open that finds
  // the mark rebuilds it when nobody else can change the records, or
  // refuses it naming the file; the mark stays for whoever opens next.
  Order* first = area->CurrentOrder();
  if (!repair_first_page || s.kind() != Status::Kind::kCorruption || first == nullptr ||
      options.mode == ShareMode::kReadOnly) {
    return s;
  }
  Result<RecNo> probe = first->index->First();
  if (probe.ok() || probe.status().kind() != Status::Kind::kCorruption) return s;
  const Status damage = probe.status();
  if (!first->index->MarkStale().ok()) return damage;
  area.reset();  // its files closed before they open again
  Result<std::unique_ptr<WorkArea>> again = OpenOnce(options, false);
  if (again.ok() || again.status().kind() != Status::Kind::kCorruption) return again;
  return Status::Corruption(damage.message() + "; " + again.status().message());
}

Status WorkArea::Create(const std::filesystem::path& path, std::vector<FieldDescriptor> fields,
                        TableEngine engine) {
  Result<DbfHeader> header = MakeDbfHeader(std::move(fields), engine == TableEngine::kFoxCdx);
  if (!header.ok()) return header.status();
  // The DBF first: a table someone has open holds its DBF, so nothing is
  // truncated under them. It stays open (and locked) until the memo exists.
  Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Create(path, *header);
  if (!dbf.ok()) return dbf.status();
  if (header->has_memo()) {
    const TableMemo own = TableMemoOf(path, header->version, MemoKindOf(engine));
    Result<std::unique_ptr<MemoFile>> memo = CreateMemo(own.path, own.kind);
    if (!memo.ok()) {
      // A table without its memo file would not open: none is left behind.
      dbf->reset();
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return memo.status();
    }
  }
  // A CDX of the table's name belongs to the table replaced: opened with
  // the new one, its tags would not fit.
  for (const char* extension : {".cdx", ".CDX"}) {
    std::filesystem::path cdx = path;
    cdx.replace_extension(extension);
    std::error_code ec;
    if (std::filesystem::remove(cdx, ec) || !ec || ec == std::errc::no_such_file_or_directory) {
      continue;
    }
    return Status::IoError(cdx.string() +
                           ": the index of the table replaced cannot be removed: " + ec.message());
  }
  return Status::Ok();
}

Status WorkArea::Close() {
  if (!dbf_) return Status::Ok();
  Status s = FlushRecord();
  // Records before the index pages that point at them.
  Status f = dbf_->FlushBuffers();
  CheckLostAppends();
  if (s.ok()) s = f;
  if (orders_) {
    f = orders_->Flush();
    if (s.ok()) s = f;
  }
  const std::filesystem::path table = dbf_->path();
  orders_.reset();
  memo_.reset();
  dbf_.reset();  // ends the area's locks
  locked_record_ = 0;
  file_locked_ = false;
  NotifyTableEvent({TableEventKind::kClosed, table});
  return s;
}

const std::string& WorkArea::BlankRecord() {
  if (!blank_.empty()) return blank_;
  std::string& blank = blank_;
  blank.assign(header().record_length, ' ');
  for (const FieldDescriptor& f : header().fields) {
    const bool binary = f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' ||
                        (f.type == 'M' && f.length == 4);
    if (binary) std::memset(&blank[f.offset], 0, f.length);
  }
  return blank;
}

Status WorkArea::Load(RecNo recno) {
  Status s = dbf_->ReadRecord(recno, record_);
  if (!s.ok()) return s;
  recno_ = recno;
  WorkAreaCopyRecord(original_, record_);
  eof_ = false;
  return Status::Ok();
}

Status WorkArea::LoadEof() {
  Result<uint32_t> count = dbf_->RefreshCount();
  if (!count.ok()) return count.status();
  recno_ = *count + 1;
  record_ = BlankRecord();
  original_ = record_;
  eof_ = true;
  order_positioned_ = false;
  return Status::Ok();
}

Status WorkArea::EmptyView() {
  // Nothing to show: the runtime answers BOF and EOF alike.
  Status s = LoadEof();
  bof_ = true;
  return s;
}

Result<uint32_t> WorkArea::RecordCount() {
  Status s = FlushRecord();
  if (!s.ok()) return s;
  return dbf_->RefreshCount();
}

Status WorkArea::WhyNotWritable() {
  if (mode_ == ShareMode::kReadOnly) {
    return Status::AccessDenied(alias_ + ": opened read-only");
  }
  if (orders_->RefusesWrites()) return orders_->WriteRefusal();
  if (eof_) return Status::InvalidArgument(alias_ + ": no current record");
  if (mode_ == ShareMode::kShared && !file_locked_ && locked_record_ != recno_) {
    return Status::Locked(alias_ + ": record " + std::to_string(recno_) + " is not locked");
  }
  return Status::Ok();
}

Status WorkArea::FlushRecord(bool carry_marks) {
  if (!dirty_) return Status::Ok();
  // Every key first: one that cannot be made refuses the change before
  // anything is written.
  Status keys = orders_->Keys(recno_, new_record_ ? nullptr : &original_, record_, &keys_,
                                OldMemoUnread());
  if (!keys.ok()) return RefuseChange(keys);
  Status s = WriteRecord(keys_, carry_marks);
  if (s.ok()) return Status::Ok();
  return Refused(std::move(s));
}

Status WorkArea::Refused(Status s) {
  // An order that could not take the change is kept from now on: the change
  // is dropped, never written around it.
  if (!s.ok() && dirty_ && orders_->RefusesWrites()) return RefuseChange(s);
  return s;
}

Status WorkArea::WriteRecord(const TableOrders::Change& change, bool carry_marks) {
  if (mode_ == ShareMode::kShared) {
    // The record goes out in one burst with the orders' pages.
    dbf_->file().PrepareWrite(
        header().header_length + uint64_t{recno_ - 1} * header().record_length,
        header().record_length);
  }
  bool written = false;
  Status s = orders_->Update(
      change,
      [&] {
        Status w = dbf_->WriteRecord(recno_, record_);
        written = w.ok();
        return w;
      },
      carry_marks);
  if (!written) return s;
  // The record is on disk either way: an order left behind is repaired by a
  // reindex, and the area must not write the record twice.
  WorkAreaCopyRecord(original_, record_);
  dirty_ = false;
  new_record_ = false;
  order_positioned_ = false;
  if (s.kind() == Status::Kind::kIoError) {
    // A write the disk refused after the record went out: said so, since
    // the orders it missed keep their marks, and every open refuses them
    // until one rebuilds them.
    return Status::IoError(s.message() + "; Satz " + std::to_string(recno_) + " steht in " +
                           path().filename().string() +
                           ", die Indexe bleiben markiert, bis das nächste Öffnen sie "
                           "neu aufbaut");
  }
  return s;
}

Status WorkArea::RefuseChange(Status why) {
  record_ = original_;
  dirty_ = false;
  order_positioned_ = false;
  if (!new_record_) {
    // Marks carried for this record end: the orders hold it as the file does.
    orders_->AbandonAppend();
    return why;
  }
  // The new record is in the file as it was appended, blank: its keys go in.
  Result<TableOrders::Change> blank = orders_->Keys(recno_, nullptr, record_);
  if (!blank.ok()) {
    orders_->MarkAllStale();
    orders_->KeepMarks();
    new_record_ = false;
    return why;
  }
  dirty_ = true;
  (void)WriteRecord(*blank, false);  // a failure leaves it pending, as any write
  return why;
}

Status WorkArea::OpenIndex(const std::filesystem::path& file) {
  Status s = FlushRecord();
  if (s.ok()) s = orders_->Open(file);
  if (s.ok() && order_ == 0) order_ = 1;
  order_positioned_ = false;
  return s;
}

Result<int> WorkArea::CreateIndex(const IndexCreateOptions& options) {
  Status s = FlushRecord();
  if (!s.ok()) return s;
  Result<int> number = orders_->Create(options);
  if (!number.ok()) return number.status();
  order_ = *number;
  scope_top_.reset();
  scope_bottom_.reset();
  s = GoTop();
  if (!s.ok()) return s;
  return number;
}

Status WorkArea::Reindex() {
  if (mode_ == ShareMode::kReadOnly) return Status::AccessDenied(alias_ + ": opened read-only");
  Status s = FlushRecord();
  if (s.ok()) s = orders_->Reindex();
  if (s.ok()) s = !KeptControls() ? GoTop() : GoTopNatural();
  return s;
}

std::string WorkArea::KeyExpression() {
  Order* order = CurrentOrder();
  return order == nullptr ? std::string() : order->key.text();
}

Result<std::string> WorkArea::KeyValue() {
  if (KeptControls()) return CheckOrderFollowed(order_);
  Order* order = CurrentOrder();
  if (order == nullptr || eof_) return std::string();
  const RecordView view(header(), record_, memo_.get(), recno_);
  Result<std::optional<std::string>> key = orders_->KeyOf(*order, view);
  if (!key.ok()) return key.status();
  return key->value_or(std::string());
}

Status WorkArea::KeyValue(std::string& out) {
  out.clear();
  if (KeptControls()) return CheckOrderFollowed(order_);
  Order* order = CurrentOrder();
  if (order == nullptr || eof_) return Status::Ok();
  const std::optional<Expression::FieldText>& direct = order->direct;
  if (direct && order->condition.empty() &&
      DirectKey(*direct, order->key_spec, header(), record_)) {
    out.resize(static_cast<size_t>(order->key_spec.length));
    DirectKey(*direct, order->key_spec, header(), record_, out.data());
    return Status::Ok();
  }
  Result<std::string> key = KeyValue();
  if (!key.ok()) return key.status();
  out = std::move(*key);
  return Status::Ok();
}

std::optional<int> WorkArea::FieldPosition(std::string_view name) const {
  std::optional<int> index = header().FindField(name);
  if (!index) return std::nullopt;
  return *index + 1;
}

Result<Value> WorkArea::Get(int position) {
  if (position < 1 || position > field_count()) {
    return Status::NotFound(alias_ + ": no field " + std::to_string(position));
  }
  const RecordView view(header(), record_, memo_.get(), recno_);
  return view.Get(position - 1);
}

std::string_view WorkArea::FieldBytes(int position) const {
  if (position < 1 || position > field_count()) return std::string_view();
  const FieldDescriptor& f = header().fields[position - 1];
  if (record_.size() < static_cast<size_t>(f.offset) + f.length) return std::string_view();
  return std::string_view(record_.data() + f.offset, f.length);
}

Result<Value> WorkArea::Get(std::string_view name) {
  std::optional<int> position = FieldPosition(name);
  if (!position) return Status::NotFound(alias_ + ": no field " + std::string(name));
  return Get(*position);
}

Status WorkArea::Put(int position, const Value& value) {
  if (position < 1 || position > field_count()) return WorkAreaNoField(alias_, position);
  if (WritesRefused()) return WhyNotWritable();
  const FieldDescriptor& f = header().fields[position - 1];
  if (f.type == 'M') return PutMemo(f, value);
  // EncodeField writes nothing when it refuses the value.
  Status encoded = EncodeField(f, value, &record_[f.offset]);
  if (encoded.ok()) dirty_ = true;
  return encoded;
}

Status WorkArea::PutMemo(const FieldDescriptor& f, const Value& value) {
  if (!value.IsChar() && !value.IsNil()) {
    return Status::InvalidArgument("field " + f.name + " (M): cannot store a value of type " +
                                   std::string(1, value.type()));
  }
  if (memo_ == nullptr) return Status::NotFound(alias_ + ": no memo file");
  // Forms write every field back on save: an unchanged memo keeps its
  // blocks instead of growing the file by a copy.
  // A pointer that names no block is replaced like any other.
  const MemoPointer pointer =
      ClassifyMemoPointer(f, std::string_view(record_.data() + f.offset, f.length));
  const bool followed = pointer.cls == FieldClass::kValue;
  if (followed && pointer.block == 0 && value.AsString().empty()) return Status::Ok();
  if (followed && pointer.block != 0) {
    Result<std::string> old = memo_->Read(pointer.block);
    if (old.ok() && *old == value.AsString()) return Status::Ok();
    // New blocks go at the end of the file, where this memo may run on
    // or point to: its old keys can no longer be made from it.
    if (!old.ok() && !new_record_ &&
        std::string_view(original_).substr(f.offset, f.length) ==
            std::string_view(record_).substr(f.offset, f.length)) {
      unread_memo_recno_ = recno_;
      unread_memo_record_ = original_;
    }
  }
  Result<uint32_t> block = memo_->Write(value.AsString());
  if (!block.ok()) return block.status();
  EncodeMemoBlock(f, *block, &record_[f.offset]);
  dirty_ = true;
  return Status::Ok();
}

Status WorkArea::PutBytes(int position, std::string_view bytes) {
  if (position < 1 || position > field_count()) {
    return Status::NotFound(alias_ + ": no field " + std::to_string(position));
  }
  Status s = CheckWritable();
  if (!s.ok()) return s;
  const FieldDescriptor& f = header().fields[position - 1];
  if (f.type == 'M' || bytes.size() != static_cast<size_t>(f.length)) {
    return Status::InvalidArgument("field " + f.name + ": " + std::to_string(bytes.size()) +
                                   " bytes for " + std::string(1, f.type) + std::to_string(f.length));
  }
  record_.replace(f.offset, bytes.size(), bytes);
  dirty_ = true;
  return Status::Ok();
}

Status WorkArea::Put(std::string_view name, const Value& value) {
  std::optional<int> position = FieldPosition(name);
  if (!position) return Status::NotFound(alias_ + ": no field " + std::string(name));
  return Put(*position, value);
}

Status WorkArea::AppendBlank() {
  if (mode_ == ShareMode::kReadOnly) return Status::AccessDenied(alias_ + ": opened read-only");
  if (orders_->RefusesWrites()) return orders_->WriteRefusal();
  const bool shared = mode_ == ShareMode::kShared;
  // Shared, a pending change of the record the area stands on goes out with
  // the new record, under the append lock and in one change of each order
  // (its key and the new record's blank one): one index lock for both.
  TableOrders::Change* pending = nullptr;
  if (shared && dirty_) {
    Status keys = orders_->Keys(recno_, new_record_ ? nullptr : &original_, record_, &keys_,
                                OldMemoUnread());
    if (!keys.ok()) return RefuseChange(keys);
    pending = &keys_;
  } else {
    // The orders' marks of this flush stay for the append that follows.
    Status s = FlushRecord(true);
    if (!s.ok()) return s;
  }
  const std::string& blank = BlankRecord();
  if (!shared) {
    // A page the blank record's keys need that is damaged refuses the
    // append before anything is written: the record would stay out of it.
    Status checked = orders_->CheckAppend(dbf_->record_count() + 1, blank);
    if (!checked.ok()) return checked;
  } else {
    Status proven = orders_->ProveAppend(blank, pending);
    if (!proven.ok()) return Refused(proven);
  }
  // Every order is marked before the record exists; its first flush clears
  // the marks once the orders hold its keys.
  Status s = orders_->BeginAppend();
  if (!s.ok()) return s;
  Result<RecNo> recno = RecNo{0};
  bool appended_with_keys = false;
  // A failure after the record exists is returned once the area stands on
  // it: its first flush puts its keys in and ends the marks.
  Status after_append;
  if (shared) {
    const LockScheme& scheme = LockSchemeOf(engine_);
    Result<uint32_t> count = RecNo{0};
    Result<bool> keyed = false;
    RecNo new_lock = 0;  // the new record's lock, taken before it is written
    const auto release_new_lock = [&] {
      if (new_lock != 0) (void)dbf_->file().Unlock(scheme.RecordOffset(new_lock), 1);
      new_lock = 0;
    };
    // Takes the append lock and stages the blank record's keys (with the
    // pending change's, when there is one).
    auto lock_and_stage = [&]() -> Status {
      Status l = pending ? Status::Ok() : ReleaseRecordLock();
      if (l.ok()) l = dbf_->file().LockWrite(scheme.append_offset, 1);
      if (!l.ok()) return l;
      // The blank record's keys go out with it, in one burst: an order that
      // lacks the record while the caller fills it in looks torn to other
      // programs. Its first flush then moves the keys.
      count = dbf_->RefreshCount();
      // The new record's lock before anything is written: a file lock held
      // elsewhere covers it, and that program was promised that nobody
      // writes the table meanwhile.
      release_new_lock();
      if (count.ok() && !file_locked_) {
        Result<bool> got = dbf_->file().TryLockWrite(scheme.RecordOffset(*count + 1), 1);
        if (!got.ok() || !*got) {
          (void)dbf_->file().Unlock(scheme.append_offset, 1);
          return got.ok() ? Status::Locked(alias_ + ": Datei gesperrt von einem anderen Benutzer")
                          : got.status();
        }
        new_lock = *count + 1;
      }
      dbf_->file().PrepareWrite(0, 8);  // the count, which the burst begins with
      if (pending) {
        dbf_->file().PrepareWrite(
            header().header_length + uint64_t{recno_ - 1} * header().record_length,
            header().record_length);
      }
      keyed = count.ok() ? orders_->StageAppend(*count + 1, blank, pending)
                         : Result<bool>(false);
      if (keyed.ok()) return Status::Ok();
      release_new_lock();
      (void)dbf_->file().Unlock(scheme.append_offset, 1);
      return keyed.status();
    };
    s = lock_and_stage();
    if (s.ok() && pending && !*keyed) {
      // An index lock is busy: the pending change goes out on its own,
      // waiting for its locks, and the append follows as without one.
      (void)dbf_->file().Unlock(scheme.append_offset, 1);
      s = WriteRecord(*pending, true);
      pending = nullptr;
      if (s.ok()) s = lock_and_stage();
    }
    if (!s.ok()) {
      // Nothing is appended; an order that refused is kept from now on.
      orders_->AbandonAppend();
      return Refused(s);
    }
    if (pending) {
      // Staged with the new record's keys: written first, under its lock.
      s = dbf_->WriteRecord(recno_, record_);
      if (!s.ok()) {
        (void)orders_->EndStagedAppend(false);
        orders_->KeepMarks();  // part of the record may be on disk
        release_new_lock();
        (void)dbf_->file().Unlock(scheme.append_offset, 1);
        return s;
      }
      original_ = record_;
      dirty_ = false;
      new_record_ = false;
    }
    // The count read under the append lock still holds.
    recno = count.ok() ? dbf_->Append(blank, *count) : dbf_->Append(blank);
    if (*keyed) {
      appended_with_keys = recno.ok() && *recno == *count + 1;
      after_append = orders_->EndStagedAppend(appended_with_keys);
    }
    if (pending) {
      if (!appended_with_keys) {
        // The pending record is written, its keys were staged with an
        // append that failed: they go in on their own, before its lock goes.
        Status k = orders_->Update(*pending, [] { return Status::Ok(); }, true);
        if (after_append.ok()) after_append = k;
      }
      Status r = ReleaseRecordLock();
      if (after_append.ok()) after_append = r;
    }
    // Under the file lock the new record is covered already; a lock of its
    // own would later be released as a hole in the file lock (the locks of
    // one description merge).
    if (recno.ok() && new_lock == *recno) {
      locked_record_ = *recno;
    } else {
      release_new_lock();
      if (recno.ok() && !file_locked_) {
        Result<bool> got = dbf_->file().TryLockWrite(scheme.RecordOffset(*recno), 1);
        if (got.ok() && *got) locked_record_ = *recno;
        if (!got.ok() && after_append.ok()) after_append = got.status();
      }
    }
    Status u = dbf_->file().Unlock(scheme.append_offset, 1);
    if (!recno.ok()) {
      orders_->AbandonAppend();
      return recno.status();
    }
    if (after_append.ok()) after_append = u;
  } else {
    recno = dbf_->Append(blank);
    if (!recno.ok()) {
      orders_->AbandonAppend();
      CheckLostAppends();
      return recno.status();
    }
  }
  recno_ = *recno;
  WorkAreaCopyRecord(record_, blank);
  WorkAreaCopyRecord(original_, blank);
  eof_ = bof_ = found_ = false;
  // Otherwise the keys go in with the first flush, after the caller's
  // fields: one index change per order instead of two.
  dirty_ = true;
  new_record_ = !appended_with_keys;
  order_positioned_ = false;
  return after_append;
}

Status WorkArea::Delete() {
  Status s = CheckWritable();
  if (!s.ok()) return s;
  record_[0] = kRecordDeleted;
  dirty_ = true;
  return FlushRecord();
}

Status WorkArea::Recall() {
  Status s = CheckWritable();
  if (!s.ok()) return s;
  record_[0] = kRecordActive;
  dirty_ = true;
  return FlushRecord();
}

Status WorkArea::Commit() {
  Status s = FlushRecord();
  if (s.ok() && mode_ != ShareMode::kReadOnly) s = dbf_->Flush();
  CheckLostAppends();
  if (s.ok() && memo_ && mode_ != ShareMode::kReadOnly) s = memo_->file().Sync();
  if (s.ok()) s = orders_->Flush();
  return s;
}

Status WorkArea::WriteOut() {
  Status s = FlushRecord();
  if (s.ok() && mode_ != ShareMode::kReadOnly) s = dbf_->FlushBuffers();
  CheckLostAppends();
  if (s.ok()) s = orders_->WriteOut();
  return s;
}

Status WorkArea::WriteOutRecords() {
  Status s = FlushRecord();
  if (s.ok() && mode_ != ShareMode::kReadOnly) s = dbf_->FlushBuffers();
  CheckLostAppends();
  return s;
}

Result<bool> WorkArea::LockRecord(RecNo recno) {
  if (recno == 0) recno = recno_;
  if (mode_ == ShareMode::kExclusive) return true;
  Status s = FlushRecord();
  if (!s.ok()) return s;
  if (file_locked_) return true;
  const LockScheme& scheme = LockSchemeOf(engine_);
  if (locked_record_ == recno) return true;
  s = ReleaseRecordLock();
  if (!s.ok()) return s;
  Result<bool> got = dbf_->file().TryLockWrite(scheme.RecordOffset(recno), 1);
  if (!got.ok()) return got.status();
  if (!*got) return false;
  locked_record_ = recno;
  // What we change must start from what is on disk now.
  if (recno == recno_ && !eof_) {
    s = Load(recno_);
    if (!s.ok()) return s;
  }
  return true;
}

Result<bool> WorkArea::LockFile() {
  if (mode_ == ShareMode::kExclusive) return true;
  Status s = FlushRecord();
  if (!s.ok()) return s;
  if (file_locked_) return true;
  const LockScheme& scheme = LockSchemeOf(engine_);
  s = ReleaseRecordLock();
  if (!s.ok()) return s;
  Result<bool> got = dbf_->file().TryLockWrite(scheme.file_offset, scheme.file_length);
  if (!got.ok()) return got.status();
  file_locked_ = *got;
  if (file_locked_ && !eof_) {
    s = Load(recno_);
    if (!s.ok()) return s;
  }
  return file_locked_;
}

Status WorkArea::Unlock() {
  Status s = FlushRecord();
  // The record did not reach the file: it stays pending, and the locks stay
  // with it, so that it is never written later without them.
  if (!s.ok() && dirty_) return s;
  const LockScheme& scheme = LockSchemeOf(engine_);
  const bool held = locked_record_ != 0 || file_locked_;
  if (locked_record_ != 0) {
    Status u = dbf_->file().Unlock(scheme.RecordOffset(locked_record_), 1);
    if (s.ok()) s = u;
    locked_record_ = 0;
  }
  if (file_locked_) {
    Status u = dbf_->file().Unlock(scheme.file_offset, scheme.file_length);
    if (s.ok()) s = u;
    file_locked_ = false;
  }
  if (held) NotifyTableEvent({TableEventKind::kLocksReleased, path(), 0});
  return s;
}

Result<bool> WorkArea::NarrowLockToRecord(RecNo recno) {
  if (recno == 0) recno = recno_;
  if (mode_ == ShareMode::kExclusive || !file_locked_) return LockRecord(recno);
  Status s = FlushRecord();
  if (!s.ok()) return s;
  const LockScheme& scheme = LockSchemeOf(engine_);
  const uint64_t at = scheme.RecordOffset(recno);
  const uint64_t from = scheme.file_offset, end = scheme.file_offset + scheme.file_length;
  if (at < from || at >= end) {
    // Not covered by the file lock: taken before the file lock goes.
    Result<bool> got = dbf_->file().TryLockWrite(at, 1);
    if (!got.ok() || !*got) return got;
  }
  // The file lock goes around the record's byte: one description's locks
  // merge, so the byte stays held throughout as the record's lock.
  if (at > from) s = dbf_->file().Unlock(from, std::min(at, end) - from);
  if (s.ok() && at + 1 < end) {
    const uint64_t rest = std::max(at + 1, from);
    s = dbf_->file().Unlock(rest, end - rest);
  }
  if (!s.ok()) return s;  // still counted as the file lock: Unlock ends it all
  file_locked_ = false;
  locked_record_ = recno;
  return true;
}

Status WorkArea::ReleaseRecordLock() {
  if (locked_record_ == 0) return Status::Ok();
  const RecNo recno = locked_record_;
  Status s = dbf_->file().Unlock(LockSchemeOf(engine_).RecordOffset(recno), 1);
  if (!s.ok()) return s;
  locked_record_ = 0;
  NotifyTableEvent({TableEventKind::kLocksReleased, path(), recno});
  return Status::Ok();
}

Status WorkArea::Zap() {
  if (mode_ != ShareMode::kExclusive) {
    return Status::AccessDenied(alias_ + ": zap needs the table EXCLUSIVE");
  }
  Status s = CompareOrders();
  if (!s.ok()) return s;
  if (orders_->RefusesWrites()) return orders_->WriteRefusal();
  dirty_ = false;
  new_record_ = false;
  s = dbf_->Zap();
  if (s.ok() && memo_) s = memo_->Clear();
  if (s.ok()) s = orders_->Reindex(false);
  if (s.ok()) s = GoTop();
  return s;
}

Status WorkArea::Pack() {
  if (mode_ != ShareMode::kExclusive) {
    return Status::AccessDenied(alias_ + ": pack needs the table EXCLUSIVE");
  }
  if (orders_->RefusesWrites()) return orders_->WriteRefusal();
  Status s = FlushRecord();
  if (s.ok()) s = CompareOrders();
  if (!s.ok()) return s;
  if (orders_->RefusesWrites()) return orders_->WriteRefusal();
  Result<uint32_t> kept = dbf_->Pack();
  CheckLostAppends();
  if (!kept.ok()) return kept.status();
  s = orders_->Reindex(false);
  if (s.ok()) s = GoTop();
  return s;
}

Status WorkArea::CompareOrders() { return orders_->KeepDisagreeing(); }

Status WorkArea::AppendFrom(WorkArea& source) {
  if (mode_ == ShareMode::kReadOnly) return Status::AccessDenied(alias_ + ": opened read-only");
  Status s = orders_->WriteRefusal();
  if (s.ok()) s = source.FlushRecord();
  if (!s.ok()) return s;
  // Source field index for each of our fields, or -1. A field of the same
  // type, width and decimals takes the source's bytes as they stand: what
  // another program wrote there (twenty digits, a blank number, a date we
  // do not read) arrives unchanged.
  std::vector<int> from(header().fields.size(), -1);
  std::vector<bool> as_bytes(header().fields.size(), false);
  for (size_t i = 0; i < header().fields.size(); ++i) {
    const FieldDescriptor& to = header().fields[i];
    std::optional<int> j = source.header().FindField(to.name);
    if (!j) continue;
    const FieldDescriptor& source_field = source.header().fields[*j];
    as_bytes[i] = source_field.type == to.type && to.type != 'M' &&
                  source_field.length == to.length && source_field.decimals == to.decimals;
    const char t = source_field.type;
    const bool text = (t == 'C' || t == 'M') && (to.type == 'C' || to.type == 'M');
    const bool number =
        (t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y') &&
        (to.type == 'N' || to.type == 'F' || to.type == 'I' || to.type == 'B' || to.type == 'Y');
    if (text || number || t == to.type) from[i] = *j;
  }
  Result<uint32_t> count = source.dbf_->RefreshCount();
  if (!count.ok()) return count.status();
  std::string record;
  for (RecNo recno = 1; s.ok() && recno <= *count; ++recno) {
    s = source.dbf_->ReadRecord(recno, record);
    if (!s.ok()) break;
    const RecordView view(source.header(), record, source.memo_.get(), recno);
    s = AppendBlank();
    if (!s.ok()) break;
    for (size_t i = 0; s.ok() && i < from.size(); ++i) {
      if (from[i] < 0) continue;
      if (as_bytes[i]) {
        const FieldDescriptor& f = source.header().fields[static_cast<size_t>(from[i])];
        s = PutBytes(static_cast<int>(i) + 1, std::string_view(record).substr(f.offset, f.length));
        continue;
      }
      Result<Value> v = view.Get(from[i]);
      if (!v.ok()) {
        s = v.status();
        break;
      }
      Value value = std::move(*v);
      if (header().fields[i].type == 'C' && value.type() == 'M') value = Value(value.AsString());
      s = Put(static_cast<int>(i) + 1, value);
    }
    if (s.ok() && view.Deleted()) record_[0] = kRecordDeleted;
    if (s.ok()) s = FlushRecord();
    if (!s.ok()) DropAppended();
  }
  if (mode_ == ShareMode::kShared) {
    Status u = Unlock();
    if (s.ok()) s = u;
  }
  return s;
}

// Collected appends lost to a failed write leave their keys in the orders,
// which would point past the table's end once written: the orders are
// marked stale instead, so that they are rebuilt before anyone trusts them.
void WorkArea::CheckLostAppends() {
  if (dbf_->TakeLostAppends()) orders_->MarkAllStale();
}

// A half-filled appended record is not left to be written at close: it is
// marked deleted, or, when even that cannot be written, its pending change
// is dropped (the blank record the append wrote stays).
void WorkArea::DropAppended() {
  record_[0] = kRecordDeleted;
  dirty_ = true;
  if (!FlushRecord().ok()) {
    record_ = original_;
    dirty_ = false;
    new_record_ = false;
  }
}

}  // namespace plat::table
