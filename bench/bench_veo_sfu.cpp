// The real run of the soundfile-ID import: 100 000 SFAALL records matched
// to a TARCE2 of 300 000 tracks (1 000 catalogues of 100 tracks in three
// versions), TARCE2 shared with its six orders, SFAALL exclusive; each
// record's track is sought by identifier and by key, locked, written and
// the record marked. One iteration is one whole run on fresh copies of the
// two tables (the copy is not timed). Beside it, in the same run, BM_Seek
// NTX shared: the goal is a median at most three times its median. The
// import prints its own ratio to those seeks, measured right after it
// (x_seek), and the table layer's system calls per record (calls/op).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "bench/table_bench_data.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/text/case_1252.h"
#include "util/jobs/veo/import_sfu_ids.h"

namespace bench {
namespace {

constexpr int kCatalogs = 1000;
constexpr int kTracks = 100;
constexpr int kVersions = 3;

IndexCreateOptions Index(const std::filesystem::path& file, const char* key) {
  IndexCreateOptions o;
  o.file = file;
  o.key_expression = key;
  return o;
}

// The data root on drive F: and drive C: for the report; the pristine
// tables lie in "pristine" and are copied into place before each run.
class SfuTables {
 public:
  SfuTables() {
    const std::filesystem::path root = Dir().path() / "veo";
    f_ = root / "F";
    pristine_ = root / "pristine";
    std::filesystem::create_directories(f_ / "ALLGEM" / "DATEN");
    std::filesystem::create_directories(f_ / "temp" / "import_SoundfileIDs");
    std::filesystem::create_directories(root / "C" / "Temp");
    std::filesystem::create_directories(pristine_);
    setenv("JUV_DRIVE_F", f_.c_str(), 1);
    setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
    juv::PublicVars().Tonvera = "F:";

    const std::filesystem::path tarce2 = pristine_ / "TARCE2.DBF";
    Check(WorkArea::Create(tarce2,
                           {{"KATALOGNR", 'C', 15, 0},
                            {"TRACK_NR", 'C', 3, 0},
                            {"VERSION_NR", 'C', 2, 0},
                            {"TRK_TITEL", 'C', 60, 0},
                            {"WERKNR", 'C', 7, 0},
                            {"TR_VERSION", 'C', 40, 0},
                            {"SF_NAME", 'C', 60, 0},
                            {"SF_ID", 'C', 20, 0},
                            {"SF_STATUS", 'C', 1, 0},
                            {"SF_UPDAT", 'D', 8, 0},
                            {"SF_PROT", 'C', 40, 0},
                            {"ISRC_NR", 'C', 12, 0},
                            {"GVL_NR", 'C', 20, 0}},
                           TableEngine::kDbfNtx),
          "create TARCE2");
    {
      auto a = OpenTable(tarce2, TableEngine::kDbfNtx, ShareMode::kExclusive);
      char text[32];
      for (int k = 0; k < kCatalogs; ++k) {
        for (int t = 1; t <= kTracks; ++t) {
          for (int v = 1; v <= kVersions; ++v) {
            Check(a->AppendBlank(), "append");
            std::snprintf(text, sizeof text, "5URB%03d", k);
            Check(a->Put(1, Value(text)), "put");
            std::snprintf(text, sizeof text, "%03d", t);
            Check(a->Put(2, Value(text)), "put");
            std::snprintf(text, sizeof text, "%02d", v);
            Check(a->Put(3, Value(text)), "put");
            std::snprintf(text, sizeof text, "TITEL %03d %03d", k, t);
            Check(a->Put(4, Value(text)), "put");
            std::snprintf(text, sizeof text, "%07d", k * kTracks + t);
            Check(a->Put(5, Value(text)), "put");
          }
        }
      }
      const char* keys[] = {
          "KATALOGNR+TRACK_NR+VERSION_NR",           "WERKNR+KATALOGNR+TRACK_NR+VERSION_NR",
          "UPPER(TRK_TITEL)+KATALOGNR+TRACK_NR",     "UPPER(SF_NAME)+KATALOGNR",
          "SF_STATUS+KATALOGNR+TRACK_NR+VERSION_NR", "SF_ID"};
      for (int i = 0; i < 6; ++i) {
        const std::string name = "TARCE2K" + std::to_string(i + 1) + ".NTX";
        Check(a->CreateIndex(Index(pristine_ / name, keys[i])).status(), "index");
      }
      Check(a->Close(), "close");
    }

    const std::filesystem::path sfaall = pristine_ / "SFAALL.DBF";
    Check(WorkArea::Create(sfaall,
                           {{"SF_ID", 'C', 20, 0},
                            {"SF_NAME", 'C', 60, 0},
                            {"TRK_TITEL", 'C', 60, 0},
                            {"D_UPLOAD", 'C', 15, 0},
                            {"UPDATED_JN", 'C', 1, 0},
                            {"KATALOGNR", 'C', 15, 0},
                            {"TRACK_NR", 'C', 3, 0},
                            {"VERSION_NR", 'C', 2, 0},
                            {"DUBLETTE_X", 'C', 1, 0}},
                           TableEngine::kDbfNtx),
          "create SFAALL");
    {
      auto a = OpenTable(sfaall, TableEngine::kDbfNtx, ShareMode::kExclusive);
      char text[40];
      std::mt19937 rng(7);
      // In a shuffled order, as GEMA's download lists them.
      std::vector<int> order(kCatalogs * kTracks);
      for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      std::shuffle(order.begin(), order.end(), rng);
      for (int n : order) {
        const int k = n / kTracks;
        const int t = n % kTracks + 1;
        Check(a->AppendBlank(), "append");
        std::snprintf(text, sizeof text, "ID%08d", n);
        Check(a->Put(1, Value(text)), "put");
        std::snprintf(text, sizeof text, "5URB_%03d_TK%03d.1_x", k, t);
        Check(a->Put(2, Value(text)), "put");
        std::snprintf(text, sizeof text, "Titel %03d %03d", k, t);
        Check(a->Put(3, Value(text)), "put");
        Check(a->Put(4, Value("1600000000000")), "put");
      }
      Check(a->CreateIndex(Index(pristine_ / "SFAALLK1.NTX", "SF_NAME")).status(), "index");
      Check(a->CreateIndex(Index(pristine_ / "SFAALLK2.NTX", "SF_ID")).status(), "index");
      Check(a->Close(), "close");
    }
  }

  // Fresh copies of the pristine tables in the data root.
  void Reset() {
    for (const auto& entry : std::filesystem::directory_iterator(pristine_)) {
      const std::string name = entry.path().filename().string();
      const std::filesystem::path to = name.rfind("SFAALL", 0) == 0
                                           ? f_ / "temp" / "import_SoundfileIDs" / name
                                           : f_ / "ALLGEM" / "DATEN" / name;
      std::filesystem::copy_file(entry.path(), to,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

 private:
  std::filesystem::path f_;
  std::filesystem::path pristine_;
};

// 100 000 seeks of random existing names in the filled table's name order,
// NTX shared: the yardstick of the import's goal.
class Seeks {
 public:
  Seeks() {
    const TableEngine e = TableEngine::kDbfNtx;
    const std::filesystem::path p = FilledTable(e);
    area_ = OpenTable(p, e, ShareMode::kShared, IndexesOf(e, p));
    std::mt19937 rng(11);
    for (int i = 0; i < 100000; ++i)
      keys_.push_back(Value(plat::text::Upper1252(NameOf(rng() % kRecords))));
  }
  // Seconds for one pass; false when a key was not found.
  bool Run(double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (const Value& k : keys_) found += *area_->Seek(k);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return found == static_cast<int>(keys_.size());
  }

 private:
  std::unique_ptr<WorkArea> area_;
  std::vector<Value> keys_;
};

Seeks& TheSeeks() {
  static Seeks seeks;
  return seeks;
}

void BM_VeoSfuImport(benchmark::State& state) {
  static SfuTables tables;
  juv::UnattendedResponder responder(juv::UnattendedResponder::ToStandardError());
  juv::ResponderScope scope(responder);
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  state.SetLabel("ntx/shared");
  double import_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tables.Reset();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const CallMeter meter;
    auto job = std::make_unique<juv::Utemp_SFU_ID_Status_DummyClass>(
        juv::VeoImportSfuIdsSpec(), juv::veo::BuiltInCatalogRules());
    job->Dateien_Oeffnen();
    job->DivInits();
    job->lTestlauf = false;
    job->Protokoll("CREATE");
    job->Verarbeitung();
    job->Protokoll("CLOSE");
    job->Dateien_Schliessen();
    meter.Report(state, kCatalogs * kTracks);
    if (job->aCounter[2] != kCatalogs * kTracks) {
      state.SkipWithError("not every record found its track");
      break;
    }
    import_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The goal's yardstick in the same run: the median of three passes of
  // BM_Seek's seeks (the first warms the caches, as BM_Seek's first
  // iteration does).
  double passes[4] = {};
  for (double& seconds : passes) {
    if (!TheSeeks().Run(&seconds)) state.SkipWithError("a key was not found");
  }
  std::sort(passes + 1, passes + 4);
  state.counters["seek_ms"] = passes[2] * 1000;
  state.counters["x_seek"] = import_seconds / passes[2];
}
BENCHMARK(BM_VeoSfuImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Seek(benchmark::State& state) {
  state.SetLabel(Label(TableEngine::kDbfNtx, ShareMode::kShared));
  Seeks& seeks = TheSeeks();
  for (auto _ : state) {
    double seconds = 0;
    if (!seeks.Run(&seconds)) state.SkipWithError("a key was not found");
  }
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
