// Seeks of existing names in the UPPER(NAME) order of a filled table, for
// counting instructions: the measured seeks run in RunSeeks alone, so that
//   valgrind --tool=callgrind --toggle-collect='*RunSeeks*'
//       seek_count ENGINE MODE RECORDS SEEKS
// counts them and nothing else (ENGINE 0 = NTX, 1 = CDX; MODE 0 = EXCLUSIVE,
// 1 = SHARED). Table and keys are bench_seek's: with 1000000 records and
// 100000 seeks it counts that benchmark's timed part, the first touch of
// each page included. Prints the table layer's system calls per seek. Uses
// only the work area's public calls, so it builds against the table library
// of an older commit as well.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/table_bench_data.h"
#include "platform/text/case_1252.h"

namespace bench {

__attribute__((noinline)) uint32_t RunSeeks(WorkArea& a, const std::vector<Value>& keys) {
  uint32_t found = 0;
  for (const Value& k : keys) {
    plat::Result<bool> hit = a.Seek(k);
    Check(hit.ok() ? plat::Status::Ok() : hit.status(), "seek");
    found += *hit ? 1 : 0;
  }
  return found;
}

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ENGINE MODE RECORDS SEEKS\n", argv[0]);
    return 2;
  }
  const TableEngine e = EngineOf(std::atoi(argv[1]));
  const ShareMode m = ModeOf(std::atoi(argv[2]));
  const uint32_t records = static_cast<uint32_t>(std::atoi(argv[3]));
  const uint32_t seeks = static_cast<uint32_t>(std::atoi(argv[4]));
  if (records == 0) {
    std::fprintf(stderr, "RECORDS must be at least 1\n");
    return 2;
  }
  const std::filesystem::path p = TablePath(e, "count");
  FillWithNameOrder(p, e, records);
  auto a = OpenTable(p, e, m, IndexesOf(e, p));
  std::vector<Value> keys;
  std::mt19937 rng(11);
  for (uint32_t i = 0; i < seeks; ++i)
    keys.push_back(Value(plat::text::Upper1252(NameOf(rng() % records))));
  const uint64_t calls = plat::table::TableFile::SystemCalls();
  const uint32_t found = RunSeeks(*a, keys);
  if (seeks > 0) {
    std::printf("calls/op %.3f\n",
                static_cast<double>(plat::table::TableFile::SystemCalls() - calls) / seeks);
  }
  Check(a->Close(), "close");
  if (found != seeks) {
    std::fprintf(stderr, "%u of %u keys not found\n", seeks - found, seeks);
    return 1;
  }
  return 0;
}
