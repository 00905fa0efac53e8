#pragma once
// A sample job for the tests of the job core and the job-test driver: it is
// in no menu. Over the table KUNDEN (KONTO C7, NAME C30, BETRAG N10.2,
// STATUS C1) in \ALLGEM\DATEN\ it marks every record whose STATUS is blank
// with "X" and writes one report line per record it read.
// Header-only; used by test programs, never by the programs.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv::testing {

inline JobSpec SampleJobSpec() {
  JobSpec description;
  description.prompt.lines = {"Beispiel-Lauf: KUNDEN markieren",
                              "Start (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Start"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.tables = {
      {.table = "KUNDEN", .alias = "KUNDEN", .mode = "SHARED", .folder = R"(\ALLGEM\DATEN\)"}};
  description.report.path = R"(C:\Temp\Beispiel_Lauf.txt)";
  description.report.header = {"KONTO", "NAME", "BETRAG", "Bemerkung"};
  description.report.quoted_header = true;
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.counter_labels = {"gelesen  ", "markiert ", "gesperrt "};
  description.end.lines_after = {"Protokoll öffnen?"};
  description.end.file_label = "Datei: ";
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = 2028;
  description.end.open_key = 10;
  return description;
}

class SampleJob : public BatchJob {
 public:
  using BatchJob::BatchJob;
  LockManner manner = LockManner::kErrorLine;

  void Verarbeitung() override {
    plat::table::WorkArea& kunden = Area("KUNDEN");
    for (plat::Status s = kunden.GoTop(); s.ok() && !kunden.eof(); s = kunden.Skip()) {
      ++aCounter[0];
      if (!Fortschritt(aCounter[0], std::to_string(aCounter[0]))) break;
      const std::string status = Text(kunden, "STATUS");
      std::string remark = "schon markiert";
      if (status == " ") {
        if (!writer().Lock("KUNDEN", manner)) {
          ++aCounter[2];
          remark = "Fehler Satz gesperrt";
        } else {
          (void)writer().Put("KUNDEN", "STATUS", plat::Value("X"));
          (void)writer().CommitAndUnlock("KUNDEN");
          ++aCounter[1];
          remark = "markiert";
        }
      }
      Protokoll("WRITE", Row(kunden, remark));
    }
  }

 private:
  static std::string Text(plat::table::WorkArea& area, std::string_view field) {
    plat::Result<plat::Value> value = area.Get(field);
    return value.ok() ? value->AsString() : std::string();
  }
  std::string Row(plat::table::WorkArea& area, std::string_view remark) const {
    plat::Result<plat::Value> betrag = area.Get("BETRAG");
    return '"' + String_TO_ExcelFormat(Text(area, "KONTO")) + "\"\t\"" +
           String_TO_ExcelFormat(Text(area, "NAME")) + "\"\t\"" +
           plat::xbase::Transform(betrag.ok() ? *betrag : plat::Value(0.0), "@E 9,999,999.99") +
           "\"\t\"" + std::string(remark) + '"';
  }
};

// The menu-function form of the sample job.
inline JobOutcome BEISPIEL_LAUF() {
  return RunBatchJob(SampleJobSpec(), [] { return std::make_unique<SampleJob>(SampleJobSpec()); });
}

// KUNDEN with three records below `data_root` (a host folder).
inline void MakeSampleTable(const std::filesystem::path& data_root) {
  const std::filesystem::path folder = data_root / "ALLGEM" / "DATEN";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "KUNDEN.DBF";
  if (!plat::table::WorkArea::Create(file,
                                     {{"KONTO", 'C', 7, 0, 0},
                                      {"NAME", 'C', 30, 0, 0},
                                      {"BETRAG", 'N', 10, 2, 0},
                                      {"STATUS", 'C', 1, 0, 0}},
                                     plat::table::TableEngine::kDbfNtx)
           .ok()) {
    return;
  }
  plat::table::OpenOptions options;
  options.path = file;
  options.mode = plat::table::ShareMode::kExclusive;
  auto area = plat::table::WorkArea::Open(options);
  if (!area.ok()) return;
  const std::vector<plat::ValueArray> rows = {
      {"1000001", "Müller \"Noten\"\r\nVerlag", 2500.0, " "},
      {"1000002", "Schmidt\tEdition", 12.5, "X"},
      {"1000003", "Meier-Lüdenscheid", -3.0, " "},
  };
  for (const plat::ValueArray& row : rows) {
    if (!(*area)->AppendBlank().ok()) return;
    for (size_t i = 0; i < row.size(); ++i) (void)(*area)->Put(static_cast<int>(i) + 1, row[i]);
  }
  (void)(*area)->Close();
}

}  // namespace juv::testing
