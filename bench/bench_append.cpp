// One million appends (append blank and four field puts) without an order.
#include "bench/table_bench_data.h"

namespace bench {
namespace {

void BM_Append(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  state.SetLabel(Label(e, m));
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path p = TablePath(e, "append");
    CreateEmpty(p, e);
    auto a = OpenTable(p, e, m);
    state.ResumeTiming();
    AppendRecords(*a, 0, kRecords);
    Check(a->Close(), "close");
  }
}
BENCHMARK(BM_Append)->Apply(EnginesAndModes);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
