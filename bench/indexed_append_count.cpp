// Appends into a filled table with its UPPER(NAME) order open, for counting
// instructions: the measured appends run in RunAppends alone, so that
//   valgrind --tool=callgrind --toggle-collect='*RunAppends*'
//       indexed_append_count ENGINE MODE RECORDS APPENDS
// counts them and nothing else (ENGINE 0 = NTX, 1 = CDX; MODE 0 = EXCLUSIVE,
// 1 = SHARED). Instruction counts repeat from run to run on a loaded machine
// where times do not. Prints the table layer's system calls per append.
// The program uses only the work area's public calls, so it builds against
// the table library of an older commit as well (bench/README.md).
#include <cstdio>
#include <cstdlib>

#include "bench/table_bench_data.h"

namespace bench {

__attribute__((noinline)) void RunAppends(WorkArea& a, uint32_t first, uint32_t count) {
  AppendRecords(a, first, count);
  Check(a.Commit(), "commit");
}

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ENGINE MODE RECORDS APPENDS\n", argv[0]);
    return 2;
  }
  const TableEngine e = EngineOf(std::atoi(argv[1]));
  const ShareMode m = ModeOf(std::atoi(argv[2]));
  const uint32_t records = static_cast<uint32_t>(std::atoi(argv[3]));
  const uint32_t appends = static_cast<uint32_t>(std::atoi(argv[4]));
  const std::filesystem::path p = TablePath(e, "count");
  FillWithNameOrder(p, e, records);
  auto a = OpenTable(p, e, m, IndexesOf(e, p));
  // A few appends first, outside the count: caches and maps settle.
  AppendRecords(*a, records, 100);
  Check(a->Commit(), "commit");
  const uint64_t calls = plat::table::TableFile::SystemCalls();
  RunAppends(*a, records + 100, appends);
  std::printf("calls/op %.3f\n",
              static_cast<double>(plat::table::TableFile::SystemCalls() - calls) / appends);
  Check(a->Close(), "close");
  return 0;
}
