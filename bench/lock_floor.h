#pragma once
// What a locked shared append costs in system calls alone, whatever the
// engine does between them: the calls the lock conventions ask for, on a
// table file the size of the filled one, with nothing else.
//   give up the previous record's lock; take the append lock; write the
//   record and the end mark at the end of the file (the count goes through
//   the shared map); lock the new record; give up the append lock; take and
//   give up the index lock (the key's page goes through the map).
// A shared indexed append cannot go below this.

#include <chrono>

#include "bench/table_bench_data.h"
#include "platform/table/table_engine.h"
#include "platform/table/table_file.h"

namespace bench {

struct FloorRun {
  double seconds = 0;
  uint64_t calls = 0;  // system calls of the table layer
};

// `appends` locked appends with the lock offsets of engine `e`.
inline FloorRun LockFloor(TableEngine e, int appends) {
  using plat::table::TableFile;
  constexpr uint64_t kRecordLength = 58;
  auto require = [](const plat::Status& s) { Check(s, "lock floor"); };
  const plat::table::LockScheme& scheme = plat::table::LockSchemeOf(e);
  const std::filesystem::path dbf = Dir().path() / "floor.dbf";
  const std::filesystem::path index = Dir().path() / "floor.idx";
  const std::string block(1 << 20, ' ');
  for (const auto& path : {dbf, index}) {
    plat::Result<TableFile> made = TableFile::Create(path);
    require(made.status());
    if (path == dbf) {
      for (int i = 0; i < kRecords * static_cast<int>(kRecordLength) / (1 << 20); ++i) {
        require(made->WriteAt(static_cast<uint64_t>(i) * block.size(), block));
      }
    }
  }
  FloorRun run;
  {
    plat::Result<TableFile> table = TableFile::Open(dbf, ShareMode::kShared);
    plat::Result<TableFile> order = TableFile::Open(index, ShareMode::kShared);
    require(table.status());
    require(order.status());
    const std::string record(kRecordLength + 1, ' ');
    const uint64_t calls = TableFile::SystemCalls();
    const auto start = std::chrono::steady_clock::now();
    plat::Result<uint64_t> size = table->Size();
    require(size.status());
    uint64_t end = *size;
    uint64_t recno = end / kRecordLength, previous = 0;
    for (int i = 0; i < appends; ++i, ++recno, end += kRecordLength) {
      if (previous != 0) require(table->Unlock(scheme.RecordOffset(previous), 1));
      require(table->LockWrite(scheme.append_offset, 1));
      require(table->WriteAt(end, record));
      require(table->TryLockWrite(scheme.RecordOffset(recno), 1).status());
      previous = recno;
      require(table->Unlock(scheme.append_offset, 1));
      // The index lock (its place does not change what it costs).
      require(order->LockWrite(scheme.append_offset, 1));
      require(order->Unlock(scheme.append_offset, 1));
    }
    require(table->Unlock(scheme.RecordOffset(previous), 1));
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.calls = TableFile::SystemCalls() - calls;
  }
  std::filesystem::remove(dbf);
  std::filesystem::remove(index);
  return run;
}

}  // namespace bench
