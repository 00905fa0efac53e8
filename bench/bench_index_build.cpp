// Building the UPPER(NAME) order over one million records.
#include "bench/table_bench_data.h"

namespace bench {
namespace {

void BM_IndexBuild(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  state.SetLabel(Label(e, m));
  const std::filesystem::path p = FilledTable(e);
  auto a = OpenTable(p, e, m);
  for (auto _ : state) {
    IndexCreateOptions o = NameIndex(e, p);
    if (e == TableEngine::kDbfNtx) {
      o.file = Dir().path() / "build.ntx";
    } else {
      o.tag = "BUILD";
    }
    plat::Result<int> n = a->CreateIndex(o);
    Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
  }
}
BENCHMARK(BM_IndexBuild)->Apply(EnginesAndModes);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
