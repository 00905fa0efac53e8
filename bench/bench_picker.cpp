// The record picker's page model over the one-million-record table in its
// UPPER(NAME) order: 20 lines of three columns (KONTO, NAME, BETRAG with a
// picture). Each iteration is one move: a first page at a random key, PgDn,
// PgUp, Bottom, or a one-line scroll at the bottom line; with and without a
// related table (KONTO -> KURZ) that every line positions.
#include <random>

#include "bench/table_bench_data.h"
#include "framework/lookup/picker_page.h"
#include "platform/table/table_context.h"
#include "platform/text/case_1252.h"

namespace bench {
namespace {

constexpr int kLines = 20;
constexpr int kStartKeys = 4096;

// The related table: {KONTO C7, KURZ C10}, one record per account of the
// filled table, ordered by KONTO.
std::filesystem::path RelatedTable(TableEngine e) {
  static bool built[2] = {false, false};
  const std::filesystem::path p = TablePath(e, "related");
  if (!built[e == TableEngine::kFoxCdx]) {
    Check(WorkArea::Create(p, {{"KONTO", 'C', 7, 0}, {"KURZ", 'C', 10, 0}}, e), "create");
    auto a = OpenTable(p, e, ShareMode::kExclusive);
    for (uint32_t i = 0; i < kRecords; ++i) {
      Check(a->AppendBlank(), "append");
      Check(a->Put(1, Value(std::to_string(1000000 + i))), "put");
      Check(a->Put(2, Value("K" + std::to_string(i % 1000))), "put");
    }
    IndexCreateOptions o;
    if (e == TableEngine::kDbfNtx) {
      o.file = p;
      o.file.replace_extension(".ntx");
    }
    o.tag = "KONTO";
    o.key_expression = "KONTO";
    plat::Result<int> n = a->CreateIndex(o);
    Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
    Check(a->Close(), "close");
    built[e == TableEngine::kFoxCdx] = true;
  }
  return p;
}

// The tables open in a context of their own and a page over them.
struct Fixture {
  plat::table::ContextScope scope;
  std::unique_ptr<juv::PickerPage> page;
  std::vector<Value> keys;
  std::mt19937 rng{7};

  Fixture(TableEngine e, ShareMode m, bool related) {
    const std::filesystem::path p = FilledTable(e);
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    Check(tables.Use({p, "NAMES", m, e, IndexesOf(e, p)}).status(), "use");
    juv::JuvDbInfoArgs args;
    args.Datei = "NAMES";
    args.aFelder = {{.value = "KONTO", .start = 1, .length = 7, .heading = "Konto"},
                    {.value = "NAME", .start = 1, .length = 30, .heading = "Name"},
                    {.value = "BETRAG",
                     .start = 1,
                     .length = 16,
                     .heading = "Betrag",
                     .picture = "@E 999,999,999.99"}};
    if (related) {
      const std::filesystem::path r = RelatedTable(e);
      Check(tables.Use({r, "REL", m, e, IndexesOf(e, r)}).status(), "use");
      args.QDatAr = {{"REL", 1, "NAMES->KONTO"}};
      args.aFelder[0].value = std::string("REL->KURZ");
    }
    args.KeyNr = 1;
    args.SKey = args.MinKey = "";
    args.MaxKey = "\xFF";
    args.nZeilen = kLines;
    plat::Result<std::unique_ptr<juv::PickerPage>> made = juv::PickerPage::Make(args);
    Check(made.ok() ? plat::Status::Ok() : made.status(), "page");
    page = std::move(*made);
    for (int i = 0; i < kStartKeys; ++i) {
      keys.push_back(Value(plat::text::Upper1252(NameOf(rng() % kRecords))));
    }
  }
  const Value& RandomKey() { return keys[rng() % kStartKeys]; }
  void NewPage() { page->JUV_Fill(RandomKey(), "NEW"); }
};

void Label(benchmark::State& state, TableEngine e, ShareMode m) {
  state.SetLabel(std::string(bench::Label(e, m)) + (state.range(2) ? ", related" : ""));
}

void BM_FirstPage(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  Label(state, e, m);
  Fixture f(e, m, state.range(2) != 0);
  const CallMeter meter;
  for (auto _ : state) f.NewPage();
  meter.Report(state, static_cast<double>(state.iterations()));
}

void BM_PageDown(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  Label(state, e, m);
  Fixture f(e, m, state.range(2) != 0);
  f.NewPage();
  const CallMeter meter;
  for (auto _ : state) {
    if (f.page->aRecNo(1) == 0) {  // the end of the table: start elsewhere
      state.PauseTiming();
      f.NewPage();
      state.ResumeTiming();
    }
    f.page->JUV_Pb_PgDn();
  }
  meter.Report(state, static_cast<double>(state.iterations()));
}

void BM_PageUp(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  Label(state, e, m);
  Fixture f(e, m, state.range(2) != 0);
  f.NewPage();
  const CallMeter meter;
  for (auto _ : state) {
    const uint32_t top = f.page->aRecNo(kLines);
    f.page->JUV_Pb_PgUp();
    if (f.page->aRecNo(kLines) == top) {  // the first page: start elsewhere
      state.PauseTiming();
      f.NewPage();
      state.ResumeTiming();
    }
  }
  meter.Report(state, static_cast<double>(state.iterations()));
}

void BM_Bottom(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  Label(state, e, m);
  Fixture f(e, m, state.range(2) != 0);
  const CallMeter meter;
  for (auto _ : state) f.page->JUV_Pb_Bottom();
  meter.Report(state, static_cast<double>(state.iterations()));
}

void BM_ScrollLine(benchmark::State& state) {
  const TableEngine e = EngineOf(state.range(0));
  const ShareMode m = ModeOf(state.range(1));
  Label(state, e, m);
  Fixture f(e, m, state.range(2) != 0);
  auto restart = [&] {
    f.NewPage();
    for (int i = 1; i < kLines; ++i) f.page->JUV_Pb_Dn();  // the mark on the bottom line
  };
  restart();
  const CallMeter meter;
  for (auto _ : state) {
    if (f.page->aRecNo(1) == 0) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    f.page->JUV_Pb_Dn();
  }
  meter.Report(state, static_cast<double>(state.iterations()));
}

void PickerArgs(benchmark::internal::Benchmark* b) {
  for (int related : {0, 1}) {
    for (int e : {0, 1}) {
      for (int m : {0, 1}) b->Args({e, m, related});
    }
  }
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_FirstPage)->Apply(PickerArgs);
BENCHMARK(BM_PageDown)->Apply(PickerArgs);
BENCHMARK(BM_PageUp)->Apply(PickerArgs);
BENCHMARK(BM_Bottom)->Apply(PickerArgs);
BENCHMARK(BM_ScrollLine)->Apply(PickerArgs);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
