// The global participation change over a million participations of one
// account, opened SHARED with the walk's order (BETNR+WERKNR+ART+ZENR) and
// the work order (WERKNR+ART+BETNR+ZENR): one iteration is a change pass
// that sets ABRECHJN and AEND_DAT on every record, each record locked,
// written and unlocked. Beside it, in the same run, the shared NTX append of
// a million records (BM_Append), which also writes each record once under
// its lock: the change pass should take no longer.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/table_bench_data.h"
#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "util/globalchange/participation_change.h"

namespace bench {
namespace {

constexpr const char* kAccount = "5000018";

// The data root on drive F:, with the participations and the one account.
class ChangeTables {
 public:
  ChangeTables() {
    const std::filesystem::path f = Dir().path() / "F";
    std::filesystem::create_directories(f / "ALLGEM" / "PROT");
    std::filesystem::create_directories(f / "ABTRECHT" / "DATEN");
    setenv("JUV_DRIVE_F", f.c_str(), 1);
    juv::PublicVars().Tonvera = "F:";
    daten_ = f / "ABTRECHT" / "DATEN";
    const std::filesystem::path rkund = daten_ / "RKUND.DBF";
    Check(
        WorkArea::Create(rkund, {{"KONTO", 'C', 7, 0}, {"KURZ", 'C', 30, 0}}, TableEngine::kDbfNtx),
        "create RKUND");
    {
      auto a = OpenTable(rkund, TableEngine::kDbfNtx, ShareMode::kExclusive);
      Check(a->AppendBlank(), "append");
      Check(a->Put("KONTO", Value(kAccount)), "put");
      Check(a->Put("KURZ", Value("Meier, Anna")), "put");
      Check(a->CreateIndex(Index(daten_ / "RKUNDK1.NTX", "KONTO")).status(), "index");
      Check(a->Close(), "close");
    }
    const std::filesystem::path rbet = daten_ / "RBET.DBF";
    Check(WorkArea::Create(rbet,
                           {{"WERKNR", 'C', 7, 0},
                            {"ART", 'C', 1, 0},
                            {"BETNR", 'C', 7, 0},
                            {"ZENR", 'C', 7, 0},
                            {"ABRECHJN", 'C', 1, 0},
                            {"ANTAUF", 'N', 6, 2},
                            {"VERTRDAT", 'D', 8, 0},
                            {"AEND_DAT", 'D', 8, 0}},
                           TableEngine::kDbfNtx),
          "create RBET");
    auto a = OpenTable(rbet, TableEngine::kDbfNtx, ShareMode::kExclusive);
    char werknr[8];
    for (int i = 0; i < kRecords; ++i) {
      std::snprintf(werknr, sizeof werknr, "%07d", i + 1);
      Check(a->AppendBlank(), "append");
      Check(a->Put(1, Value(werknr)), "put");
      Check(a->Put(2, Value("K")), "put");
      Check(a->Put(3, Value(kAccount)), "put");
      Check(a->Put(4, Value(kAccount)), "put");
      Check(a->Put(5, Value("J")), "put");
    }
    Check(a->CreateIndex(Index(daten_ / "RBETK1.NTX", "WERKNR+ART+BETNR+ZENR")).status(), "k1");
    Check(a->CreateIndex(Index(daten_ / "RBETK2.NTX", "BETNR+WERKNR+ART+ZENR")).status(), "k2");
    Check(a->Close(), "close");
  }

  // Opens both tables SHARED in this thread's context, as the window has them.
  void Open() {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    Check(tables
              .Use({daten_ / "RBET.DBF",
                    "RBET_S",
                    ShareMode::kShared,
                    TableEngine::kDbfNtx,
                    {daten_ / "RBETK1.NTX", daten_ / "RBETK2.NTX"}})
              .status(),
          "open RBET");
    Check(tables
              .Use({daten_ / "RKUND.DBF",
                    "RKUND",
                    ShareMode::kShared,
                    TableEngine::kDbfNtx,
                    {daten_ / "RKUNDK1.NTX"}})
              .status(),
          "open RKUND");
  }

 private:
  static IndexCreateOptions Index(const std::filesystem::path& file, const char* key) {
    IndexCreateOptions o;
    o.file = file;
    o.key_expression = key;
    return o;
  }
  std::filesystem::path daten_;
};

void BM_GlobalChange(benchmark::State& state) {
  static ChangeTables tables;
  tables.Open();
  juv::BetForm form;
  form.beteiligt = kAccount;
  form.sperre = true;
  form.values.resize(juv::StandardBetVersion().rows.size());
  static bool block = true;  // the value the records do not hold yet, across repetitions
  for (auto _ : state) {
    // Every record holds the other value, so each pass changes all of them.
    form.gesperrt = block;
    form.ungesperrt = !block;
    const juv::BetRunResult result =
        juv::Bet_Aendern(juv::StandardBetVersion(), form, juv::BetAction::kAendern);
    if (result.changed != kRecords) {
      std::fprintf(stderr, "changed %ld of %d\n", result.changed, kRecords);
      std::abort();
    }
    block = !block;
  }
  Check(plat::table::CurrentTableContext().CloseAll(), "close");
}
BENCHMARK(BM_GlobalChange)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Append(benchmark::State& state) {
  const TableEngine e = TableEngine::kDbfNtx;
  const ShareMode m = ShareMode::kShared;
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
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
