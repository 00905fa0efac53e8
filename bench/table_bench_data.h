#pragma once
// The benchmark table: {KONTO C7, NAME C30, BETRAG N12.2, DATUM D}, one
// million records, an order on UPPER(NAME); built in a temporary folder
// that lives as long as the program.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/table/table_file.h"
#include "platform/table/work_area.h"

namespace bench {

using plat::Value;
using plat::table::IndexCreateOptions;
using plat::table::OpenOptions;
using plat::table::ShareMode;
using plat::table::TableEngine;
using plat::table::WorkArea;

inline constexpr int kRecords = 1000000;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tablebench.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline TempDir& Dir() {
  static TempDir dir;
  return dir;
}

inline TableEngine EngineOf(int64_t arg) {
  return arg == 0 ? TableEngine::kDbfNtx : TableEngine::kFoxCdx;
}
inline ShareMode ModeOf(int64_t arg) {
  return arg == 0 ? ShareMode::kExclusive : ShareMode::kShared;
}
inline const char* Label(TableEngine e, ShareMode m) {
  if (e == TableEngine::kDbfNtx) return m == ShareMode::kExclusive ? "NTX exclusive" : "NTX shared";
  return m == ShareMode::kExclusive ? "CDX exclusive" : "CDX shared";
}

// Name number i: a few thousand distinct names, in no order.
inline std::string NameOf(uint32_t i) {
  static const char* const kStems[] = {"Maier",
                                       "m\xFCller",
                                       "Schulz",
                                       "\xC4pfel",
                                       "Zebra",
                                       "abc",
                                       "Baum",
                                       "Stra\xDF"
                                       "e",
                                       "Weber",
                                       "Koch"};
  const uint32_t h = i * 2654435761u;
  return std::string(kStems[h % 10]) + " " + std::to_string(h % 100003);
}

inline std::filesystem::path TablePath(TableEngine e, const char* what) {
  return Dir().path() / (std::string(what) + (e == TableEngine::kDbfNtx ? "_ntx.dbf" : "_cdx.dbf"));
}

inline IndexCreateOptions NameIndex(TableEngine e, const std::filesystem::path& table) {
  IndexCreateOptions o;
  if (e == TableEngine::kDbfNtx) {
    o.file = table;
    o.file.replace_extension(".ntx");
  }
  o.tag = "NAME";
  o.key_expression = "UPPER(NAME)";
  return o;
}

inline std::unique_ptr<WorkArea> OpenTable(const std::filesystem::path& p, TableEngine e,
                                           ShareMode m,
                                           std::vector<std::filesystem::path> idx = {}) {
  plat::Result<std::unique_ptr<WorkArea>> a = WorkArea::Open({p, "", m, e, std::move(idx)});
  if (!a.ok()) {
    std::fprintf(stderr, "open %s: %s\n", p.c_str(), a.status().ToString().c_str());
    std::abort();
  }
  return std::move(*a);
}

inline void Check(const plat::Status& s, const char* what) {
  if (!s.ok()) {
    std::fprintf(stderr, "%s: %s\n", what, s.ToString().c_str());
    std::abort();
  }
}

inline void CreateEmpty(const std::filesystem::path& p, TableEngine e) {
  Check(WorkArea::Create(p,
                         {{"KONTO", 'C', 7, 0},
                          {"NAME", 'C', 30, 0},
                          {"BETRAG", 'N', 12, 2},
                          {"DATUM", 'D', 8, 0}},
                         e),
        "create");
}

// Appends records first..first+count-1 through the ordinary field API.
inline void AppendRecords(WorkArea& a, uint32_t first, uint32_t count) {
  const plat::Date base = plat::Date::FromYmd(2020, 1, 1);
  for (uint32_t i = first; i < first + count; ++i) {
    Check(a.AppendBlank(), "append");
    Check(a.Put(1, Value(std::to_string(1000000 + i % 9000000))), "put");
    Check(a.Put(2, Value(NameOf(i))), "put");
    Check(a.Put(3, Value(static_cast<double>(i % 100000) / 100.0)), "put");
    Check(a.Put(4, Value(base + static_cast<int>(i % 2000))), "put");
  }
  Check(a.Unlock(), "unlock");
}

// Table `p` made anew with `records` records and its name order.
inline void FillWithNameOrder(const std::filesystem::path& p, TableEngine e, uint32_t records) {
  CreateEmpty(p, e);
  auto a = OpenTable(p, e, ShareMode::kExclusive);
  AppendRecords(*a, 0, records);
  plat::Result<int> n = a->CreateIndex(NameIndex(e, p));
  Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
  Check(a->Close(), "close");
}

// A filled table with its name order, built once per engine.
inline std::filesystem::path FilledTable(TableEngine e) {
  static bool built[2] = {false, false};
  const std::filesystem::path p = TablePath(e, "filled");
  if (!built[e == TableEngine::kFoxCdx]) {
    FillWithNameOrder(p, e, kRecords);
    built[e == TableEngine::kFoxCdx] = true;
  }
  return p;
}

inline std::vector<std::filesystem::path> IndexesOf(TableEngine e, const std::filesystem::path& p) {
  if (e == TableEngine::kFoxCdx) return {};
  std::filesystem::path ntx = p;
  ntx.replace_extension(".ntx");
  return {ntx};
}

// System calls of the table layer and page faults of the process from its
// making on, reported per operation as the counters "calls/op" and
// "faults/op", so that figures from another machine explain themselves.
class CallMeter {
 public:
  CallMeter() : calls_(plat::table::TableFile::SystemCalls()), faults_(Faults()) {}
  void Report(benchmark::State& state, double operations) const {
    if (operations <= 0) return;
    state.counters["calls/op"] =
        static_cast<double>(plat::table::TableFile::SystemCalls() - calls_) / operations;
    state.counters["faults/op"] = static_cast<double>(Faults() - faults_) / operations;
  }

 private:
  static long Faults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  }
  uint64_t calls_;
  long faults_;
};

// Engine x mode, as benchmark arguments.
inline void EnginesAndModes(benchmark::internal::Benchmark* b) {
  for (int e : {0, 1}) {
    for (int m : {0, 1}) b->Args({e, m});
  }
  b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

}  // namespace bench
