// The real run of the GVL number import: one GVL export of 200 000 lines,
// each of which updates its track, against a TARCE2 of 200 000 tracks
// (2 000 catalogues of 100 tracks) shared with its seven NTX orders; every
// line's track is sought, locked, its GVL_NR written and committed, and a
// row appended to the Excel export table. One iteration is one whole run of
// the job function on a fresh copy of TARCE2 (the copy is not timed).
// Beside it, in the same run, BM_BareLoop: the same seeks, locks, replaces
// and commits on the same table without the job; the goal is a median at
// most 1.5 times its median.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/table_bench_data.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/test_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/import_gvl_nummern.h"

namespace bench {
namespace {

int Catalogs() {
  const char* n = std::getenv("JUV_BENCH_GVL_CATALOGS");
  return n != nullptr ? std::atoi(n) : 2000;
}
constexpr int kTracks = 100;

IndexCreateOptions Index(const std::filesystem::path& file, const char* key) {
  IndexCreateOptions o;
  o.file = file;
  o.key_expression = key;
  return o;
}

const char* kKeys[] = {"KATALOGNR+TRACK_NR+VERSION_NR",
                       "WERKNR+KATALOGNR+TRACK_NR+VERSION_NR",
                       "UPPER(TRK_TITEL)+KATALOGNR+TRACK_NR",
                       "UPPER(SF_NAME)+KATALOGNR",
                       "SF_STATUS+KATALOGNR+TRACK_NR+VERSION_NR",
                       "SF_ID",
                       "ISRC_NR+KATALOGNR"};

// The data root on drive F: with the export in its import folder and
// drive C: for the export table; the pristine TARCE2 lies in "pristine".
class GvlTables {
 public:
  GvlTables() {
    const std::filesystem::path root = Dir().path() / "gvl";
    f_ = root / "F";
    pristine_ = root / "pristine";
    std::filesystem::create_directories(f_ / "ALLGEM" / "DATEN");
    std::filesystem::create_directories(f_ / "temp" / "import_GVL_Nummern");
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
    std::ofstream file(f_ / "temp" / "import_GVL_Nummern" / "gvl.txt", std::ios::binary);
    const std::string empty_cells(26, '\t');  // columns 16 to 41
    file << "Row\t\tTitle\t\t\t\t\t\t\t\t\t\tReference\tGVL\tISRC" << empty_cells << "\r\n";
    {
      auto a = OpenTable(tarce2, TableEngine::kDbfNtx, ShareMode::kExclusive);
      char text[128];
      int row = 0;
      for (int k = 0; k < Catalogs(); ++k) {
        for (int t = 1; t <= kTracks; ++t) {
          Check(a->AppendBlank(), "append");
          std::snprintf(text, sizeof text, "GVL%04d", k);
          Check(a->Put(1, Value(text)), "put");
          std::snprintf(text, sizeof text, "%03d", t);
          Check(a->Put(2, Value(text)), "put");
          Check(a->Put(3, Value("01")), "put");
          std::snprintf(text, sizeof text, "Titel %04d %03d", k, t);
          Check(a->Put(4, Value(text)), "put");
          std::snprintf(text, sizeof text, "%07d", k * kTracks + t);
          Check(a->Put(5, Value(text)), "put");
          std::snprintf(text, sizeof text, "DEXY4%07d", k * kTracks + t);
          Check(a->Put(12, Value(text)), "put");
          ++row;
          std::snprintf(text, sizeof text,
                        "%d\t\tTitel %04d %03d\t\t\t\t\t\t\t\t\t\tGVL%04d.%d.1\t%d\t", row, k, t, k,
                        t, 1000000 + row);
          file << text << "DEXY4" << std::string(7 - std::to_string(k * kTracks + t).size(), '0')
               << k * kTracks + t << empty_cells << "\r\n";
        }
      }
      for (int i = 0; i < 7; ++i) {
        const std::string name = "TARCE2K" + std::to_string(i + 1) + ".NTX";
        Check(a->CreateIndex(Index(pristine_ / name, kKeys[i])).status(), "index");
      }
      Check(a->Close(), "close");
    }
  }

  // A fresh copy of the pristine table in the data root.
  void Reset() {
    for (const auto& entry : std::filesystem::directory_iterator(pristine_)) {
      std::filesystem::copy_file(entry.path(), f_ / "ALLGEM" / "DATEN" / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  std::filesystem::path Table() const { return f_ / "ALLGEM" / "DATEN" / "TARCE2.DBF"; }
  std::vector<std::filesystem::path> Indexes() const {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i <= 7; ++i) {
      files.push_back(f_ / "ALLGEM" / "DATEN" / ("TARCE2K" + std::to_string(i) + ".NTX"));
    }
    return files;
  }

 private:
  std::filesystem::path f_;
  std::filesystem::path pristine_;
};

GvlTables& Tables() {
  static GvlTables tables;
  return tables;
}

void BM_GvlImport(benchmark::State& state) {
  GvlTables& tables = Tables();
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  state.SetLabel("ntx/shared");
  for (auto _ : state) {
    state.PauseTiming();
    tables.Reset();
    juv::TestResponder responder;
    juv::ResponderScope scope(responder);
    responder.AnswerKey(10);  // "~Import"
    responder.AnswerKey(27);  // no Excel
    state.ResumeTiming();
    if (juv::VEO_IMPORT_GVL_NUMMERN() != juv::JobOutcome::kDoneReal) {
      state.SkipWithError("the run did not end");
      break;
    }
    state.PauseTiming();
    // The last track carries the last line's number.
    auto a = OpenTable(tables.Table(), TableEngine::kDbfNtx, ShareMode::kShared);
    Check(a->GoBottom(), "bottom");
    char number[16];
    std::snprintf(number, sizeof number, "%011d", 1000000 + Catalogs() * kTracks);
    const std::string stored = a->Get("GVL_NR")->AsString();
    Check(a->Close(), "close");
    if (stored.rfind(number, 0) != 0) {
      std::fprintf(stderr, "GVL_NR %s, expected %s\n", stored.c_str(), number);
      state.SkipWithError("the tracks were not updated");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GvlImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BareLoop(benchmark::State& state) {
  GvlTables& tables = Tables();
  state.SetLabel("ntx/shared");
  char key[32];
  char number[16];
  for (auto _ : state) {
    state.PauseTiming();
    tables.Reset();
    state.ResumeTiming();
    auto a = OpenTable(tables.Table(), TableEngine::kDbfNtx, ShareMode::kShared, tables.Indexes());
    int updated = 0;
    for (int k = 0; k < Catalogs(); ++k) {
      for (int t = 1; t <= kTracks; ++t) {
        std::snprintf(key, sizeof key, "GVL%04d        %03d01", k, t);
        if (!*a->Seek(Value(key)) || !*a->LockRecord()) continue;
        std::snprintf(number, sizeof number, "%011d", 1000000 + k * kTracks + t);
        Check(a->Put("GVL_NR", Value(number)), "put");
        Check(a->Commit(), "commit");
        Check(a->Unlock(), "unlock");
        ++updated;
      }
    }
    Check(a->Close(), "close");
    if (updated != Catalogs() * kTracks) state.SkipWithError("a track was not updated");
  }
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
