#include "util/batch/batch_job.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "framework/base/meldung.h"
#include "framework/util/file_faults.h"
#include "platform/os/os_status.h"
#include "util/batch/batch_job_test_fixture.h"
#include "util/batch/job_run.h"
#include "util/batch/report_file.h"
#include "util/batch/testing/file_size_limit.h"

namespace juv {
namespace {

const std::string kExpectedReport =
    "\"KONTO\"\t\"NAME\"\t\"BETRAG\"\t\"Bemerkung\"\r\n"
    "\"1000001\"\t\"Müller 'Noten' Verlag\"\t\"    2.500,00\"\t\"markiert\"\r\n"
    "\"1000002\"\t\"Schmidt   Edition\"\t\"       12,50\"\t\"schon markiert\"\r\n"
    "\"1000003\"\t\"Meier-Lüdenscheid\"\t\"       -3,00\"\t\"markiert\"\r\n"
    "gelesen  :       3\r\n"
    "markiert :       2\r\n"
    "gesperrt :       0\r\n";

TEST_F(BatchJobTest, TestRunChangesNoByteAndWritesTheRealRunsReport) {
  const std::string table_before = Get(kTable);
  responder_.AnswerKey(13);  // ~Test
  responder_.AnswerKey(27);  // Protokoll öffnen? ~Nein
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDoneTest);
  EXPECT_EQ(Get(kTable), table_before) << "a test run changes no table byte";
  const std::string test_report = Get(kReport);
  EXPECT_EQ(test_report, kExpectedReport);

  responder_.AnswerKey(10);  // ~Start
  responder_.AnswerKey(13);  // replace the test run's report
  responder_.AnswerKey(27);
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kReport), test_report);
  EXPECT_NE(Get(kTable), table_before);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);

  // Every line ends with CR LF, the last one included.
  const std::string report = Get(kReport);
  for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(report[at - 1], '\r');
  }
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");

  // A second real run finds nothing left to mark.
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDoneReal);
  EXPECT_NE(Get(kReport).find("markiert :       0\r\n"), std::string::npos);
}

TEST_F(BatchJobTest, EndMessageCountsAndOpensTheReport) {
  responder_.AnswerKey(13);
  responder_.AnswerKey(10);  // Protokoll öffnen? ~Ja
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDoneTest);
  const auto shown = responder_.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  EXPECT_EQ(last->lines,
            (std::vector<std::string>{"Ende der Verarbeitung", "gelesen  :       3",
                                      "markiert :       2", "gesperrt :       0",
                                      R"(Datei: C:\Temp\Beispiel_Lauf.txt)", "Protokoll öffnen?"}));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], Host(kReport));
}

TEST_F(BatchJobTest, JobWithoutReportWritesNoFile) {
  JobSpec description = testing::SampleJobSpec();
  description.report.kind = JobReport::Kind::kNone;
  description.end = {};
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // Ende der Verarbeitung
  EXPECT_EQ(
      RunBatchJob(description, [&] { return std::make_unique<testing::SampleJob>(description); }),
      JobOutcome::kDoneReal);
  EXPECT_FALSE(Exists(kReport));
}

TEST_F(BatchJobTest, CounterLinesUseTheGroupedPicture) {
  EXPECT_EQ(CounterLine("Fehler", 2500), "Fehler:   2.500");
  EXPECT_EQ(CounterLine("gelesen   ", 0), "gelesen   :       0");
  EXPECT_EQ(CounterLine("x", 999999), "x: 999.999");
}

TEST_F(BatchJobTest, DeclinedPromptOpensAndWritesNothing) {
  Put(kReport, "alt\r\n");
  responder_.AnswerKey(27);
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDeclined);
  EXPECT_EQ(Get(kReport), "alt\r\n");
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KUNDEN"), nullptr);
  EXPECT_FALSE(oMainWindow().lBusy);
  EXPECT_FALSE(UnattendedJobResult(LastJobOutcome()));
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);  // replace the old report
  responder_.AnswerKey(27);
  EXPECT_TRUE(AsUnattendedJob(testing::BEISPIEL_LAUF)());
}

TEST_F(BatchJobTest, AbortAtTheReplaceQuestionKeepsTheOldReport) {
  Put(kReport, "alt\r\n");
  const std::string table_before = Get(kTable);
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);  // (Sonst wird dieses Programm abgebrochen.)
  EXPECT_EQ(RunSample(), 1) << "a refused replace ends the program with a failing status";
  EXPECT_EQ(Get(kReport), "alt\r\n");
  EXPECT_EQ(Get(kTable), table_before);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KUNDEN"), nullptr) << "tables closed";
  EXPECT_EQ(FirstLines().back(), "Achtung!");
}

TEST_F(BatchJobTest, RetryLoopAsksUntilTheOldReportIsGone) {
  JobSpec description = testing::SampleJobSpec();
  description.report.manner = DeleteManner::kRetryLoop;
  Put(kReport, "alt\r\n");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(C:\Temp\Beispiel_Lauf.txt)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(13);  // ~Test
  responder_.AnswerKey(27);  // the delete's own question: Ignorieren
  responder_.AnswerKey(13);  // Neuer Löschversuch? ~Ja
  responder_.AnswerKey(27);
  EXPECT_EQ(
      RunBatchJob(description, [&] { return std::make_unique<testing::SampleJob>(description); }),
      JobOutcome::kDoneTest);
  EXPECT_EQ(Get(kReport), kExpectedReport);
  const auto firsts = FirstLines();
  EXPECT_NE(std::find(firsts.begin(), firsts.end(), "Datei konnte nicht gelöscht werden:"),
            firsts.end());

  // Giving up ends the program; the old file stays as it was.
  Put(kReport, "alt\r\n");
  faults.Fail(FileOp::kDelete, R"(C:\Temp\Beispiel_Lauf.txt)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);  // Ignorieren
  responder_.AnswerKey(27);  // Neuer Löschversuch? ~Abbruch
  try {
    (void)RunBatchJob(description,
                      [&] { return std::make_unique<testing::SampleJob>(description); });
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code(), 1);
  }
  EXPECT_EQ(Get(kReport), "alt\r\n");
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
}

TEST_F(BatchJobTest, PlainDeleteEndsAtOnceWhenTheFileStays) {
  JobSpec description = testing::SampleJobSpec();
  description.report.manner = DeleteManner::kPlainDelete;
  Put(kReport, "alt\r\n");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(C:\Temp\Beispiel_Lauf.txt)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);  // Ignorieren
  responder_.AnswerKey(13);  // "Abbruch!" acknowledged
  try {
    (void)RunBatchJob(description,
                      [&] { return std::make_unique<testing::SampleJob>(description); });
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code(), 1);
  }
  EXPECT_EQ(Get(kReport), "alt\r\n");
  const auto shown = responder_.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  EXPECT_EQ(last->lines, (std::vector<std::string>{"Datei konnte nicht gelöscht werden:",
                                                   R"(C:\Temp\Beispiel_Lauf.txt)", "Abbruch!"}));
}

TEST_F(BatchJobTest, NewReportIsOwnerOnlyAndItsFolderIsMade) {
  std::filesystem::remove_all(root_ / "C" / "Temp");
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDoneTest);
  struct stat st;
  ASSERT_EQ(::stat(Host(kReport).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Get(kReport), kExpectedReport);
}

TEST_F(BatchJobTest, ReportNameThatIsALinkIsRefused) {
  Put("C/secret.txt", "geheim\r\n");
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
    std::filesystem::remove(Host(kReport));
    std::filesystem::create_symlink(dangling ? Host("C/nowhere.txt") : Host("C/secret.txt"),
                                    Host(kReport));
    responder_.AnswerKey(13);
    responder_.AnswerKey(13);  // "Fehler bei Dateianlage!" acknowledged
    EXPECT_EQ(RunSample(), 1);
    EXPECT_EQ(FirstLines().back(), "Fehler bei Dateianlage!");
    EXPECT_EQ(Get("C/secret.txt"), "geheim\r\n");
    EXPECT_FALSE(std::filesystem::exists(Host("C/nowhere.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(Host(kReport)));
  }
}

TEST_F(BatchJobTest, ServiceRunNeedsTheSpecialFunctionsKey) {
  JobSpec description = testing::SampleJobSpec();
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"Beispiel-Lauf"};
  SetSpecialFunctionsCheck([](std::string_view answer) { return answer == "geheim"; });
  const std::string table_before = Get(kTable);
  const auto run = [&] {
    return RunBatchJob(description,
                       [&] { return std::make_unique<testing::SampleJob>(description); });
  };
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the service box's OK is no confirmation
  EXPECT_EQ(run(), JobOutcome::kDeclined);
  responder_.AnswerKey(10);
  responder_.AnswerKey(277);
  responder_.AnswerText("falsch");
  EXPECT_EQ(run(), JobOutcome::kDeclined);
  EXPECT_EQ(Get(kTable), table_before);
  EXPECT_FALSE(Exists(kReport));
  responder_.AnswerKey(10);
  responder_.AnswerKey(277);
  responder_.AnswerText("geheim");
  responder_.AnswerKey(27);
  EXPECT_EQ(run(), JobOutcome::kDoneReal);
  EXPECT_NE(Get(kTable), table_before);
  SetSpecialFunctionsCheck({});
}

TEST_F(BatchJobTest, LockedRecordIsTheJobsErrorLine) {
  // Another holder keeps the first record locked.
  plat::table::OpenOptions options;
  options.path = Host(kTable);
  options.alias = "OTHER";
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(1).ok());
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(testing::BEISPIEL_LAUF(), JobOutcome::kDoneReal);
  const std::string report = Get(kReport);
  EXPECT_NE(report.find("\"1000001\"\t\"Müller 'Noten' Verlag\"\t\"    2.500,00\"\t"
                        "\"Fehler Satz gesperrt\""),
            std::string::npos);
  EXPECT_NE(report.find("markiert :       1\r\n"), std::string::npos);
  EXPECT_NE(report.find("gesperrt :       1\r\n"), std::string::npos);
}

TEST_F(BatchJobTest, ConflictLoopAsksUntilTheUserGivesUp) {
  plat::table::OpenOptions options;
  options.path = Host(kTable);
  options.alias = "OTHER";
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(1).ok());
  const JobSpec description = testing::SampleJobSpec();
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // Konflikt SatzSperre(KUNDEN)! ~OK: try again
  responder_.AnswerKey(27);  // ~Abbruch: skip the record
  responder_.AnswerKey(27);
  EXPECT_EQ(RunBatchJob(description,
                        [&] {
                          auto job = std::make_unique<testing::SampleJob>(description);
                          job->manner = LockManner::kConflictLoop;
                          return job;
                        }),
            JobOutcome::kDoneReal);
  const auto firsts = FirstLines();
  EXPECT_EQ(std::count(firsts.begin(), firsts.end(), "Konflikt SatzSperre(KUNDEN)!"), 2);
  EXPECT_NE(Get(kReport).find("gesperrt :       1\r\n"), std::string::npos);
  EXPECT_NE(Get(kReport).find("markiert :       1\r\n"), std::string::npos);
}

TEST_F(BatchJobTest, CheckVariantTurnsTheLightOnlyAfterThePrompt) {
  JobSpec description = testing::SampleJobSpec();
  description.prompt.light_first = false;
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.prompt.test_key.reset();
  responder_.AnswerKey(27);
  EXPECT_EQ(
      RunBatchJob(description, [&] { return std::make_unique<testing::SampleJob>(description); }),
      JobOutcome::kDeclined);
  for (const auto& shown : responder_.shown()) {
    EXPECT_NE(shown.kind, BoxKind::kBusyLight) << "a declined check leaves the light alone";
  }
  responder_.AnswerKey(0);  // closed without a choice
  EXPECT_EQ(
      RunBatchJob(description, [&] { return std::make_unique<testing::SampleJob>(description); }),
      JobOutcome::kDeclined);
}

// An import over two source files that writes one line per file.
class ImportJob : public BatchJob {
 public:
  using BatchJob::BatchJob;
  void Verarbeitung() override {
    Protokoll("WRITE", R"(===> Quell-Pfad: C:\Import\)");
    Quellen_Importieren(R"(C:\Import\)", {"a.txt", "b.txt"});
  }
  bool Datenimport(std::string_view folder, std::string_view file) override {
    ++aCounter[0];
    Protokoll("WRITE", "gelesen " + std::string(file));
    return true;
  }
};

TEST_F(BatchJobTest, ImportRunWritesASectionPerSource) {
  JobSpec description = testing::SampleJobSpec();
  description.report.header.clear();
  description.report.title = "Import ";
  description.counter_labels = {"Dateien"};
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(RunBatchJob(description, [&] { return std::make_unique<ImportJob>(description); }),
            JobOutcome::kDoneTest);
  const std::string dashes(80, '-');
  EXPECT_EQ(Get(kReport),
            "Import 16.12.2026\r\n"
            "===> Quell-Pfad: C:\\Import\\\r\n"
            "\r\n" +
                dashes + "\r\n===> Import: C:\\Import\\a.txt\r\n" + dashes +
                "\r\ngelesen a.txt\r\n"
                "\r\n" +
                dashes + "\r\n===> Import: C:\\Import\\b.txt\r\n" + dashes +
                "\r\ngelesen b.txt\r\n"
                "Dateien:       2\r\n");
}

TEST_F(BatchJobTest, EscAsksWhetherToStop) {
  JobSpec description = testing::SampleJobSpec();
  description.esc_poll_step = 2;
  JobEscPoll old = SetJobEscPoll([] { return true; });
  responder_.AnswerKey(13);
  responder_.AnswerKey(10);  // Esc gedrückt: Verarbeitung abbrechen? ~Ja
  responder_.AnswerKey(27);
  EXPECT_EQ(
      RunBatchJob(description, [&] { return std::make_unique<testing::SampleJob>(description); }),
      JobOutcome::kDoneTest);
  SetJobEscPoll(old);
  EXPECT_NE(Get(kReport).find("gelesen  :       2\r\n"), std::string::npos);
}

// The formatter of tabular lines, with the signs the job keeps.
struct FormatCase {
  const char* in;
  const char* out;
  bool keep_signs;
};
constexpr FormatCase kFormatCases[] = {
    {"  a\r\nb  ", "a b", true},
    {"a\rb", "a b", true},
    {"a\nb", "a b", true},
    {"a\x8d\nb", "a b", true},  // soft line break
    {"a\x8d"
     "b",
     "a b", true},
    {"er sagte \"ja\"", "er sagte 'ja'", true},
    {"a\tb", "a   b", true},
    {"Meier-Lüdenscheid +1", "Meier-Lüdenscheid +1", true},
    {"Meier-Lüdenscheid +1", "Meier_Lüdenscheid _1", false},
};

TEST_F(BatchJobTest, FormatterPutsAValueOnOneLine) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.in);
    JobSpec description = testing::SampleJobSpec();
    if (!c.keep_signs) description.kept_signs.clear();
    testing::SampleJob job(description);
    EXPECT_EQ(job.String_TO_ExcelFormat(c.in), c.out);
  }
}

TEST_F(BatchJobTest, FormatterConvertsTableTextOfAnOemInstallation) {
  SetCharsetSettings({.lCharset_ANSI = false});
  testing::SampleJob job(testing::SampleJobSpec());
  // OEM 858: 0x81 is ü, 0x84 ä.
  EXPECT_EQ(job.String_TO_ExcelFormat("M\x81ller-K\x84se"), "Müller-Käse");
  // The program's own lines are written as given.
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  JobSpec description = testing::SampleJobSpec();
  description.report.title = "Prüflauf ";
  EXPECT_EQ(
      RunBatchJob(description, [&] { return std::make_unique<testing::SampleJob>(description); }),
      JobOutcome::kDoneTest);
  EXPECT_EQ(Get(kReport).substr(0, 21), "Prüflauf 16.12.2026\r\n");
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST_F(BatchJobTest, ReportThatCannotBeCreatedEndsTheRun) {
  FileFaultScope faults;
  faults.Fail(FileOp::kCreate, R"(C:\Temp\Beispiel_Lauf.txt)", plat::os::kAccessDenied, 1);
  const std::string table_before = Get(kTable);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(RunSample(), 1);
  EXPECT_EQ(Get(kTable), table_before);
  const auto shown = responder_.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  EXPECT_EQ(last->lines,
            (std::vector<std::string>{
                "Fehler bei Dateianlage!", R"(Datei: C:\Temp\Beispiel_Lauf.txt)", "Fehler: 5",
                "Keine Zugriffsrechte!", "Programm bricht ab - Service anfordern!"}));
  EXPECT_EQ(last->picture, kPictureError);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
}

// The box keeps the runtime's number and says what it means.
TEST_F(BatchJobTest, ReportThatCannotBeCreatedNamesTheReason) {
  struct Case {
    int code;
    const char* number;
    const char* reason;
  };
  const Case cases[] = {
      {plat::os::kWriteProtected, "Fehler: 19", "Keine Zugriffsrechte!"},
      {plat::os::kDiskFull, "Fehler: 112", "Der Datenträger ist voll!"},
      {plat::os::kPathNotFound, "Fehler: 3", "Ungültiges Verzeichnis!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    FileFaultScope faults;
    faults.Fail(FileOp::kCreate, R"(C:\Temp\Beispiel_Lauf.txt)", c.code, 1);
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    EXPECT_EQ(RunSample(), 1);
    const auto shown = responder_.shown();
    const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                   [](const auto& s) { return s.kind == BoxKind::kMeldung; });
    ASSERT_NE(last, shown.rend());
    ASSERT_EQ(last->lines.size(), 5u);
    EXPECT_EQ(last->lines[2], c.number);
    EXPECT_EQ(last->lines[3], c.reason);
  }
}

using testing::FileSizeLimit;

TEST_F(BatchJobTest, FailedReportWriteIsReportedAtCloseAndFailsTheRun) {
  const std::string table_before = Get(kTable);
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);  // the write error acknowledged
  JobOutcome outcome = JobOutcome::kNone;
  {
    FileSizeLimit limit(100);  // the header and part of the first line
    outcome = testing::BEISPIEL_LAUF();
  }
  EXPECT_EQ(outcome, JobOutcome::kFailed);
  EXPECT_FALSE(UnattendedJobResult(outcome));
  EXPECT_EQ(Get(kTable), table_before);
  EXPECT_EQ(Get(kReport).substr(0, 45), kExpectedReport.substr(0, 45)) << "lines written stay";
  const auto shown = responder_.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  ASSERT_GE(last->lines.size(), 2u);
  EXPECT_EQ(last->lines[0], "Fehler beim Schreiben der Datei:");
  EXPECT_EQ(last->lines[1], R"(C:\Temp\Beispiel_Lauf.txt)");
  EXPECT_FALSE(oMainWindow().lBusy);
}

// A job whose report meets a disk that takes no byte more: not even its
// first line reaches the file.
class FullDiskJob : public testing::SampleJob {
 public:
  using SampleJob::SampleJob;
  void Verarbeitung() override {
    FileSizeLimit full(0);
    Protokoll("WRITE", "\"1000001\"\t\"Meier\"");
  }
};

TEST_F(BatchJobTest, FailedReportWriteNamesFileAndReasonAndLeavesNoEmptyReport) {
  JobSpec description = testing::SampleJobSpec();
  description.report.header = {};  // nothing is written before the job's lines
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);  // the write error acknowledged
  const JobOutcome outcome = RunBatchJob(
      description, [&] { return std::make_unique<FullDiskJob>(description); });
  EXPECT_EQ(outcome, JobOutcome::kFailed);
  EXPECT_FALSE(std::filesystem::exists(Host(kReport))) << "an empty report passes for a clean run";
  const std::vector<std::string> lines = {
      "Fehler beim Schreiben der Datei:", R"(C:\Temp\Beispiel_Lauf.txt)", "Fehler: 10027",
      "Die Datei ist zu groß für den Datenträger!", std::string(kReportRemovedLine)};
  const auto shown = responder_.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  EXPECT_EQ(last->lines, lines);
  // The box is gone with the program; the error log keeps it.
  std::string entry;
  for (const std::string& line : lines) entry += line + "\r\n";
  const std::string log = Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT");
  EXPECT_NE(log.find(entry), std::string::npos) << log;
}

// Appends to KUNDEN, opened EXCLUSIVE, and then lets the disk refuse every
// write that makes the table grow: the appends are still collected, so the
// failure shows only when the table is closed.
class AppendingJob : public BatchJob {
 public:
  AppendingJob(JobSpec description, std::optional<FileSizeLimit>& limit)
      : BatchJob(std::move(description)), limit_(limit) {}
  void Verarbeitung() override {
    for (int i = 0; i < 40; ++i) {
      writer().Append("KUNDEN");
      (void)writer().Put("KUNDEN", "KONTO", plat::Value(std::to_string(2000000 + i)));
      ++aCounter[0];
    }
    limit_.emplace(std::filesystem::file_size(table_));
  }
  std::filesystem::path table_;

 private:
  std::optional<FileSizeLimit>& limit_;
};

TEST_F(BatchJobTest, TableThatCannotBeWrittenAtClosingFailsTheRun) {
  JobSpec description = testing::SampleJobSpec();
  description.tables[0].mode = "EXCLUSIVE";
  description.report.kind = JobReport::Kind::kNone;
  description.counter_labels = {"angefügt "};
  std::optional<FileSizeLimit> limit;
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the write error acknowledged
  const JobOutcome outcome = RunBatchJob(description, [&] {
    auto job = std::make_unique<AppendingJob>(description, limit);
    job->table_ = Host(kTable);
    return job;
  });
  limit.reset();
  EXPECT_EQ(outcome, JobOutcome::kFailed);
  EXPECT_FALSE(UnattendedJobResult(outcome));
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KUNDEN"), nullptr) << "closed all the same";
  const auto shown = responder_.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  EXPECT_EQ(last->lines, (std::vector<std::string>{
                             "Fehler beim Schreiben der Datei:", R"(F:\ALLGEM\DATEN\KUNDEN.DBF)",
                             "Die Änderungen sind unvollständig!"}));
  EXPECT_EQ(last->picture, kPictureError);
  EXPECT_FALSE(oMainWindow().lBusy);
}

}  // namespace
}  // namespace juv
