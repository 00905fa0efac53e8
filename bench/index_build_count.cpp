// The build of the UPPER(NAME) order over a filled table, for counting
// instructions. The build runs on several threads from 50 000 records on,
// and callgrind's --toggle-collect counts them unevenly from run to run, so
// the count is a dump of its own, from RunBuild's start to AfterBuild:
//   valgrind --tool=callgrind --callgrind-out-file=build.out
//       --dump-before='bench::RunBuild*' --dump-before='bench::AfterBuild*'
//       index_build_count ENGINE RECORDS
// leaves the build, all threads, in build.out.2 (its "totals:" line;
// ENGINE 0 = NTX, 1 = CDX). As bench_index_build, exclusive: the table is
// opened without its NTX (a CDX's tags open with the table) and the order
// is built beside the one it has, into a file or tag of its own. Uses only
// the work area's public calls, so it builds against the table library of
// an older commit as well.
#include <cstdio>
#include <cstdlib>

#include "bench/table_bench_data.h"

namespace bench {

__attribute__((noinline)) void RunBuild(WorkArea& a, const IndexCreateOptions& o) {
  plat::Result<int> n = a.CreateIndex(o);
  Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
}

// Where the build's count ends; the empty asm keeps the call.
__attribute__((noinline)) void AfterBuild() { asm volatile(""); }

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s ENGINE RECORDS [MODE]\n", argv[0]);
    return 2;
  }
  const TableEngine e = EngineOf(std::atoi(argv[1]));
  const uint32_t records = static_cast<uint32_t>(std::atoi(argv[2]));
  const std::filesystem::path p = TablePath(e, "count");
  FillWithNameOrder(p, e, records);
  const ShareMode m = argc == 4 ? ModeOf(std::atoi(argv[3])) : ShareMode::kExclusive;
  auto a = OpenTable(p, e, m);
  IndexCreateOptions o = NameIndex(e, p);
  if (e == TableEngine::kDbfNtx) {
    o.file = Dir().path() / "build.ntx";
  } else {
    o.tag = "BUILD";
  }
  RunBuild(*a, o);
  AfterBuild();
  Check(a->Close(), "close");
  return 0;
}
