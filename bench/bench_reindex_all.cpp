// The rebuild of every registered index over a data root of twenty tables
// (one of 500 000 records, three of 100 000, six of 25 000, ten of 5 000:
// 1 000 000 in all, each with the NTX order UPPER(NAME)), beside building
// that order once over the one-million table, exclusively, in the same run.
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/table_bench_data.h"
#include "framework/access/table_registry.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
#include "framework/util/sound.h"
#include "util/tabletools/reindex_run.h"

namespace bench {
namespace {

constexpr const char* kDaten = R"(F:\ALLGEM\DATEN\)";

// The data root under F:, built once: each table with its K1.NTX.
std::vector<juv::TableRegistryRow> DataRoot() {
  static std::vector<juv::TableRegistryRow> rows;
  if (!rows.empty()) return rows;
  const std::filesystem::path drive = Dir().path() / "F";
  const std::filesystem::path daten = drive / "ALLGEM" / "DATEN";
  std::filesystem::create_directories(daten);
  setenv("JUV_DRIVE_F", drive.c_str(), 1);
  juv::PublicVars().Tonvera = "F:";
  std::vector<uint32_t> sizes = {500000, 100000, 100000, 100000};
  sizes.insert(sizes.end(), 6, 25000);
  sizes.insert(sizes.end(), 10, 5000);
  uint32_t first = 0;
  for (size_t t = 0; t < sizes.size(); ++t) {
    const std::string name = "TAB" + std::to_string(t + 1);
    const std::filesystem::path dbf = daten / (name + ".DBF");
    CreateEmpty(dbf, TableEngine::kDbfNtx);
    auto a = OpenTable(dbf, TableEngine::kDbfNtx, ShareMode::kExclusive);
    AppendRecords(*a, first, sizes[t]);
    first += sizes[t];
    IndexCreateOptions o = NameIndex(TableEngine::kDbfNtx, dbf);
    o.file = daten / (name + "K1.NTX");
    plat::Result<int> n = a->CreateIndex(o);
    Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
    Check(a->Close(), "close");
    rows.push_back({name, 1, kDaten});
  }
  return rows;
}

void BM_ReindexAll(benchmark::State& state) {
  juv::SetTableRegistry(DataRoot());
  juv::UnattendedResponder quiet([](std::string_view) {});
  juv::ResponderScope scope(quiet);
  const juv::TonePlayer old_player = juv::SetTonePlayer([](const juv::Tone&) {});
  int rebuilt = 0;
  for (auto _ : state) {
    juv::reindex::ReindexState run;
    rebuilt = juv::reindex::All_Reindex(run);
  }
  juv::SetTonePlayer(old_player);
  if (rebuilt != 20) state.SkipWithError("not every table was rebuilt");
  state.counters["tables"] = rebuilt;
}
BENCHMARK(BM_ReindexAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The yardstick: as many keys built once, as BM_IndexBuild (NTX, exclusive).
void BM_IndexBuildOnce(benchmark::State& state) {
  const std::filesystem::path p = FilledTable(TableEngine::kDbfNtx);
  auto a = OpenTable(p, TableEngine::kDbfNtx, ShareMode::kExclusive);
  for (auto _ : state) {
    IndexCreateOptions o = NameIndex(TableEngine::kDbfNtx, p);
    o.file = Dir().path() / "build.ntx";
    plat::Result<int> n = a->CreateIndex(o);
    Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
  }
}
BENCHMARK(BM_IndexBuildOnce)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
