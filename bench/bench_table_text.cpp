// The table text export and import (util/convert) of the one-million-record
// table with its NTX order UPPER(NAME), beside the engine's own delimited
// text copy (CopyToText, DELDBE) and append (AppendFromText) and one build
// of that order (as BM_IndexBuild, NTX exclusive), in the same run.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/table_bench_data.h"
#include "framework/access/table_registry.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
#include "framework/util/sound.h"
#include "platform/table/text_transfer.h"
#include "util/convert/text_export.h"
#include "util/convert/text_import.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// F: holds ALLGEM\DATEN\TEXTB.DBF with TEXTBK1.NTX; C: the export tree.
fs::path DataRoot() {
  static bool built = false;
  const fs::path daten = Dir().path() / "F" / "ALLGEM" / "DATEN";
  if (!built) {
    fs::create_directories(daten);
    fs::create_directories(Dir().path() / "F" / "IMPORT" / "DATEN");
    fs::create_directories(Dir().path() / "C");
    setenv("JUV_DRIVE_F", (Dir().path() / "F").c_str(), 1);
    setenv("JUV_DRIVE_C", (Dir().path() / "C").c_str(), 1);
    juv::PublicVars().Tonvera = "F:";
    const fs::path dbf = daten / "TEXTB.DBF";
    CreateEmpty(dbf, TableEngine::kDbfNtx);
    auto a = OpenTable(dbf, TableEngine::kDbfNtx, ShareMode::kExclusive);
    AppendRecords(*a, 0, kRecords);
    IndexCreateOptions o = NameIndex(TableEngine::kDbfNtx, dbf);
    o.file = daten / "TEXTBK1.NTX";
    plat::Result<int> n = a->CreateIndex(o);
    Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
    Check(a->Close(), "close");
    built = true;
  }
  return daten;
}

struct Quiet {
  juv::UnattendedResponder responder{[](std::string_view) {}};
  juv::ResponderScope scope{responder};
  juv::TonePlayer old = juv::SetTonePlayer([](const juv::Tone&) {});
  ~Quiet() { juv::SetTonePlayer(old); }
};

void BM_ExportTable(benchmark::State& state) {
  DataRoot();
  juv::SetTableRegistry({{"TEXTB", 1, R"(F:\ALLGEM\DATEN\)"}});
  Quiet quiet;
  for (auto _ : state) {
    juv::convert::ConvertState run;
    if (!juv::convert::ExportTable("TEXTB", 1, {}, run, {})) state.SkipWithError("export failed");
  }
}
BENCHMARK(BM_ExportTable)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CopyToText(benchmark::State& state) {
  const fs::path daten = DataRoot();
  auto a = OpenTable(daten / "TEXTB.DBF", TableEngine::kDbfNtx, ShareMode::kShared);
  for (auto _ : state) {
    Check(a->GoTop(), "top");
    Check(plat::table::CopyToText(*a, Dir().path() / "textb.txt",
                                  plat::table::TextFormat::kDelimited),
          "copy");
  }
}
BENCHMARK(BM_CopyToText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The import builds F:\IMPORT\DATEN\TEXTB.DBF and its TEXTBK1.NTX from the
// export's file, copied to the import's source folder.
void BM_ImportTable(benchmark::State& state) {
  DataRoot();
  const fs::path source = Dir().path() / "C" / "Tonvera" / "_TXT_Export_";
  fs::create_directories(source / "IMPORT" / "DATEN");
  fs::copy_file(source / "ALLGEM" / "DATEN" / "TEXTB.TXT",
                source / "IMPORT" / "DATEN" / "TEXTB.TXT", fs::copy_options::overwrite_existing);
  juv::SetTableRegistry({{"TEXTB", 1, R"(F:\IMPORT\DATEN\)"}});
  Quiet quiet;
  for (auto _ : state) {
    fs::remove_all(Dir().path() / "F" / "IMPORT" / "DATEN");
    fs::create_directories(Dir().path() / "F" / "IMPORT" / "DATEN");
    juv::convert::ConvertState run;
    if (!juv::convert::ImportTable("TEXTB", 1, {}, run, {})) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportTable)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_AppendFromText(benchmark::State& state) {
  DataRoot();
  const fs::path dbf = Dir().path() / "appended.dbf";
  for (auto _ : state) {
    CreateEmpty(dbf, TableEngine::kDbfNtx);
    auto a = OpenTable(dbf, TableEngine::kDbfNtx, ShareMode::kExclusive);
    Check(plat::table::AppendFromText(*a, Dir().path() / "textb.txt",
                                      plat::table::TextFormat::kDelimited),
          "append");
    Check(a->Close(), "close");
  }
}
BENCHMARK(BM_AppendFromText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_IndexBuild(benchmark::State& state) {
  const fs::path daten = DataRoot();
  auto a = OpenTable(daten / "TEXTB.DBF", TableEngine::kDbfNtx, ShareMode::kExclusive);
  for (auto _ : state) {
    IndexCreateOptions o = NameIndex(TableEngine::kDbfNtx, daten / "TEXTB.DBF");
    o.file = Dir().path() / "build.ntx";
    plat::Result<int> n = a->CreateIndex(o);
    Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
  }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
