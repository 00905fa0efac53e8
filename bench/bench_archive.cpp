// The sales-order archiving run (util/sales/order_archive.h) over 100 000
// orders with five lines and five statistics rows each, archived up to the
// last order: every order moves to the twins, the eight tables are packed
// and the archive record is written (BM_Archivierung). Beside it, in the
// same run, the bare work the run cannot avoid: the same records appended
// to empty twins, the live records deleted and the four live tables packed
// (BM_AppendAndPack). Goal: the run's median at most twice the baseline's.
//
// The tables are made from the project's descriptions (resources/ddf), with
// their NTX orders, once; each iteration starts from a copy of them.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/table_bench_data.h"
#include "framework/access/table_open.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "util/sales/order_archive.h"
#include "util/tabletools/ddf_reader.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// JUV_BENCH_ORDERS makes a shorter run (the figures in bench/README.md say
// which count they are for).
const int kOrders = [] {
  const char* n = getenv("JUV_BENCH_ORDERS");
  return n != nullptr && atoi(n) > 0 ? atoi(n) : 100000;
}();
constexpr int kLines = 5;
const char* const kLive[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER"};
const char* const kTwins[] = {"XAUFT0", "XAUFT1", "XSTATE", "XORMER"};
const char* const kTables[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0",
                               "XAUFT1", "XSTATE", "XORMER", "VAUFTF"};

juv::dbcopy::DdfDescription Description(const std::string& name) {
  juv::dbcopy::DdfDescription d;
  if (!juv::dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) {
    std::fprintf(stderr, "no description %s\n", name.c_str());
    std::abort();
  }
  return d;
}

// The pristine tables in <tmp>/pristine, the working copy in <tmp>/F.
class ArchiveTables {
 public:
  ArchiveTables() {
    pristine_ = Dir().path() / "pristine";
    fs::create_directories(pristine_);
    for (const char* name : kTables) Make(name);
    Make("STEXTE");
    Fill();
    const fs::path f = Dir().path() / "F";
    fs::create_directories(f / "ABTVERT" / "DATEN");
    fs::create_directories(f / "ALLGEM" / "DATEN");
    setenv("JUV_DRIVE_F", f.c_str(), 1);
    juv::PublicVars().Tonvera = "F:";
    daten_ = f / "ABTVERT" / "DATEN";
    allgem_ = f / "ALLGEM" / "DATEN";
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
  }

  // A fresh copy of the pristine tables, opened as the window opens them.
  void CopyAndOpen() {
    for (const fs::directory_entry& e : fs::directory_iterator(pristine_)) {
      const std::string file = e.path().filename().string();
      const fs::path to = (file.rfind("STEXTE", 0) == 0 ? allgem_ : daten_) / file;
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
    for (const char* name : kTables) {
      const std::string mode = std::string(name) == "VAUFTF" ? "READONLY" : "EXCLUSIVE";
      if (!juv::JUV_USE(name, name, Keys(name), mode, R"(F:\ABTVERT\DATEN\)")) {
        std::fprintf(stderr, "open %s\n", name);
        std::abort();
      }
    }
    if (!juv::JUV_USE("STEXTE", "STEXTE_S", Keys("STEXTE"), "SHARED", R"(F:\ALLGEM\DATEN\)")) {
      std::abort();
    }
  }

  static std::vector<std::string> Keys(const std::string& name) {
    std::vector<std::string> keys;
    for (const auto& k : Description(name).aKeys) keys.push_back(k.name);
    return keys;
  }

 private:
  void Make(const std::string& name) {
    const juv::dbcopy::DdfDescription d = Description(name);
    std::vector<plat::table::FieldDescriptor> fields;
    for (const auto& f : d.aFelder) fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
    Check(WorkArea::Create(pristine_ / (name + ".DBF"), fields, TableEngine::kDbfNtx), "create");
  }

  void Fill() {
    auto kopf = OpenTable(pristine_ / "VAUFT0.DBF", TableEngine::kDbfNtx, ShareMode::kExclusive);
    auto zeile = OpenTable(pristine_ / "VAUFT1.DBF", TableEngine::kDbfNtx, ShareMode::kExclusive);
    auto state = OpenTable(pristine_ / "VSTATE.DBF", TableEngine::kDbfNtx, ShareMode::kExclusive);
    const plat::Date datum = plat::Date::FromYmd(2020, 1, 1);
    char auftrag[16];
    char position[4];
    for (int i = 1; i <= kOrders; ++i) {
      std::snprintf(auftrag, sizeof auftrag, "%07d", i);
      // Booked orders: every one is archived.
      Check(kopf->AppendBlank(), "append");
      Check(kopf->Put("AUFTRAG", Value(auftrag)), "put");
      Check(kopf->Put("AUFTRART", Value("RE ")), "put");
      Check(kopf->Put("AUFTRDAT", Value(datum + i / 100)), "put");
      Check(kopf->Put("BUCHDAT", Value(datum + i / 100 + 1)), "put");
      Check(kopf->Put("RGEMPF", Value("1000001")), "put");
      Check(kopf->Put("RGNR", Value(auftrag)), "put");
      Check(kopf->Put("SUMBRUT", Value(119.0)), "put");
      for (int p = 1; p <= kLines; ++p) {
        std::snprintf(position, sizeof position, "%03d", p);
        for (WorkArea* a : {zeile.get(), state.get()}) {
          Check(a->AppendBlank(), "append");
          Check(a->Put("AUFTRAG", Value(auftrag)), "put");
          Check(a->Put("POSITION", Value(position)), "put");
          Check(a->Put("ARTIKELNR", Value("ART0000001")), "put");
          Check(a->Put("SUMNET", Value(20.0 * p)), "put");
          Check(a->Put("VKPREIS", Value(10.0)), "put");
        }
      }
    }
    Check(kopf->Close(), "close");
    Check(zeile->Close(), "close");
    Check(state->Close(), "close");
    for (const char* name : kTables) Index(name);
    Index("STEXTE");
  }

  void Index(const std::string& name) {
    auto a = OpenTable(pristine_ / (name + ".DBF"), TableEngine::kDbfNtx, ShareMode::kExclusive);
    for (const auto& k : Description(name).aKeys) {
      IndexCreateOptions o;
      o.file = pristine_ / (k.name + ".NTX");
      o.key_expression = k.expression;
      Check(a->CreateIndex(o).status(), "index");
    }
    Check(a->Close(), "close");
  }

  fs::path pristine_;
  fs::path daten_;
  fs::path allgem_;
};

ArchiveTables& Tables() {
  static ArchiveTables tables;
  return tables;
}

void BM_Archivierung(benchmark::State& state) {
  ArchiveTables& tables = Tables();
  for (auto _ : state) {
    state.PauseTiming();
    tables.CopyAndOpen();
    juv::TestResponder responder;
    juv::ResponderScope scope(responder);
    responder.AnswerKey(10);   // "Archivierung starten?"
    responder.AnswerKey(272);  // no header left for the statistics date: Alt+Q
    responder.AnswerKey(13);   // "Archivierung fehlerfrei abgeschlossen"
    juv::ArchivStand stand;
    state.ResumeTiming();
    char bis[8];
    std::snprintf(bis, sizeof bis, "%07d", kOrders);
    if (!juv::Start_Archivierung(bis, true, stand) || stand.ARC_Counter[0] != kOrders) {
      std::fprintf(stderr, "archived %ld of %d\n", stand.ARC_Counter[0], kOrders);
      std::abort();
    }
    state.PauseTiming();
    Check(plat::table::CurrentTableContext().CloseAll(), "close");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Archivierung)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_AppendAndPack(benchmark::State& state) {
  ArchiveTables& tables = Tables();
  for (auto _ : state) {
    state.PauseTiming();
    tables.CopyAndOpen();
    state.ResumeTiming();
    plat::table::TableContext& context = plat::table::CurrentTableContext();
    for (int t = 0; t < 4; ++t) {
      WorkArea& live = *context.Find(kLive[t]);
      WorkArea& twin = *context.Find(kTwins[t]);
      Check(live.SetOrder(0), "order");
      for (plat::Status s = live.GoTop(); s.ok() && !live.eof(); s = live.Skip(1)) {
        Check(twin.AppendBlank(), "append");
        for (int i = 1; i <= live.field_count(); ++i) Check(twin.Put(i, *live.Get(i)), "put");
        Check(live.Delete(), "delete");
      }
      Check(twin.Commit(), "commit");
      Check(live.Commit(), "commit");
      Check(live.Pack(), "pack");
    }
    state.PauseTiming();
    Check(context.CloseAll(), "close");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendAndPack)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
