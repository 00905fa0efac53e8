// What a locked shared append costs in system calls alone, whatever the
// engine does between them: the calls the lock conventions ask for, on a
// table file the size of the filled one, with nothing else.
//   give up the previous record's lock; take the append lock; write the
//   record and the end mark at the end of the file (the count goes through
//   the shared map); lock the new record; give up the append lock; take and
//   give up the index lock (the key's page goes through the map).
// `bench_indexed_append` (shared) cannot go below this.
#include "bench/table_bench_data.h"
#include "platform/table/table_engine.h"
#include "platform/table/table_file.h"

namespace bench {
namespace {

using plat::table::LockSchemeOf;
using plat::table::TableFile;

constexpr int kAppends = 100000;
constexpr uint64_t kRecordLength = 58;

void Require(const plat::Status& s) { Check(s, "lock floor"); }

void BM_LockFloor(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  state.SetLabel(e == TableEngine::kDbfNtx ? "NTX lock scheme" : "CDX lock scheme");
  const plat::table::LockScheme& scheme = LockSchemeOf(e);
  const std::filesystem::path dbf = Dir().path() / "floor.dbf";
  const std::filesystem::path index = Dir().path() / "floor.idx";
  const std::string block(1 << 20, ' ');
  for (const auto& path : {dbf, index}) {
    plat::Result<TableFile> made = TableFile::Create(path);
    Require(made.status());
    if (path == dbf) {
      for (int i = 0; i < kRecords * static_cast<int>(kRecordLength) / (1 << 20); ++i) {
        Require(made->WriteAt(static_cast<uint64_t>(i) * block.size(), block));
      }
    }
  }
  plat::Result<TableFile> table = TableFile::Open(dbf, ShareMode::kShared);
  plat::Result<TableFile> order = TableFile::Open(index, ShareMode::kShared);
  Require(table.status());
  Require(order.status());
  const std::string record(kRecordLength + 1, ' ');
  for (auto _ : state) {
    plat::Result<uint64_t> size = table->Size();
    Require(size.status());
    uint64_t end = *size;
    uint64_t recno = end / kRecordLength, previous = 0;
    for (int i = 0; i < kAppends; ++i, ++recno, end += kRecordLength) {
      if (previous != 0) Require(table->Unlock(scheme.RecordOffset(previous), 1));
      Require(table->LockWrite(scheme.append_offset, 1));
      Require(table->WriteAt(end, record));
      Require(table->TryLockWrite(scheme.RecordOffset(recno), 1).status());
      previous = recno;
      Require(table->Unlock(scheme.append_offset, 1));
      // The index lock (its place does not change what it costs).
      Require(order->LockWrite(scheme.append_offset, 1));
      Require(order->Unlock(scheme.append_offset, 1));
    }
    Require(table->Unlock(scheme.RecordOffset(previous), 1));
  }
}
BENCHMARK(BM_LockFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
