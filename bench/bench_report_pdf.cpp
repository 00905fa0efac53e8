// The report engine's list print to PDF: six columns, 50 rows a page,
// 10 000 records (200 pages), beside a plain QPainter-on-QPdfWriter loop that
// draws the same texts at the same places. Pages per second are reported as
// the counter "pages/s"; peak memory (RSS) as "peak_MB".

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/events.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/report_codes.h"

namespace {

namespace fs = std::filesystem;
using plat::report::kLlText;

constexpr int kRowsPerPage = 50;
constexpr int kColumns = 6;

// A folder for drive C: under $TMPDIR.
fs::path Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "bench_report_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ::setenv("JUV_DRIVE_C", pattern.c_str(), 1);
    return fs::path(pattern);
  }();
  return folder;
}

// Six columns whose rows fit 50 to a page: 297 mm minus margins and bands
// leave 257 mm for 51 rows (titles included) of about 5 mm.
void WriteForm() {
  std::ofstream out(Folder() / "Bench.lst");
  out << R"({"version": 1, "kind": "list",
  "page": {"size": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "font": {"family": "Liberation Sans", "size": 8},
  "header": {"height": 12, "objects": [{"type": "text", "x": 0, "y": 0, "width": 190, "height": 8,
             "text": "Liste {Titel}", "size": 12, "bold": true}]},
  "footer": {"height": 8, "objects": [{"type": "text", "x": 150, "y": 2, "width": 40, "height": 5,
             "text": "Seite {PAGE}", "align": "right"}]},
  "table": {"padding": 0.92, "lines": false, "columns": [
    {"title": "Konto", "field": "A", "width": 25},
    {"title": "Name", "field": "B", "width": 50},
    {"title": "Ort", "field": "C", "width": 35},
    {"title": "Datum", "field": "D", "width": 25},
    {"title": "Betrag", "field": "E", "width": 30, "align": "right"},
    {"title": "Art", "field": "F", "width": 25}]}})";
}

std::string Cell(int column, int record) {
  static const char* kNames[] = {"Musikverlag Nord", "Edition Süd", "Klangwerk GmbH",
                                 "Notenhaus Mitte"};
  char buffer[64];
  switch (column) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%07d", 5000000 + record);
      return buffer;
    case 1:
      return kNames[record % 4];
    case 2:
      return "Musterstadt";
    case 3:
      return "16.12.2026";
    case 4:
      std::snprintf(buffer, sizeof buffer, "%d,%02d", record * 7 % 10000, record % 100);
      return buffer;
    default:
      return record % 2 ? "Rechnung" : "Gutschrift";
  }
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_EngineListToPdf(benchmark::State& state) {
  plat::gui::EnsureApplication();
  WriteForm();
  const int records = static_cast<int>(state.range(0));
  plat::report::ScriptedWindows windows;
  plat::report::PdfEngine engine(windows);
  const char* names[kColumns] = {"A", "B", "C", "D", "E", "F"};
  for (auto _ : state) {
    const int job = engine.LlJobOpen(0);
    (void)engine.LlDefineVariableExt(job, "Titel", "Konten", kLlText, 0);
    (void)engine.LlXSetParameter(job, 1, "PDF", "Export.Path", R"(C:\)");
    (void)engine.LlXSetParameter(job, 1, "PDF", "Export.File", "bench.pdf");
    (void)engine.LlPrintWithBoxStart(job, 2, R"(C:\Bench.lst)", plat::report::kModeExport, 1,
                                     nullptr, "Bench");
    (void)engine.LlPrintSetOptionString(job, 2, "PDF");
    (void)engine.LlPrint(job);
    for (int r = 0; r < records; ++r) {
      (void)engine.LlDefineFieldStart(job);
      for (int c = 0; c < kColumns; ++c) {
        (void)engine.LlDefineFieldExt(job, names[c], Cell(c, r), kLlText, 0);
      }
      while (engine.LlPrintFields(job) == plat::report::kPageFull) (void)engine.LlPrint(job);
    }
    while (engine.LlPrintFieldsEnd(job) == plat::report::kPageFull) {
    }
    if (engine.LlPrintEnd(job, 0) != 0) state.SkipWithError("print failed");
    (void)engine.LlJobClose(job);
  }
  state.counters["pages/s"] = benchmark::Counter(
      static_cast<double>(records) / kRowsPerPage * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_EngineListToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineListToPdf)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same pages drawn directly: the floor any engine on QPdfWriter stands on.
void BM_PlainQPainterLoop(benchmark::State& state) {
  plat::gui::EnsureApplication();
  const int records = static_cast<int>(state.range(0));
  const double widths[kColumns] = {25, 50, 35, 25, 30, 25};
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString((Folder() / "plain.pdf").string()));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double dpmm = 600 / 25.4;
    QFont font("Liberation Sans");
    font.setPointSizeF(8);
    painter.setFont(font);
    for (int r = 0; r < records; ++r) {
      const int row = r % kRowsPerPage;
      if (row == 0 && r > 0) writer.newPage();
      double x = 10;
      const double y = 10 + 12 + 5.0 * (row + 1);
      for (int c = 0; c < kColumns; ++c) {
        painter.drawText(QRectF(x * dpmm, y * dpmm, widths[c] * dpmm, 5.0 * dpmm),
                         Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(Cell(c, r)));
        x += widths[c];
      }
    }
  }
  state.counters["pages/s"] = benchmark::Counter(
      static_cast<double>(records) / kRowsPerPage * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainQPainterLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
