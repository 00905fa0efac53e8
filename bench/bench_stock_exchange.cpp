// The stock exchange between the Quistar sites with the transfer replaced by
// a file copy, over a VARTIK of 100 000 articles with its nine NTX orders.
//  - BM_Export: QW_ExportBestand (order 9, READONLY) beside BM_ExportScan,
//    an ordered scan in order 9 reading ARTNR_FFM, BESTAND_1 and BESTAND_2.
//    Goal: median at most 1.5 times the scan's. BM_ExportScanFreshOpen is
//    the scan opening the table each time, as the job does.
//  - BM_Import: QS_ImportBestand of a file of 100 000 lines of which 10 000
//    change the stored stock (order 4, SHARED), beside BM_ImportLoop, a bare
//    loop of the same seeks, and for the changed lines the same locks,
//    replaces and commits. Goal: median at most 1.5 times the loop's.
// Each import iteration changes the same 10 000 stocks back and forth, so
// every run writes as much as the first.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/table_bench_data.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "util/jobs/quistar_ffm/stock_exchange.h"

namespace bench {
namespace {

constexpr int kArticles = 100000;
constexpr int kChangedEvery = 10;  // 10 000 changed stocks
// The stock the next run gives the changed articles: 6, then 5, then 6...
// whichever benchmark runs; every run writes 10 000 stocks.
int g_target = 6;

const char* const kKeys[] = {"ARTIKELNR", "UPPER(TITEL)", "UPPER(KOMPONIST)",
                             "EDITION",   "ISMN",         "UPPER(KOMPONIST+TITEL)",
                             "ARTNR_FFM", "LF_BESTNR",    "PADL(TRIM(ARTNR_FFM),20)"};

std::string Edition(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "E%07d", i);
  return text;
}

class ExchangeTables {
 public:
  ExchangeTables() {
    const std::filesystem::path root = Dir().path() / "xchg";
    f_ = root / "F";
    data_ = f_ / "ABTVERT" / "DATEN";
    server_ = root / "server";
    for (const std::filesystem::path& p : {data_, f_ / "ALLGEM" / "PROT", f_ / "ALLGEM" / "DATEN",
                                           f_ / "TEMP", root / "C" / "Temp", server_}) {
      std::filesystem::create_directories(p);
    }
    setenv("JUV_DRIVE_F", f_.c_str(), 1);
    setenv("JUV_DRIVE_C", (root / "C").c_str(), 1);
    juv::PublicVars().Tonvera = "F:";

    const std::filesystem::path stexte = f_ / "ALLGEM" / "DATEN" / "STEXTE.DBF";
    Check(WorkArea::Create(
              stexte,
              {{"ART", 'C', 3, 0}, {"KZ", 'C', 3, 0}, {"BEZ", 'C', 50, 0}, {"BEZ2", 'C', 70, 0}},
              TableEngine::kDbfNtx),
          "create STEXTE");
    {
      auto s = OpenTable(stexte, TableEngine::kDbfNtx, ShareMode::kExclusive);
      IndexCreateOptions o;
      o.file = f_ / "ALLGEM" / "DATEN" / "STEXTEK1.NTX";
      o.key_expression = "ART+KZ";
      Check(s->CreateIndex(o).status(), "index");
      Check(s->Close(), "close");
    }

    const std::filesystem::path vartik = data_ / "VARTIK.DBF";
    Check(WorkArea::Create(vartik,
                           {{"ARTIKELNR", 'C', 10, 0},
                            {"KOMPONIST", 'C', 40, 0},
                            {"TITEL", 'C', 60, 0},
                            {"EKPREIS", 'N', 10, 2},
                            {"EDITION", 'C', 15, 0},
                            {"ISMN", 'C', 17, 0},
                            {"LF_BESTNR", 'C', 20, 0},
                            {"ARTNR_FFM", 'C', 10, 0},
                            {"BESTAND_1", 'N', 10, 2},
                            {"BESTAND_2", 'N', 10, 2},
                            {"BEST_ZIVO", 'N', 10, 0}},
                           TableEngine::kDbfNtx),
          "create VARTIK");
    auto a = OpenTable(vartik, TableEngine::kDbfNtx, ShareMode::kExclusive);
    char text[64];
    for (int i = 0; i < kArticles; ++i) {
      Check(a->AppendBlank(), "append");
      std::snprintf(text, sizeof text, "%09d", i);
      Check(a->Put(1, Value(text)), "put");
      Check(a->Put(2, Value(NameOf(i))), "put");
      std::snprintf(text, sizeof text, "Titel %d", i * 7919 % kArticles);
      Check(a->Put(3, Value(text)), "put");
      Check(a->Put(5, Value(Edition(i))), "put");
      // Every tenth article has no Frankfurt number and is not exported.
      if (i % 10 != 9) {
        std::snprintf(text, sizeof text, "F%07d", (i * 7) % kArticles);
        Check(a->Put(8, Value(text)), "put");
      }
      Check(a->Put(9, Value(static_cast<double>(i % 500))), "put");
      Check(a->Put(10, Value(0.4 * (i % 3))), "put");
      Check(a->Put(11, Value(5.0)), "put");
    }
    for (int k = 0; k < 9; ++k) {
      IndexCreateOptions o;
      o.file = data_ / ("VARTIKK" + std::to_string(k + 1) + ".NTX");
      o.key_expression = kKeys[k];
      Check(a->CreateIndex(o).status(), "index");
    }
    Check(a->Close(), "close");

    // Two files that set the changed stocks to 6 and back to 5.
    for (int round = 0; round < 2; ++round) {
      std::string bytes = "Lagerbestand Zivo\t16.12.2026\r\n";
      for (int i = 0; i < kArticles; ++i) {
        const int stock = i % kChangedEvery == 0 ? 6 - round : 5;
        std::snprintf(text, sizeof text, "%-10s\t%d\r\n", Edition(i).c_str(), stock);
        bytes += text;
      }
      std::ofstream(FileOf(round), std::ios::binary) << bytes;
    }
  }

  std::filesystem::path FileOf(int round) const {
    return server_ / ("round" + std::to_string(round) + ".txt");
  }
  const std::filesystem::path& server() const { return server_; }
  std::vector<std::filesystem::path> Indexes() const {
    std::vector<std::filesystem::path> files;
    for (int k = 1; k <= 9; ++k) files.push_back(data_ / ("VARTIKK" + std::to_string(k) + ".NTX"));
    return files;
  }
  std::filesystem::path Table() const { return data_ / "VARTIK.DBF"; }

 private:
  std::filesystem::path f_;
  std::filesystem::path data_;
  std::filesystem::path server_;
};

ExchangeTables& Tables() {
  static ExchangeTables tables;
  return tables;
}

juv::StockExchangeSettings Settings() {
  return {.cXChangeQS_Directory = R"(F:\TEMP\)", .cXChangeQS_FileName = "qw_bestand_an_qs.txt"};
}

void Prepare() {
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  plat::CurrentSettings().date_format = "dd.mm.yyyy";
  plat::CurrentSettings().century = true;
}

void BM_Export(benchmark::State& state) {
  ExchangeTables& tables = Tables();
  juv::UnattendedResponder responder(juv::UnattendedResponder::ToStandardError());
  juv::ResponderScope scope(responder);
  Prepare();
  const std::string copy = (tables.server() / "export.txt").string();
  juv::StockTransfer previous = juv::SetStockTransfer(
      [&](bool, const std::string& local, const std::string&) -> plat::net::FtpsResult {
        std::error_code ec;
        std::filesystem::copy_file(plat::os::HostPath(local), copy,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return {plat::net::FtpsFailure::kLocalFile, "copy"};
        return {};
      });
  for (auto _ : state) {
    if (!juv::QW_ExportBestand(Settings())) {
      state.SkipWithError("export failed");
      break;
    }
  }
  juv::SetStockTransfer(std::move(previous));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportScan(benchmark::State& state) {
  ExchangeTables& tables = Tables();
  Prepare();
  auto a = OpenTable(tables.Table(), TableEngine::kDbfNtx, ShareMode::kReadOnly, tables.Indexes());
  Check(a->SetOrder(9), "order");
  const Value start(std::string(19, ' ') + "1");
  for (auto _ : state) {
    Check(a->Seek(start).status(), "seek");
    double sum = 0;
    int rows = 0;
    while (!a->eof()) {
      sum += (*a->Get("BESTAND_1")).AsNumber() + (*a->Get("BESTAND_2")).AsNumber();
      rows += (*a->Get("ARTNR_FFM")).AsString().empty() ? 0 : 1;
      Check(a->Skip(), "skip");
    }
    benchmark::DoNotOptimize(sum);
    if (rows != kArticles - kArticles / 10) state.SkipWithError("rows missing");
  }
}
BENCHMARK(BM_ExportScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan on a table opened afresh with its nine orders every
// iteration, as the job opens it: the record loads of a new open pay for
// mapping the file again.
void BM_ExportScanFreshOpen(benchmark::State& state) {
  ExchangeTables& tables = Tables();
  Prepare();
  const Value start(std::string(19, ' ') + "1");
  for (auto _ : state) {
    auto a =
        OpenTable(tables.Table(), TableEngine::kDbfNtx, ShareMode::kReadOnly, tables.Indexes());
    Check(a->SetOrder(9), "order");
    Check(a->Seek(start).status(), "seek");
    double sum = 0;
    int rows = 0;
    while (!a->eof()) {
      sum += (*a->Get("BESTAND_1")).AsNumber() + (*a->Get("BESTAND_2")).AsNumber();
      rows += (*a->Get("ARTNR_FFM")).AsString().empty() ? 0 : 1;
      Check(a->Skip(), "skip");
    }
    benchmark::DoNotOptimize(sum);
    if (rows != kArticles - kArticles / 10) state.SkipWithError("rows missing");
  }
}
BENCHMARK(BM_ExportScanFreshOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the export spends before its first record: VARTIK opened with its
// nine orders, as the job opens it.
void BM_OpenNineOrders(benchmark::State& state) {
  ExchangeTables& tables = Tables();
  for (auto _ : state) {
    auto a =
        OpenTable(tables.Table(), TableEngine::kDbfNtx, ShareMode::kReadOnly, tables.Indexes());
    Check(a->SetOrder(9), "order");
    Check(a->Seek(Value(std::string(19, ' ') + "1")).status(), "seek");
  }
}
BENCHMARK(BM_OpenNineOrders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Import(benchmark::State& state) {
  ExchangeTables& tables = Tables();
  juv::UnattendedResponder responder(juv::UnattendedResponder::ToStandardError());
  juv::ResponderScope scope(responder);
  Prepare();
  juv::StockTransfer previous = juv::SetStockTransfer(
      [&](bool, const std::string& local, const std::string&) -> plat::net::FtpsResult {
        std::error_code ec;
        std::filesystem::copy_file(tables.FileOf(g_target == 6 ? 0 : 1), plat::os::HostPath(local),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return {plat::net::FtpsFailure::kLocalFile, "copy"};
        return {};
      });
  for (auto _ : state) {
    if (!juv::QS_ImportBestand(Settings())) {
      // The job's reasons are in the error log of the throwaway root.
      plat::os::OsResult<std::string> log =
          plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)");
      std::fprintf(stderr, "%s\n", log.ok() ? log->c_str() : "");
      state.SkipWithError("import failed");
      break;
    }
    g_target = 11 - g_target;
  }
  juv::SetStockTransfer(std::move(previous));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportLoop(benchmark::State& state) {
  ExchangeTables& tables = Tables();
  Prepare();
  std::vector<std::filesystem::path> eight = tables.Indexes();
  eight.pop_back();
  auto a = OpenTable(tables.Table(), TableEngine::kDbfNtx, ShareMode::kShared, eight);
  Check(a->SetOrder(4), "order");
  std::vector<Value> keys;
  for (int i = 0; i < kArticles; ++i) keys.push_back(Value(Edition(i) + std::string(7, ' ')));
  for (auto _ : state) {
    int written = 0;
    for (int i = 0; i < kArticles; ++i) {
      const double stock = i % kChangedEvery == 0 ? g_target : 5;
      if (!*a->Seek(keys[i])) continue;
      if ((*a->Get(11)).AsNumber() == stock) continue;
      if (!*a->LockRecord()) continue;
      Check(a->Put(11, Value(stock)), "put");
      Check(a->Commit(), "commit");
      Check(a->Unlock(), "unlock");
      ++written;
    }
    if (written != kArticles / kChangedEvery) state.SkipWithError("not every stock written");
    g_target = 11 - g_target;
  }
}
BENCHMARK(BM_ImportLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
