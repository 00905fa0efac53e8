// The name order (UPPER(NAME), names with umlauts) in the German sequence
// beside the same order in the bytes' order, for counting instructions:
//   german_count ENGINE SEQUENCE RECORDS N
// (ENGINE 0 = NTX, 1 = CDX; SEQUENCE 0 = bytes, 1 = German) builds the
// order over RECORDS records (RunBuild), seeks N existing names (RunSeeks)
// and appends N records (RunAppends), exclusive; then opens it anew,
// shared, and seeks what it does not hold, which walks the whole order to
// prove its sequence (RunProof, the open included). Toggle callgrind on each, e.g.
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no
//       '--toggle-collect=*RunSeeks*' build/bench/german_count 0 1 100000 100000
// A build of 50 000 records and more runs on threads: count it with
// --dump-before as index_build_count says. Prints each part's wall time.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/table_bench_data.h"
#include "platform/base/thread_settings.h"
#include "platform/text/case_1252.h"

namespace bench {

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

__attribute__((noinline)) void RunBuild(WorkArea& a, const IndexCreateOptions& o) {
  plat::Result<int> n = a.CreateIndex(o);
  Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
}
__attribute__((noinline)) void AfterBuild() { asm volatile(""); }

__attribute__((noinline)) uint32_t RunSeeks(WorkArea& a, const std::vector<Value>& keys) {
  uint32_t found = 0;
  for (const Value& k : keys) {
    plat::Result<bool> hit = a.Seek(k);
    Check(hit.status(), "seek");
    found += *hit ? 1 : 0;
  }
  return found;
}

__attribute__((noinline)) void RunAppends(WorkArea& a, uint32_t first, uint32_t count) {
  AppendRecords(a, first, count);
  Check(a.Commit(), "commit");
}

// The open and the first seek that finds nothing: the order's sequence is
// proven by then (at the open already where its first leaf is out of the
// bytes' order).
__attribute__((noinline)) bool RunProof(const std::filesystem::path& p, TableEngine e) {
  auto a = OpenTable(p, e, ShareMode::kShared, IndexesOf(e, p));
  plat::Result<bool> hit = a->Seek(Value(std::string("\x01")), {.soft = false});
  Check(hit.status(), "proof");
  Check(a->Close(), "close");
  return *hit;
}

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ENGINE SEQUENCE RECORDS N\n", argv[0]);
    return 2;
  }
  const TableEngine e = EngineOf(std::atoi(argv[1]));
  plat::CurrentSettings().german_sequence = std::atoi(argv[2]) != 0;
  const uint32_t records = static_cast<uint32_t>(std::atoi(argv[3]));
  const uint32_t n = static_cast<uint32_t>(std::atoi(argv[4]));
  const std::filesystem::path p = TablePath(e, "german");
  CreateEmpty(p, e);
  uint32_t found = 0;
  {
    auto a = OpenTable(p, e, ShareMode::kExclusive);
    AppendRecords(*a, 0, records);
    auto at = std::chrono::steady_clock::now();
    RunBuild(*a, NameIndex(e, p));
    AfterBuild();
    std::printf("build %.1f ms\n", Ms(at));
    std::vector<Value> keys;
    std::mt19937 rng(11);
    for (uint32_t i = 0; i < n; ++i) {
      keys.push_back(Value(plat::text::Upper1252(NameOf(rng() % records))));
    }
    at = std::chrono::steady_clock::now();
    found = RunSeeks(*a, keys);
    std::printf("seeks %.1f ms\n", Ms(at));
    at = std::chrono::steady_clock::now();
    RunAppends(*a, records, n);
    std::printf("appends %.1f ms\n", Ms(at));
    Check(a->Close(), "close");
  }
  // The rule no longer says: the entries must show the sequence.
  plat::CurrentSettings().german_sequence = false;
  const auto at = std::chrono::steady_clock::now();
  const bool none = RunProof(p, e);
  std::printf("proof %.1f ms\n", Ms(at));
  if (found != n || none) {
    std::fprintf(stderr, "%u of %u keys not found\n", n - found, n);
    return 1;
  }
  return 0;
}
