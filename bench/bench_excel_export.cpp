// The Excel export's write path: rows of ten columns (texts, numbers, dates)
// through JUV_Excel_Class2 into a saved workbook, as the export run writes
// them: headings, one Schreibe_Zeile per row, the finishing layout, save.
//
// Google Benchmark: BM_ExcelExport/<rows>.
// For excel_vs_openpyxl.py: `bench_excel_export --rows=N --out=FILE` writes
// once and prints "seconds <s>" and "max_rss_kb <kb>".

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/test_responder.h"
#include "framework/excel/juv_excel_class2.h"
#include "platform/os/path_map.h"

namespace {

constexpr int kPool = 1000;  // distinct rows, repeated

// The same rows excel_vs_openpyxl.py builds: row i of the pool.
std::vector<plat::ValueArray> RowPool() {
  std::vector<plat::ValueArray> rows;
  rows.reserve(kPool);
  for (int i = 0; i < kPool; ++i) {
    char konto[16];
    std::snprintf(konto, sizeof konto, "%07d", 1000000 + i * 37);
    const plat::Date date = plat::Date::FromYmd(2020 + i % 5, 1 + i % 12, 1 + i % 28);
    const plat::Date later = date + 30;
    rows.push_back({std::string(konto), "Kunde Nummer " + std::to_string(i),
                    "Musterstadt " + std::to_string(i % 97), "Bemerkung zur Zeile " + std::to_string(i),
                    (i * 17 % 100000) / 100.0, static_cast<double>(i % 500), (i * 7 % 10000) / 1000.0,
                    date, later, "Auftrag " + std::to_string(i * 3)});
  }
  return rows;
}

const std::vector<juv::ExcelFeld> kFields = {
    {"KONTO", "C", 7, 0},  {"NAME", "C", 30, 0},   {"ORT", "C", 20, 0},  {"INFO", "C", 40, 0},
    {"BETRAG", "N", 12, 2}, {"MENGE", "N", 8, 0},  {"PREIS", "N", 10, 3}, {"DATUM", "D", 8, 0},
    {"LIEFERUNG", "D", 8, 0}, {"AUFTRAG", "C", 20, 0}};

bool WriteWorkbook(int rows, const std::vector<plat::ValueArray>& pool, const std::string& out) {
  juv::JUV_Excel_Class2 excel;
  if (!excel.Create_Excel_Object() || !excel.Add_Workbook()) return false;
  excel.Schreibe_Ueberschriften(kFields);
  for (int r = 0; r < rows; ++r) excel.Schreibe_Zeile(r + 2, pool[static_cast<size_t>(r % kPool)]);
  excel.cExcelFileName = out;
  excel.Destroy_ExcelObject(true, true);
  return excel.cExcelFileName.value_or("") != "";
}

// The workstation folders for the class: the temp folder of the host.
void Setup(const std::filesystem::path& folder) {
  setenv("JUV_DRIVE_C", folder.c_str(), 1);
  juv::oMainWindow().JUV_Local_Temp = R"(C:\)";
}

void BM_ExcelExport(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_excel_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Setup(folder);
  const std::vector<plat::ValueArray> pool = RowPool();
  for (auto _ : state) {
    std::filesystem::remove(folder / "export.xlsx");
    if (!WriteWorkbook(static_cast<int>(state.range(0)), pool, R"(C:\export.xlsx)")) {
      state.SkipWithError("workbook not written");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExcelExport)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  juv::TestResponder responder(juv::TestResponder::Policy::kTakeDefault);
  juv::ResponderScope scope(responder);
  int rows = 0;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rows=", 0) == 0) rows = std::atoi(arg.c_str() + 7);
    if (arg.rfind("--out=", 0) == 0) out = arg.substr(6);
  }
  if (rows > 0 && !out.empty()) {
    const std::filesystem::path target = std::filesystem::absolute(out);
    Setup(target.parent_path());
    const std::vector<plat::ValueArray> pool = RowPool();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = WriteWorkbook(rows, pool, "C:\\" + target.filename().string());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds %.3f\nmax_rss_kb %ld\n", seconds, usage.ru_maxrss);
    return ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
