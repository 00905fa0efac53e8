// Appends into a new table without an order, for counting instructions as
// indexed_append_count.cpp counts the indexed ones:
//   valgrind --tool=callgrind --toggle-collect='*RunAppends*'
//       append_count ENGINE MODE RECORDS
// counts RECORDS appends and the close that follows (bench_append's timed
// part). Uses only the work area's public calls, so that it builds against
// the table library of an older commit as well.
#include <cstdio>
#include <cstdlib>

#include "bench/table_bench_data.h"

namespace bench {

__attribute__((noinline)) void RunAppends(std::unique_ptr<WorkArea> a, uint32_t count) {
  AppendRecords(*a, 0, count);
  Check(a->Close(), "close");
}

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ENGINE MODE RECORDS\n", argv[0]);
    return 2;
  }
  const TableEngine e = EngineOf(std::atoi(argv[1]));
  const ShareMode m = ModeOf(std::atoi(argv[2]));
  const uint32_t records = static_cast<uint32_t>(std::atoi(argv[3]));
  const std::filesystem::path p = TablePath(e, "append");
  CreateEmpty(p, e);
  const uint64_t calls = plat::table::TableFile::SystemCalls();
  RunAppends(OpenTable(p, e, m), records);
  std::printf("calls/op %.3f\n",
              static_cast<double>(plat::table::TableFile::SystemCalls() - calls) / records);
  return 0;
}
