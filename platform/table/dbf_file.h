#pragma once
// The records of one DBF file: header, field descriptors, fixed-length
// records, end mark 0x1A. Byte 0 of a record is the deleted flag ('*'
// deleted, ' ' not); field bytes are stored as given.
// Invariants after every write:
//  (1) the header's record count never exceeds the records on disk: a record
//      is written before the count that includes it, so a crash in between
//      costs that one record, never a header that counts past the file's end;
//  (2) a failed write is reported; the count in memory only moves after the
//      header on disk did.
// Locks are the caller's business (WorkArea): Append expects the append lock
// when the file is shared.
// Opened EXCLUSIVE, no one else writes the file, so records are read
// through a memory map and appended records are collected (up to 256 kB)
// and written together, records then count, when the buffer is full and at
// FlushBuffers, Flush and destruction. A process killed in between loses
// the collected appends but leaves a consistent table; Flush (the work
// area's Commit) is the point after which they are surely on disk. Shared
// files are written through at once.
// A DbfFile belongs to one work area, so to one thread.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/result.h"
#include "platform/table/dbf_header.h"
#include "platform/table/index_order.h"
#include "platform/table/prefetch.h"
#include "platform/table/table_file.h"

namespace plat::table {

inline constexpr char kRecordDeleted = '*';
inline constexpr char kRecordActive = ' ';

class DbfFile {
 public:
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  static Result<std::unique_ptr<DbfFile>> Open(const std::filesystem::path& path, ShareMode mode);
  // Creates (or truncates) the file with `header` (see MakeDbfHeader) and
  // no records, opened exclusively.
  static Result<std::unique_ptr<DbfFile>> Create(const std::filesystem::path& path,
                                                 const DbfHeader& header);

  const DbfHeader& header() const { return header_; }
  const std::filesystem::path& path() const { return file_.path(); }
  TableFile& file() { return file_; }
  bool exclusive() const { return mode_ == ShareMode::kExclusive; }
  bool read_only() const { return mode_ == ShareMode::kReadOnly; }

  // The count as last read or written by this object.
  uint32_t record_count() const { return header_.record_count; }
  // Re-reads the count from disk (records appended by others); exclusive
  // files answer from memory.
  Result<uint32_t> RefreshCount();

  // Reads record `recno` (1-based) into `out` (resized to the record length).
  // Shared and read-only files take a record past the known count as a sign
  // of others' appends and re-read the count (ReadRecords, WriteRecord too).
  Status ReadRecord(RecNo recno, std::string& out) {
    // The common case in line: an exclusive file's record on disk, in the map.
    const size_t length = header_.record_length;
    if (buffered() && recno - 1 < header_.record_count && out.size() == length &&
        (pending_.empty() || recno < pending_first_) &&
        RecordOffset(recno) + length <= mapped_size_) {
      std::memcpy(out.data(), mapped_ + RecordOffset(recno), length);
      return Status::Ok();
    }
    return ReadRecordAnyWay(recno, out);
  }
  // Reads records first .. first + count - 1 into `out`, one after the
  // other, with one read where they are on disk: for passes over the whole
  // table (index builds), where one record at a time costs a system call each.
  Status ReadRecords(RecNo first, uint32_t count, std::string& out);
  // Asks the processor to fetch record `recno` from the map ahead of a
  // ReadRecord, where the walk (an order) jumps around the file. Exclusive
  // files only; does nothing for a record outside the map or for 0.
  void Prefetch(RecNo recno) const {
    if (recno == 0 || mapped_ == nullptr) return;
    const uint64_t at = RecordOffset(recno);
    if (at + header_.record_length > mapped_size_) return;
    PrefetchLine(mapped_ + at);
    PrefetchLine(mapped_ + at + header_.record_length - 1);
  }
  // REQUIRES: record.size() == header().record_length, recno within the table.
  Status WriteRecord(RecNo recno, std::string_view record);
  // Writes `record` after the last record on disk, then the header count.
  // With `count`, the record count the caller read under the append lock
  // it still holds (RefreshCount), not read again.
  // REQUIRES: when shared, the caller holds the table's append lock.
  Result<RecNo> Append(std::string_view record, std::optional<uint32_t> count = std::nullopt);
  // Sets table flags (byte 28), e.g. kDbfFlagStructuralCdx once the table
  // has its own CDX, so that FoxPro programs open it with the table.
  Status AddTableFlags(uint8_t flags);
  // Removes every record.
  Status Zap();
  // Removes the records marked deleted, keeping the others in order; answers
  // the number kept. Records only move towards the start of the file, so a
  // crash part-way leaves duplicates but loses nothing.
  Result<uint32_t> Pack();
  // Writes the collected appends (exclusive files).
  Status FlushBuffers();
  // Whether collected appends were lost to a failed write since the last
  // call: the orders may hold keys of records that are not there.
  bool TakeLostAppends() { return std::exchange(lost_appends_, false); }
  // FlushBuffers, then syncs the file to disk.
  Status Flush();
  ~DbfFile();

 private:
  DbfFile() = default;
  Status ReadRecordAnyWay(RecNo recno, std::string& out);
  bool buffered() const { return mode_ == ShareMode::kExclusive; }
  uint64_t RecordOffset(RecNo recno) const {
    return header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length;
  }
  Status WriteCount(uint32_t count);
  [[gnu::noinline, gnu::cold]] Status CannotWrite(RecNo recno) const;  // WriteRecord's refusal
  // Whether `recno` is within the count, re-read once for shared files.
  Result<bool> Reaches(RecNo recno);

  TableFile file_;
  ShareMode mode_ = ShareMode::kShared;
  DbfHeader header_;  // record_count includes the collected appends

  void Unmap() {
    file_.Unmap();
    mapped_ = nullptr;
    mapped_size_ = 0;
  }

  // Exclusive files only.
  std::string pending_;           // appended records not yet written
  std::string append_bytes_;      // an unbuffered append's record and end mark
  RecNo pending_first_ = 0;       // record number of pending_'s first record
  uint64_t written_back_ = 0;     // appended records before this are on their way to disk
  const char* mapped_ = nullptr;  // the file read through a map, owned by file_
  uint64_t mapped_size_ = 0;
  bool lost_appends_ = false;
};

}  // namespace plat::table
