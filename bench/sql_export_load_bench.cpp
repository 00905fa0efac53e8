// The SQL export over 1 000 000 records: the table of the table benchmarks
// ({KONTO C7, NAME C30, BETRAG N12.2, DATUM D}, first index KONTO, unique)
// under a registry name without map row (KBENCH), beside the load test's
// small tables.
//   BM_Dump          the table block of KBENCH into the script (Convert_File),
//                    into a new file (/0) or over the script before (/1)
//   BM_BareLoop      every field of every record in KONTO order, written into
//                    a file of the dump's size: the floor of BM_Dump
//   BM_DumpToBareLoop the goal's ratio: dump (/0) and bare loop in pairs,
//                    side by side in time
//   BM_ClientLoad    the whole script through the mariadb client into a
//                    throwaway server (for the record)
//   BM_LoadDataLocal the same rows as CSV through LOAD DATA LOCAL INFILE into
//                    the same CREATE TABLE (for the record)
// Run by bench/sql_export_load.sh; figures in bench/README.md.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/table_bench_data.h"
#include "framework/access/table_open.h"
#include "framework/base/test_responder.h"
#include "platform/os/file.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/sqlexport/sql_export.h"
#include "util/sqlexport/testing/mariadb_server.h"
#include "util/sqlexport/testing/sql_export_fixture.h"

namespace {

namespace fs = std::filesystem;
using juv::sqlexport::SqlExport;

struct Setup {
  fs::path root;
  juv::TestResponder responder{juv::TestResponder::Policy::kTakeDefault};
  std::optional<juv::ResponderScope> scope;
  uint64_t dump_bytes = 0;

  Setup() {
    root = bench::Dir().path() / "root";
    fs::create_directories(root / "C" / "Tonvera" / "_SQL_Export_");
    fs::create_directories(root / "C" / "A-NEU");
    setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
    setenv("JUV_DRIVE_F", (root / "F").c_str(), 1);
    scope.emplace(responder);
    juv::PublicVars().Tonvera = "F:";
    juv::oMainWindow().lCharset_ANSI = true;
    juv::SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
    std::vector<juv::TableRegistryRow> registry = juv::sqlexport::testing::MakeFixtureTables(
        root / "F", juv::sqlexport::testing::FixtureTables());
    const fs::path big = root / "F" / "ALLGEM" / "DATEN" / "KBENCH.DBF";
    bench::CreateEmpty(big, bench::TableEngine::kDbfNtx);
    {
      auto area = bench::OpenTable(big, bench::TableEngine::kDbfNtx, bench::ShareMode::kExclusive);
      bench::AppendRecords(*area, 0, bench::kRecords);
      plat::table::IndexCreateOptions index;
      index.file = root / "F" / "ALLGEM" / "DATEN" / "KBENCHK1.NTX";
      index.key_expression = "KONTO";
      bench::Check(area->CreateIndex(index).status(), "index");
      bench::Check(area->Close(), "close");
    }
    registry.push_back({"KBENCH", 1, R"(F:\ALLGEM\DATEN\)"});
    juv::SetTableRegistry(registry);
    for (const juv::TableRegistryRow& row : registry) {
      if (!juv::JUV_DBF_USE(row.name, row.name, "SHARED", false)) std::abort();
    }
    // One walk before any measurement, so that the dump and the bare loop
    // both find the table's pages mapped and its index pages cached (the
    // first walk of a shared table reads every page through pread).
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("KBENCH");
    bench::Check(area->SetOrder(1), "order");
    size_t bytes = 0;
    for (plat::Status st = area->GoTop(); st.ok() && !area->eof(); st = area->Skip(1)) {
      for (int i = 1; i <= area->field_count(); ++i) bytes += area->FieldBytes(i).size();
    }
    benchmark::DoNotOptimize(bytes);
    // The files just made are written out now, not during the measurements.
    ::sync();
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

std::string HostOf(const std::string& system) { return plat::os::HostPath(system).string(); }

const char kScript[] = R"(C:\Tonvera\_SQL_Export_\juvbench.SQL)";
const char kBare[] = R"(C:\Tonvera\_SQL_Export_\bare.txt)";

// The files of the run before, removed outside the timing.
void RemoveScript() {
  fs::remove(HostOf(kScript));
  fs::remove(HostOf(R"(C:\A-NEU\__SQL_Export.LOG)"));
}

// The measured part of BM_Dump: the table block of KBENCH into the script.
void Dump() {
  SqlExport run;
  run.cDatenbank = "juvbench";
  run.Protokoll("CREATE");
  run.WriteErrorLog("CREATE");
  (void)run.Convert_File("KBENCH", 1);
  run.Protokoll("CLOSE");
  run.WriteErrorLog("CLOSE");
}

// The measured part of BM_BareLoop: every field of every record in KONTO
// order through the same work area, and exactly as many bytes as the script
// (all that were made when there is no script yet) into a new file, written
// as the script is, in pieces of 1 MiB.
void BareLoop(Setup& s) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("KBENCH");
  plat::os::OsResult<plat::os::File> file = plat::os::File::Create(kBare);
  if (!file.ok()) std::abort();
  uint64_t written = 0;
  auto write = [&](std::string_view bytes) {
    if (s.dump_bytes > 0) bytes = bytes.substr(0, s.dump_bytes - written);
    if (!file->Write(bytes).ok()) std::abort();
    written += bytes.size();
  };
  std::string buffer;
  bench::Check(area->SetOrder(1), "order");
  for (plat::Status st = area->GoTop(); st.ok() && !area->eof(); st = area->Skip(1)) {
    for (int i = 1; i <= area->field_count(); ++i) buffer += area->FieldBytes(i);
    buffer += "\r\n";
    if (buffer.size() >= (1 << 20)) {
      write(buffer);
      buffer.clear();
    }
  }
  if (s.dump_bytes > written + buffer.size()) buffer.resize(s.dump_bytes - written, ' ');
  write(buffer);
  (void)file->Close();
}

// Argument 0: the script is written where there was none (the files of
// the run before are removed outside the timing, as for the bare loop);
// 1: it replaces the script of the run before, as a second export does.
void BM_Dump(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      RemoveScript();
      state.ResumeTiming();
    }
    Dump();
  }
  s.dump_bytes = fs::file_size(HostOf(kScript));
  state.counters["MB"] = static_cast<double>(s.dump_bytes) / 1e6;
}

void BM_BareLoop(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(HostOf(kBare));
    state.ResumeTiming();
    BareLoop(s);
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(HostOf(kBare)) / 1e6);
}

// The goal's ratio. Dump and bare loop are each mostly the walk through
// the table, and how fast that walk is depends on how much of the
// processor's shared cache other programs leave it: one program copying
// memory on another core makes it nearly twice as slow. Measured one after
// the other in blocks, as BM_Dump and BM_BareLoop are, the two can meet
// different neighbours, which is what made their ratio jump between runs.
// Here each dump runs right beside a bare loop (which of them first
// alternates), both into new files; the ratio is the median of the pairs'.
void BM_DumpToBareLoop(benchmark::State& state) {
  Setup& s = TheSetup();
  constexpr int kPairs = 5;
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  if (s.dump_bytes == 0) {
    // The bare loop writes as many bytes as the script.
    RemoveScript();
    Dump();
    s.dump_bytes = fs::file_size(HostOf(kScript));
  }
  for (auto _ : state) {
    std::vector<double> dumps;
    std::vector<double> bares;
    std::vector<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
      double dump = 0;
      double bare = 0;
      for (int half = 0; half < 2; ++half) {
        if ((pair + half) % 2 == 0) {
          RemoveScript();
          dump = timed([] { Dump(); });
        } else {
          fs::remove(HostOf(kBare));
          bare = timed([&] { BareLoop(s); });
        }
      }
      dumps.push_back(dump);
      bares.push_back(bare);
      ratios.push_back(dump / bare);
    }
    state.counters["dump_ms"] = median(dumps);
    state.counters["bare_ms"] = median(bares);
    state.counters["ratio"] = median(ratios);
  }
}

std::optional<juv::sqlexport::testing::MariaDbServer>& Server() {
  static std::optional<juv::sqlexport::testing::MariaDbServer> server;
  if (!server && juv::sqlexport::testing::MariaDbServer::Available()) server.emplace();
  return server;
}

void BM_ClientLoad(benchmark::State& state) {
  (void)TheSetup();
  auto& server = Server();
  if (!server || !server->ok()) {
    state.SkipWithError("no MariaDB server");
    return;
  }
  SqlExport run;
  run.cDatenbank = "juvbench";
  run.SQL_Footer_Ergaenzen();
  if (!run.Convert_to_SQL()) std::abort();
  const std::string dump = HostOf(kScript);
  for (auto _ : state) {
    std::string output;
    if (server->Load(dump, &output) != 0) state.SkipWithError(output.c_str());
  }
  state.counters["rows"] = std::stod(server->Sql("SELECT COUNT(*) FROM KBENCH", "juvbench"));
}

void BM_LoadDataLocal(benchmark::State& state) {
  (void)TheSetup();
  auto& server = Server();
  if (!server || !server->ok()) {
    state.SkipWithError("no MariaDB server");
    return;
  }
  // The CSV of the rows the script inserts, in KONTO order, UTF-8.
  const std::string csv = (bench::Dir().path() / "kbench.csv").string();
  {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("KBENCH");
    std::ofstream out(csv, std::ios::binary);
    bench::Check(area->SetOrder(1), "order");
    long id = 0;
    for (plat::Status st = area->GoTop(); st.ok() && !area->eof(); st = area->Skip(1)) {
      const std::string_view d = area->FieldBytes(4);
      out << ++id << '\t' << plat::xbase::AllTrim(area->FieldBytes(1)) << '\t'
          << plat::text::Cp1252ToUtf8(plat::xbase::AllTrim(area->FieldBytes(2))) << '\t'
          << plat::xbase::AllTrim(area->FieldBytes(3)) << '\t' << d.substr(0, 4) << '-'
          << d.substr(4, 2) << '-' << d.substr(6, 2) << '\n';
    }
  }
  const std::string create =
      "DROP TABLE IF EXISTS KBENCH_CSV; CREATE TABLE KBENCH_CSV LIKE KBENCH;";
  for (auto _ : state) {
    state.PauseTiming();
    (void)server->Sql(create, "juvbench");
    state.ResumeTiming();
    const std::string result = server->Sql(
        "SET NAMES utf8mb4; LOAD DATA LOCAL INFILE '" + csv +
            "' INTO TABLE KBENCH_CSV (id_KBENCH, konto, name, betrag, datum); SELECT 1;",
        "juvbench");
    if (result.empty()) state.SkipWithError("LOAD DATA failed");
  }
  state.counters["rows"] = std::stod(server->Sql("SELECT COUNT(*) FROM KBENCH_CSV", "juvbench"));
}

BENCHMARK(BM_Dump)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DumpToBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadDataLocal)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
