// The demo preparation's passes of the Brelvan variant: the fixed share pass
// over an RBET01 of 1 000 000 participations and the statistics pass over a
// VSTATM of 100 000 months (tables from resources/ddf, NTX orders, opened
// EXCLUSIVE), each iteration on fresh copies of the tables
// (BM_DemoPasses). Beside it, in the same run, a bare loop over the same
// copies that walks order 1 and writes the same fields with the same values
// (BM_BareLoop). Goal: the passes take at most 1.5 times the bare loop.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/table_bench_data.h"
#include "framework/base/responder.h"
#include "framework/base/test_responder.h"
#include "util/jobs/service/demo_passes.h"
#include "util/tabletools/ddf_reader.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// JUV_BENCH_RBET01 makes a shorter run.
const int kRbet01 = [] {
  const char* n = getenv("JUV_BENCH_RBET01");
  return n != nullptr && atoi(n) > 0 ? atoi(n) : 1000000;
}();
constexpr int kVstatm = 100000;

struct Table {
  fs::path dbf;
  std::vector<fs::path> ntx;
};

class DemoTables {
 public:
  DemoTables() {
    pristine_ = Dir().path() / "pristine";
    work_ = Dir().path() / "work";
    fs::create_directories(pristine_);
    fs::create_directories(work_);
    Make("RBET01", kRbet01, [](WorkArea& a, int i) {
      char werknr[16];
      std::snprintf(werknr, sizeof werknr, "%07d", i + 1);
      Check(a.Put("WERKNR", Value(werknr)), "put");
      Check(a.Put("ZENR", Value("5020827")), "put");
      Check(a.Put("ANTEIL", Value(33.33)), "put");
      Check(a.Put("NETMIND", Value(50)), "put");
    });
    Make("VSTATM", kVstatm, [](WorkArea& a, int i) {
      char artikel[11];
      std::snprintf(artikel, sizeof artikel, "A%09d", i / 12);
      Check(a.Put("ARTIKELNR", Value(artikel)), "put");
      Check(a.Put("JAHR", Value("2026")), "put");
      Check(a.Put("MONAT", Value(std::to_string(i % 12 + 1))), "put");
      for (const std::string& f : juv::VstatmFelder()) {
        Check(a.Put(f, Value(f.ends_with("_ANZ") ? 12 : 345.67)), "put");
      }
    });
  }

  // Fresh copies of the pristine tables, opened EXCLUSIVE with their orders.
  std::unique_ptr<WorkArea> Fresh(const std::string& name) {
    for (const fs::directory_entry& e : fs::directory_iterator(pristine_)) {
      if (e.path().filename().string().rfind(name, 0) == 0) {
        fs::copy_file(e.path(), work_ / e.path().filename(), fs::copy_options::overwrite_existing);
      }
    }
    std::vector<fs::path> ntx;
    for (const std::string& key : keys_[name]) ntx.push_back(work_ / (key + ".NTX"));
    return OpenTable(work_ / (name + ".DBF"), TableEngine::kDbfNtx, ShareMode::kExclusive, ntx);
  }

 private:
  template <typename Fill>
  void Make(const std::string& name, int records, Fill fill) {
    juv::dbcopy::DdfDescription d;
    if (!juv::dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) {
      std::fprintf(stderr, "no description %s\n", name.c_str());
      std::abort();
    }
    std::vector<plat::table::FieldDescriptor> fields;
    for (const juv::dbcopy::DdfField& f : d.aFelder) {
      fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
    }
    const fs::path dbf = pristine_ / (name + ".DBF");
    Check(WorkArea::Create(dbf, fields, TableEngine::kDbfNtx), "create");
    auto a = OpenTable(dbf, TableEngine::kDbfNtx, ShareMode::kExclusive);
    for (int i = 0; i < records; ++i) {
      Check(a->AppendBlank(), "append");
      fill(*a, i);
    }
    for (const juv::dbcopy::DdfKey& key : d.aKeys) {
      IndexCreateOptions o;
      o.file = pristine_ / (key.name + ".NTX");
      o.key_expression = key.expression;
      Check(a->CreateIndex(o).status(), "index");
      keys_[name].push_back(key.name);
    }
    Check(a->Close(), "close");
  }

  fs::path pristine_;
  fs::path work_;
  std::map<std::string, std::vector<std::string>> keys_;
};

DemoTables& Tables() {
  static DemoTables tables;
  return tables;
}

void BM_DemoPasses(benchmark::State& state) {
  juv::TestResponder responder;
  juv::ResponderScope scope(responder);
  state.SetLabel("NTX exclusive");
  for (auto _ : state) {
    state.PauseTiming();
    auto rbet01 = Tables().Fresh("RBET01");
    auto vstatm = Tables().Fresh("VSTATM");
    state.ResumeTiming();
    juv::DemoPassState working;
    Check(juv::DemoPassLaufen(juv::DemoPass::kAnteilFest, *rbet01, working), "RBET01 pass");
    Check(juv::DemoPassLaufen(juv::DemoPass::kStatistik, *vstatm, working), "VSTATM pass");
    Check(rbet01->Close(), "close");
    Check(vstatm->Close(), "close");
  }
}

// The same walks and writes with nothing around them.
void BM_BareLoop(benchmark::State& state) {
  state.SetLabel("NTX exclusive");
  for (auto _ : state) {
    state.PauseTiming();
    auto rbet01 = Tables().Fresh("RBET01");
    auto vstatm = Tables().Fresh("VSTATM");
    state.ResumeTiming();
    const int anteil = *rbet01->FieldPosition("ANTEIL");
    const int netmind = *rbet01->FieldPosition("NETMIND");
    Check(rbet01->SetOrder(1), "order");
    for (Check(rbet01->GoTop(), "top"); !rbet01->eof(); Check(rbet01->Skip(), "skip")) {
      Check(rbet01->Put(anteil, Value(10)), "put");
      Check(rbet01->Put(netmind, Value(100)), "put");
    }
    Check(rbet01->Commit(), "commit");
    std::vector<int> positions;
    for (const std::string& f : juv::VstatmFelder()) positions.push_back(*vstatm->FieldPosition(f));
    double faktor = 0.5;
    Check(vstatm->SetOrder(1), "order");
    for (Check(vstatm->GoTop(), "top"); !vstatm->eof(); Check(vstatm->Skip(), "skip")) {
      for (int p : positions) {
        Check(vstatm->Put(p, Value(vstatm->Get(p)->AsNumber() * faktor)), "put");
      }
      faktor *= 1.8;
      if (faktor > 6) faktor = 0.5;
    }
    Check(vstatm->Commit(), "commit");
    Check(rbet01->Close(), "close");
    Check(vstatm->Close(), "close");
  }
}

BENCHMARK(BM_DemoPasses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
