#include <sys/stat.h>

#include "framework/util/file_faults.h"
#include "platform/office/office_test_util.h"
#include "platform/os/os_status.h"
#include "util/batch/batch_job_test_fixture.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

// Lists the sample table into an export table with C, N and D fields.
class ExportJob : public BatchJob {
 public:
  using BatchJob::BatchJob;
  void Verarbeitung() override {
    plat::table::WorkArea& kunden = Area("KUNDEN");
    for (plat::Status s = kunden.GoTop(); s.ok() && !kunden.eof(); s = kunden.Skip()) {
      ++aCounter[0];
      ExcelRow({*kunden.Get("KONTO"),
                plat::Value(String_TO_ExcelFormat((*kunden.Get("NAME")).AsString())),
                *kunden.Get("BETRAG"), plat::Value(plat::Date::FromYmd(2026, 12, aCounter[0]))});
    }
  }
};

JobSpec ExportSpec() {
  JobSpec description;
  description.prompt.lines = {"Export KUNDEN", "Start?"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.tables = {{.table = "KUNDEN", .alias = "KUNDEN", .folder = R"(\ALLGEM\DATEN\)"}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\Beispiel_Export.dbf)";
  description.report.fields = {
      {"KONTO", "C", 7, 0}, {"NAME", "C", 40, 0}, {"BETRAG", "N", 12, 2}, {"DATUM", "D", 8, 0}};
  description.report.replace_row1 = {"Konto", "Name", "Betrag", "Datum"};
  description.counter_labels = {"gelesen: "};
  description.end.file_label = "Ausgabe: ";
  description.end.lines_after = {"Mit Excel öffnen?"};
  description.end.buttons = {{13, "~Ja"}, {27, "~Nein"}};
  description.end.picture = 2028;
  description.end.open_key = 13;
  return description;
}

TEST_F(BatchJobTest, ExportTableBecomesAWorkbookWithTheHeadings) {
  const JobSpec description = ExportSpec();
  Put("C/temp/Beispiel_Export.dbf", "alt");  // a table of the last run
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // Mit Excel öffnen? ~Ja
  EXPECT_EQ(RunBatchJob(description, [&] { return std::make_unique<ExportJob>(description); }),
            JobOutcome::kDoneReal);
  struct stat st;
  ASSERT_EQ(::stat(Host("C/temp/Beispiel_Export.dbf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("EXCELDAT"), nullptr) << "closed at CLOSE";
  ASSERT_EQ(opened_.size(), 1u);
  const std::string out = plat::office::RunPython(root_, R"(
import openpyxl
ws = openpyxl.load_workbook(')" + opened_[0] + R"(').active
for r in range(1, 5):
    print([ws.cell(r, c).value for c in range(1, 5)])
)");
  EXPECT_EQ(out,
            "['Konto', 'Name', 'Betrag', 'Datum']\n"
            "['1000001', \"Müller 'Noten' Verlag\", 2500, datetime.datetime(2026, 12, 1, 0, 0)]\n"
            "['1000002', 'Schmidt   Edition', 12.5, datetime.datetime(2026, 12, 2, 0, 0)]\n"
            "['1000003', 'Meier-Lüdenscheid', -3, datetime.datetime(2026, 12, 3, 0, 0)]\n");
}

TEST_F(BatchJobTest, ExportTableThatCannotBeRemovedIsAskedFor) {
  const JobSpec description = ExportSpec();
  Put("C/temp/Beispiel_Export.dbf", "alt");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(C:\temp\Beispiel_Export.dbf)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);  // the delete's own question: Ignorieren
  responder_.AnswerKey(27);  // Noch einen Löschversuch machen? ~Abbruch
  try {
    (void)RunBatchJob(description, [&] { return std::make_unique<ExportJob>(description); });
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code(), 1);
  }
  EXPECT_EQ(Get("C/temp/Beispiel_Export.dbf"), "alt");
  EXPECT_EQ(FirstLines().back(), "Fehler beim Löschen der Exportdatei!");
}

// Writes a good row, then the given one, then another good one.
class RowJob : public BatchJob {
 public:
  RowJob(JobSpec description, std::vector<plat::Value> row)
      : BatchJob(std::move(description)), row_(std::move(row)) {}
  void Verarbeitung() override {
    ExcelRow({plat::Value("1000001"), plat::Value("Erste"), plat::Value(1.0)});
    ExcelRow(row_);
    ExcelRow({plat::Value("1000003"), plat::Value("Letzte"), plat::Value(3.0)});
  }

 private:
  std::vector<plat::Value> row_;
};

TEST_F(BatchJobTest, ExportRowTheTableCannotHoldFailsTheRun) {
  struct Case {
    const char* name;
    std::vector<plat::Value> row;
    JobOutcome outcome;
  };
  const Case cases[] = {
      {"a row that fits",
       {plat::Value("1000002"), plat::Value("Zweite"), plat::Value(2.0)},
       JobOutcome::kDoneReal},
      {"an amount too wide for its field",
       {plat::Value("1000002"), plat::Value("Zweite"), plat::Value(1e15)},
       JobOutcome::kFailed},
      {"a number for a text field", {plat::Value(1000002.0)}, JobOutcome::kFailed},
      {"a text for a date field",
       {plat::Value("1000002"), plat::Value("Zweite"), plat::Value(2.0), plat::Value("gestern")},
       JobOutcome::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JobSpec description = ExportSpec();
    const size_t seen = responder_.shown().size();
    responder_.AnswerKey(10);
    responder_.AnswerKey(c.outcome == JobOutcome::kFailed ? 13 : 27);  // acknowledged / ~Nein
    EXPECT_EQ(
        RunBatchJob(description, [&] { return std::make_unique<RowJob>(description, c.row); }),
        c.outcome);
    std::vector<std::string> last;
    const auto shown = responder_.shown();
    for (size_t i = seen; i < shown.size(); ++i) {
      if (shown[i].kind == BoxKind::kMeldung) last = shown[i].lines;
    }
    if (c.outcome == JobOutcome::kFailed) {
      EXPECT_EQ(last, (std::vector<std::string>{
                          "Fehler beim Schreiben der Datei:", R"(C:\temp\Beispiel_Export.dbf)",
                          "Die Exportdatei ist unvollständig!"}));
    } else {
      ASSERT_FALSE(last.empty());
      EXPECT_EQ(last.back(), "Mit Excel öffnen?");
    }
  }
}

}  // namespace
}  // namespace juv
