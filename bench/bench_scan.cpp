// Full scans summing BETRAG, in natural order and in UPPER(NAME) order.
#include "bench/table_bench_data.h"

namespace bench {
namespace {

void Scan(benchmark::State& state, bool ordered) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  state.SetLabel(Label(e, m));
  const std::filesystem::path p = FilledTable(e);
  auto a = OpenTable(p, e, m, IndexesOf(e, p));
  Check(a->SetOrder(ordered ? 1 : 0), "order");
  for (auto _ : state) {
    double sum = 0;
    int records = 0;
    Check(a->GoTop(), "top");
    while (!a->eof()) {
      sum += a->Get(3)->AsNumber();
      ++records;
      Check(a->Skip(1), "skip");
    }
    benchmark::DoNotOptimize(sum);
    if (records != kRecords) state.SkipWithError("scan missed records");
  }
}

void BM_ScanNatural(benchmark::State& state) { Scan(state, false); }
void BM_ScanOrdered(benchmark::State& state) { Scan(state, true); }
BENCHMARK(BM_ScanNatural)->Apply(EnginesAndModes);
BENCHMARK(BM_ScanOrdered)->Apply(EnginesAndModes);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
