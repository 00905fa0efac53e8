#include "platform/table/dbf_file.h"

#include <cstring>
#include <ctime>

namespace plat::table {
namespace {

// Enough records to make one write worth its system call.
constexpr size_t kBufferBytes = 256 * 1024;
// Appended bytes that are sent on their way to disk together, and the
// system's page, which they start and end on.
constexpr uint64_t kDbfWriteBackBytes = 1024 * 1024;
constexpr uint64_t kPageBytes = 4096;

void StampToday(DbfHeader& h) {
  // The time zone rules are walked once a second, not on every append.
  thread_local std::time_t last = -1;
  thread_local std::tm tm{};
  const std::time_t now = std::time(nullptr);
  if (now != last) {
    localtime_r(&now, &tm);
    last = now;
  }
  h.update_year = tm.tm_year + 1900;
  h.update_month = tm.tm_mon + 1;
  h.update_day = tm.tm_mday;
}

}  // namespace

Result<std::unique_ptr<DbfFile>> DbfFile::Open(const std::filesystem::path& path, ShareMode mode) {
  Result<TableFile> f = TableFile::Open(path, mode);
  if (!f.ok()) return f.status();
  std::unique_ptr<DbfFile> dbf(new DbfFile());
  dbf->file_ = std::move(*f);
  dbf->file_.ShareMap();
  dbf->mode_ = mode;
  std::string fixed(kDbfFixedHeaderSize, '\0');
  Status s = dbf->file_.ReadAt(0, fixed.data(), fixed.size());
  if (!s.ok()) return s;
  Result<DbfHeader> h = ParseDbfFixedHeader(fixed);
  if (!h.ok()) return Status::Corruption(path.string() + ": " + h.status().message());
  std::string rest(h->header_length - kDbfFixedHeaderSize, '\0');
  s = dbf->file_.ReadAt(kDbfFixedHeaderSize, rest.data(), rest.size());
  if (s.ok()) s = ParseDbfFields(rest, *h);
  if (!s.ok()) return Status::Corruption(path.string() + ": " + s.message());
  dbf->header_ = std::move(*h);
  // A count past the records on disk (a foreign writer's crash) is cut back
  // to what is there, so navigation never reads beyond the end.
  Result<uint64_t> size = dbf->file_.Size();
  if (!size.ok()) return size.status();
  const uint64_t on_disk = *size < dbf->header_.header_length
                               ? 0
                               : (*size - dbf->header_.header_length) / dbf->header_.record_length;
  if (dbf->header_.record_count > on_disk) {
    dbf->header_.header_record_count = dbf->header_.record_count;
    dbf->header_.partial_record_bytes =
        *size < dbf->header_.header_length
            ? 0
            : static_cast<uint32_t>(*size - dbf->header_.header_length -
                                    on_disk * dbf->header_.record_length);
    dbf->header_.record_count = static_cast<uint32_t>(on_disk);
  }
  return dbf;
}

Result<std::unique_ptr<DbfFile>> DbfFile::Create(const std::filesystem::path& path,
                                                 const DbfHeader& header) {
  Result<TableFile> f = TableFile::Create(path);
  if (!f.ok()) return f.status();
  std::unique_ptr<DbfFile> dbf(new DbfFile());
  dbf->file_ = std::move(*f);
  dbf->mode_ = ShareMode::kExclusive;
  dbf->header_ = header;
  dbf->header_.record_count = 0;
  StampToday(dbf->header_);
  std::string bytes = EncodeDbfHeader(dbf->header_);
  bytes.push_back(kDbfEndOfFile);
  Status s = dbf->file_.WriteAt(0, bytes);
  if (!s.ok()) return s;
  return dbf;
}

DbfFile::~DbfFile() { (void)FlushBuffers(); }

Status DbfFile::FlushBuffers() {
  if (pending_.empty()) return Status::Ok();
  const uint32_t count = header_.record_count;
  // Written from the buffer itself, which keeps its room for the next
  // records instead of growing anew from nothing.
  pending_.push_back(kDbfEndOfFile);
  const uint64_t at = RecordOffset(pending_first_);
  const std::string_view bytes = pending_;
  Status s = file_.WriteAt(at, bytes);
  const uint64_t written = bytes.size();
  pending_.clear();
  // Count after records: see invariant (1).
  if (s.ok()) s = WriteCount(count);
  if (!s.ok()) {
    // What is on disk stays consistent; the collected records are lost and
    // the count in memory goes back to the one on disk.
    header_.record_count = pending_first_ - 1;
    lost_appends_ = true;
    return s;
  }
  // Long runs of appends send their records to disk as they go, so that the
  // commit's sync waits for the last of them only. Whole pages: the last one
  // is written again by the next flush.
  const uint64_t end = (at + written - 1) / kPageBytes * kPageBytes;
  if (written_back_ == 0 || at < written_back_) written_back_ = at / kPageBytes * kPageBytes;
  if (end >= written_back_ + kDbfWriteBackBytes) {
    file_.StartWriteBack(written_back_, end - written_back_);
    written_back_ = end;
  }
  return Status::Ok();
}

Status DbfFile::Flush() {
  Status s = FlushBuffers();
  if (s.ok()) s = file_.Sync();
  return s;
}

Result<uint32_t> DbfFile::RefreshCount() {
  if (mode_ == ShareMode::kExclusive) return header_.record_count;
  unsigned char b[4];
  Status s = file_.ReadAt(4, b, 4);
  if (!s.ok()) return s;
  uint32_t count =
      static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<uint32_t>(b[3]) << 24;
  // The file is asked for its size only when the count goes past what is
  // known to be there (the file never shrinks while it is shared).
  uint64_t size = file_.known_size();
  if (size < RecordOffset(count + 1)) {
    Result<uint64_t> asked = file_.Size();
    if (!asked.ok()) return asked.status();
    size = *asked;
  }
  const uint64_t on_disk =
      size < header_.header_length ? 0 : (size - header_.header_length) / header_.record_length;
  if (count > on_disk) count = static_cast<uint32_t>(on_disk);
  header_.record_count = count;
  return count;
}

Result<bool> DbfFile::Reaches(RecNo recno) {
  if (recno <= header_.record_count) return true;
  // Another holder of a shared file may have appended since we last looked
  // (its keys lead here through an order); nobody else appends to ours.
  if (buffered()) return false;
  Result<uint32_t> count = RefreshCount();
  if (!count.ok()) return count.status();
  return recno <= *count;
}

Status DbfFile::ReadRecordAnyWay(RecNo recno, std::string& out) {
  const size_t length = header_.record_length;
  out.resize(length);
  Result<bool> within = Reaches(recno);
  if (!within.ok()) return within.status();
  if (recno == 0 || !*within) {
    return Status::InvalidArgument(path().string() + ": no record " + std::to_string(recno));
  }
  if (!buffered()) return file_.ReadAt(RecordOffset(recno), out.data(), length);
  if (!pending_.empty() && recno >= pending_first_) {
    const size_t at = size_t{recno - pending_first_} * length;
    if (at + length > pending_.size()) {
      return Status::InvalidArgument(path().string() + ": no record " + std::to_string(recno));
    }
    std::memcpy(out.data(), pending_.data() + at, length);  // out has the record's size
    return Status::Ok();
  }
  const uint64_t end = RecordOffset(recno) + length;
  if (end > mapped_size_) {
    // Map what the file holds now (appends grow it); records past the map
    // are read through the file.
    Result<uint64_t> size = file_.Size();
    if (!size.ok()) return size.status();
    Result<const char*> map = file_.MapForRead(*size);
    mapped_ = map.ok() ? *map : nullptr;
    mapped_size_ = map.ok() ? *size : 0;
    if (end > mapped_size_) return file_.ReadAt(RecordOffset(recno), out.data(), length);
  }
  std::memcpy(out.data(), mapped_ + RecordOffset(recno), length);
  return Status::Ok();
}

Status DbfFile::ReadRecords(RecNo first, uint32_t count, std::string& out) {
  const size_t length = header_.record_length;
  Result<bool> within = Reaches(first + count - 1);
  if (!within.ok()) return within.status();
  if (first == 0 || count == 0 || !*within) {
    return Status::InvalidArgument(path().string() + ": no records " + std::to_string(first) + "+" +
                                   std::to_string(count));
  }
  out.resize(count * length);
  const RecNo on_disk_end =
      buffered() && !pending_.empty() ? pending_first_ - 1 : header_.record_count;
  const uint32_t from_disk = first > on_disk_end ? 0 : std::min(count, on_disk_end - first + 1);
  if (from_disk > 0) {
    Status s = file_.ReadAt(RecordOffset(first), out.data(), from_disk * length);
    if (!s.ok()) return s;
  }
  for (uint32_t i = from_disk; i < count; ++i) {
    out.replace(i * length, length, pending_, (first + i - pending_first_) * length, length);
  }
  return Status::Ok();
}

Status DbfFile::WriteRecord(RecNo recno, std::string_view record) {
  // A record within the count needs no look at the file.
  if (recno == 0 || recno > header_.record_count) {
    Result<bool> within = Reaches(recno);
    if (!within.ok()) return within.status();
    if (recno == 0 || !*within) return CannotWrite(recno);
  }
  if (record.size() != header_.record_length) return CannotWrite(recno);
  const size_t length = header_.record_length;
  if (buffered() && !pending_.empty() && recno >= pending_first_) {
    const size_t at = size_t{recno - pending_first_} * length;
    if (at + length > pending_.size()) return CannotWrite(recno);
    std::memcpy(pending_.data() + at, record.data(), length);  // record has the length
    return Status::Ok();
  }
  return file_.WriteAt(RecordOffset(recno), record);
}

Status DbfFile::CannotWrite(RecNo recno) const {
  return Status::InvalidArgument(path().string() + ": cannot write record " +
                                 std::to_string(recno));
}

Status DbfFile::WriteCount(uint32_t count) {
  // In header_ itself, put back when the write fails: a copy would copy
  // every field descriptor.
  const uint32_t old_count = header_.record_count;
  const int year = header_.update_year, month = header_.update_month, day = header_.update_day;
  header_.record_count = count;
  StampToday(header_);
  Status s = file_.WriteAt(0, EncodeDbfHeaderPrefix(header_));
  if (!s.ok()) {
    header_.record_count = old_count;
    header_.update_year = year;
    header_.update_month = month;
    header_.update_day = day;
  }
  return s;
}

Result<RecNo> DbfFile::Append(std::string_view record, std::optional<uint32_t> known_count) {
  if (record.size() != header_.record_length) {
    return Status::InvalidArgument(path().string() + ": record of wrong length");
  }
  Result<uint32_t> count = known_count ? Result<uint32_t>(*known_count) : RefreshCount();
  if (!count.ok()) return count.status();
  const RecNo recno = *count + 1;
  if (buffered()) {
    // A full buffer goes out before the new record joins it, not with it:
    // the fields put into the new record next then land in the buffer, not
    // in a write of their own over the record just sent.
    if (pending_.size() + record.size() > kBufferBytes) {
      Status s = FlushBuffers();
      if (!s.ok()) return s;
    }
    if (pending_.empty()) pending_first_ = recno;
    pending_.append(record);
    header_.record_count = recno;
    return recno;
  }
  std::string& bytes = append_bytes_;
  bytes.assign(record);
  bytes.push_back(kDbfEndOfFile);
  // Count after record: see invariant (1).
  Status s = file_.WriteAt(RecordOffset(recno), bytes);
  if (s.ok()) s = WriteCount(recno);
  if (!s.ok()) return s;
  return recno;
}

Status DbfFile::AddTableFlags(uint8_t flags) {
  if ((header_.flags & flags) == flags) return Status::Ok();
  const char byte = static_cast<char>(header_.flags | flags);
  Status s = file_.WriteAt(28, &byte, 1);
  if (s.ok()) header_.flags = static_cast<uint8_t>(byte);
  return s;
}

Status DbfFile::Zap() {
  pending_.clear();
  Unmap();
  Status s = WriteCount(0);
  if (s.ok()) s = file_.Truncate(header_.header_length);
  char end = kDbfEndOfFile;
  if (s.ok()) s = file_.WriteAt(header_.header_length, &end, 1);
  return s;
}

Result<uint32_t> DbfFile::Pack() {
  Status flushed = FlushBuffers();
  if (!flushed.ok()) return flushed;
  std::string record;
  RecNo kept = 0;
  for (RecNo recno = 1; recno <= header_.record_count; ++recno) {
    Status s = ReadRecord(recno, record);
    if (!s.ok()) return s;
    if (record[0] == kRecordDeleted) continue;
    ++kept;
    if (kept != recno) {
      s = file_.WriteAt(RecordOffset(kept), record);
      if (!s.ok()) return s;
    }
  }
  Unmap();
  Status s = WriteCount(kept);
  if (s.ok()) s = file_.Truncate(RecordOffset(kept + 1));
  char end = kDbfEndOfFile;
  if (s.ok()) s = file_.WriteAt(RecordOffset(kept + 1), &end, 1);
  if (!s.ok()) return s;
  return kept;
}

}  // namespace plat::table
