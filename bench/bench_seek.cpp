// 100 000 seeks of random existing names in the UPPER(NAME) order.
#include "bench/table_bench_data.h"
#include "platform/text/case_1252.h"

namespace bench {
namespace {

constexpr int kSeeks = 100000;

void BM_Seek(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  state.SetLabel(Label(e, m));
  const std::filesystem::path p = FilledTable(e);
  auto a = OpenTable(p, e, m, IndexesOf(e, p));
  std::vector<Value> keys;
  std::mt19937 rng(11);
  for (int i = 0; i < kSeeks; ++i)
    keys.push_back(Value(plat::text::Upper1252(NameOf(rng() % kRecords))));
  const CallMeter meter;
  for (auto _ : state) {
    int found = 0;
    for (const Value& k : keys) found += *a->Seek(k);
    if (found != kSeeks) state.SkipWithError("a key was not found");
  }
  meter.Report(state, static_cast<double>(state.iterations()) * kSeeks);
}
BENCHMARK(BM_Seek)->Apply(EnginesAndModes);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
