// The system calls of locked shared appends alone (bench/lock_floor.h):
// `bench_indexed_append` (shared) cannot go below this, and prints its own
// ratio to it.
#include "bench/lock_floor.h"

namespace bench {
namespace {

constexpr int kAppends = 100000;

void BM_LockFloor(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  state.SetLabel(e == TableEngine::kDbfNtx ? "NTX lock scheme" : "CDX lock scheme");
  for (auto _ : state) {
    const FloorRun run = LockFloor(e, kAppends);
    state.SetIterationTime(run.seconds);
    state.counters["calls/op"] = static_cast<double>(run.calls) / kAppends;
  }
}
BENCHMARK(BM_LockFloor)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
