// 100 000 appends into the filled table with its UPPER(NAME) order open.
// Shared, the lock floor (bench/lock_floor.h) runs right before, in the same
// process, and the counter "x_floor" is the append's time over the floor's.
#include <chrono>

#include "bench/lock_floor.h"

namespace bench {
namespace {

constexpr int kAppends = 100000;

void BM_IndexedAppend(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  state.SetLabel(Label(e, m));
  const std::filesystem::path p = FilledTable(e);
  FloorRun floor;
  if (m == ShareMode::kShared) floor = LockFloor(e, kAppends);
  auto a = OpenTable(p, e, m, IndexesOf(e, p));
  uint32_t next = kRecords;
  double seconds = 0;
  for (auto _ : state) {
    const CallMeter meter;
    const auto start = std::chrono::steady_clock::now();
    AppendRecords(*a, next, kAppends);
    Check(a->Commit(), "commit");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    meter.Report(state, kAppends);
    next += kAppends;
  }
  if (m == ShareMode::kShared) {
    state.counters["floor_ms"] = floor.seconds * 1000;
    state.counters["floor_calls/op"] = static_cast<double>(floor.calls) / kAppends;
    state.counters["x_floor"] = seconds / floor.seconds;
  }
}
BENCHMARK(BM_IndexedAppend)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
