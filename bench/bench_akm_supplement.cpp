// The AKM statement supplement's run without its window: 20 statement files
// of 50 000 kind-5 records of 233 bytes against a GIDATA of 1 000 000 lines
// (NTX, shared); one record in ten finds a shortened title, an empty
// composer and an empty foreign society and is completed. One iteration is
// one whole run on a fresh copy of GIDATA (the copy is not timed). Beside
// it, in the same run, BM_BareLoop reads the same files, seeks every line,
// compares the same fields and writes the same records with lock, commit
// and unlock: the goal is a median at most 1.5 times its median.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/table_bench_data.h"
#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "util/jobs/quistar_zivo/akm_supplement.h"

namespace bench {
namespace {

constexpr int kFiles = 20;
constexpr int kLines = 50000;
constexpr int kRecordLength = 233;

std::string Title(int file, int line) {
  char text[40];
  std::snprintf(text, sizeof text, "WALZER NR %05d AUS HEFT %04d", line, file);
  return text;
}
std::string Composer(int line) { return "KOMPONIST " + std::to_string(line % 1000); }
bool Supplemented(int line) { return line % 10 == 0; }

std::string FileName(int file) {
  char text[32];
  std::snprintf(text, sizeof text, "%07d_Bench.txt", file);
  return text;
}

class AkmData {
 public:
  AkmData() {
    const std::filesystem::path root = Dir().path() / "akm";
    f_ = root / "F";
    pristine_ = root / "pristine";
    source_ = root / "C" / "AKM";
    std::filesystem::create_directories(f_ / "ALLGEM" / "DATEN");
    std::filesystem::create_directories(root / "C" / "Temp");
    std::filesystem::create_directories(source_);
    std::filesystem::create_directories(pristine_);
    setenv("JUV_DRIVE_F", f_.c_str(), 1);
    setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
    juv::PublicVars().Tonvera = "F:";
    juv::oMainWindow().JUV_Local_Temp = R"(C:\Temp\)";

    const std::filesystem::path gidata = pristine_ / "GIDATA.DBF";
    Check(WorkArea::Create(gidata,
                           {{"AKM_ABRNR", 'C', 7, 0},
                            {"LFDNR", 'C', 5, 0},
                            {"A_TITEL", 'C', 60, 0},
                            {"A_KOMPO", 'C', 40, 0},
                            {"VWGES_AUSL", 'C', 3, 0},
                            {"BETRAG", 'N', 12, 2}},
                           TableEngine::kDbfNtx),
          "create GIDATA");
    auto a = OpenTable(gidata, TableEngine::kDbfNtx, ShareMode::kExclusive);
    char text[16];
    for (int f = 1; f <= kFiles; ++f) {
      std::string bytes;
      bytes.reserve(static_cast<size_t>(kLines) * (kRecordLength + 2));
      for (int i = 1; i <= kLines; ++i) {
        const bool sup = Supplemented(i);
        Check(a->AppendBlank(), "append");
        std::snprintf(text, sizeof text, "%07d", f);
        Check(a->Put(1, Value(text)), "put");
        std::snprintf(text, sizeof text, "%05d", i);
        Check(a->Put(2, Value(text)), "put");
        Check(a->Put(3, Value(sup ? Title(f, i).substr(0, 12) : Title(f, i))), "put");
        Check(a->Put(4, Value(sup ? std::string() : Composer(i))), "put");
        Check(a->Put(5, Value(sup ? std::string() : std::string("AKM"))), "put");
        std::string r = plat::xbase::PadR("5", kRecordLength);
        r.replace(28, 30, plat::xbase::PadR(Title(f, i), 30));
        r.replace(58, 14, plat::xbase::PadR(Composer(i), 14));
        r.replace(158, 3, "GEM");
        bytes += r + "\r\n";
      }
      std::ofstream(source_ / FileName(f), std::ios::binary) << bytes;
    }
    IndexCreateOptions o;
    o.file = pristine_ / "GIDATAK1.NTX";
    o.key_expression = "AKM_ABRNR+LFDNR";
    Check(a->CreateIndex(o).status(), "index");
    Check(a->Close(), "close");
  }

  void Reset() {
    for (const auto& entry : std::filesystem::directory_iterator(pristine_)) {
      std::filesystem::copy_file(entry.path(), f_ / "ALLGEM" / "DATEN" / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  const std::filesystem::path& source() const { return source_; }

 private:
  std::filesystem::path f_, pristine_, source_;
};

AkmData& Data() {
  static AkmData data;
  return data;
}

void Open() {
  if (!juv::JUV_USE("GIDATA", "GIDATA", {"GIDATAK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)")) {
    std::fprintf(stderr, "GIDATA does not open\n");
    std::abort();
  }
}

void Settings() {
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
}

void BM_AkmSupplement(benchmark::State& state) {
  AkmData& data = Data();
  juv::UnattendedResponder responder(juv::UnattendedResponder::ToStandardError());
  juv::ResponderScope scope(responder);
  Settings();
  state.SetLabel("ntx/shared");
  for (auto _ : state) {
    state.PauseTiming();
    data.Reset();
    Open();
    state.ResumeTiming();
    juv::AKM_Abr_Import run;
    run.cQuellVerzeichnis = R"(C:\AKM\)";
    run.Protokoll("CREATE");
    for (int f = 1; f <= kFiles; ++f) (void)run.Datei_Import(run.cQuellVerzeichnis, FileName(f));
    run.Protokoll("CLOSE");
    state.PauseTiming();
    (void)plat::table::CurrentTableContext().Close("GIDATA");
    state.ResumeTiming();
    if (run.nGesamt_Updates != kFiles * kLines / 10 || run.nErrors != 0) {
      state.SkipWithError("not every tenth record was supplemented");
      break;
    }
  }
}

// The same reads, seeks, comparisons and writes, without the job around them.
void BM_BareLoop(benchmark::State& state) {
  AkmData& data = Data();
  Settings();
  state.SetLabel("ntx/shared");
  for (auto _ : state) {
    state.PauseTiming();
    data.Reset();
    Open();
    state.ResumeTiming();
    WorkArea& a = *plat::table::CurrentTableContext().Find("GIDATA");
    long changed = 0;
    for (int f = 1; f <= kFiles; ++f) {
      std::ifstream in(data.source() / FileName(f), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      char key[16];
      for (int i = 0; i < kLines; ++i) {
        const std::string_view r(bytes.data() + static_cast<size_t>(i) * (kRecordLength + 2),
                                 kRecordLength);
        std::snprintf(key, sizeof key, "%07d%05d", f, i + 1);
        if (!*a.Seek(Value(key))) continue;
        Check(a.LockRecord().status(), "lock");
        const std::string title = plat::xbase::AllTrim(r.substr(28, 30));
        const std::string composer = plat::xbase::AllTrim(r.substr(58, 14));
        const std::string society(r.substr(158, 3));
        bool put = false;
        if (plat::xbase::AllTrim(a.Get(3)->AsString()) != title) {
          Check(a.Put(3, Value(title)), "put");
          put = true;
        }
        if (plat::xbase::AllTrim(a.Get(4)->AsString()) != composer) {
          Check(a.Put(4, Value(composer)), "put");
          put = true;
        }
        if (plat::xbase::AllTrim(a.Get(5)->AsString()).empty()) {
          Check(a.Put(5, Value(society)), "put");
          put = true;
        }
        if (put) {
          Check(a.Commit(), "commit");
          ++changed;
        }
        Check(a.Unlock(), "unlock");
      }
    }
    state.PauseTiming();
    (void)plat::table::CurrentTableContext().Close("GIDATA");
    state.ResumeTiming();
    if (changed != kFiles * kLines / 10) {
      state.SkipWithError("not every tenth record was written");
      break;
    }
  }
}

BENCHMARK(BM_AkmSupplement)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
