// 100 000 appends into the filled table with its UPPER(NAME) order open.
#include "bench/table_bench_data.h"

namespace bench {
namespace {

constexpr int kAppends = 100000;

void BM_IndexedAppend(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  state.SetLabel(Label(e, m));
  const std::filesystem::path p = FilledTable(e);
  auto a = OpenTable(p, e, m, IndexesOf(e, p));
  uint32_t next = kRecords;
  for (auto _ : state) {
    AppendRecords(*a, next, kAppends);
    Check(a->Commit(), "commit");
    next += kAppends;
  }
}
BENCHMARK(BM_IndexedAppend)->Apply(EnginesAndModes);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
