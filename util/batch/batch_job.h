#pragma once
// The batch-job core: what every menu-started job of the utilities shares.
//
// A job is described by a JobSpec (its prompt and buttons, the service
// confirmation, its tables, its report or Excel export table, the progress
// step, the Esc poll and the end message) and implemented as a class derived
// from BatchJob that does the work in Verarbeitung(). RunBatchJob (job_run.h)
// plays the job function: it asks, makes the job object, opens, drives the
// run and reports. Form jobs use the pieces one by one.
//
// The processing methods take work areas and the report and never touch a
// window: every record change goes through writer() (JobWriter), which
// skips every change point in a test run, so a test run cannot change a
// table byte by mistake while its report lines and counters stay those of
// the real run.
//
// Report lines: Protokoll("WRITE", text) writes the text as given with CR LF;
// table text a job puts into a line goes through CONV_BEDINGT_TOANSICP (or
// String_TO_ExcelFormat) first, the program's own texts never do.
//
// Program ends inside a job (a refused replace question, a failed open)
// close the report, the export table and the job's tables before the end
// goes on up (JobQuit).
//
// Thread safety: UI thread; one job object per run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/responder.h"
#include "framework/excel/juv_excel_class2.h"
#include "platform/base/status.h"
#include "platform/base/value.h"
#include "util/batch/job_writer.h"
#include "util/batch/report_file.h"

namespace plat::table {
class WorkArea;
}

namespace juv {

// One table of a job: opened through JUV_USE from the data root plus the
// department folder ("\ALLGEM\DATEN\").
struct JobTable {
  std::string table;
  std::string alias;
  std::vector<std::string> indexes{};
  std::string mode = "READONLY";  // "READONLY", "SHARED" or "EXCLUSIVE"
  std::string folder{};
};

// How an existing report file makes way for the new one.
enum class DeleteManner {
  kReplaceAfterAsking,  // the replace question, then the retry loop
  kRetryLoop,           // delete; on failure ask "Neuer Löschversuch?"
  kPlainDelete,         // delete once; on failure "Abbruch!" and the end
};

// Real runs that only service staff may start.
enum class ServiceConfirmation {
  kNone,
  kOnPrompt,             // the start prompt itself must answer 277
  kEchtlauf,             // a second box "ECHTLAUF!!! (Service-Funktion!)"
  kServiceBestaetigung,  // a second box "Echtlauf: Service-Bestätigung!"
};

struct JobPrompt {
  std::vector<std::string> lines{};
  std::vector<MessageButton> buttons{};
  std::optional<int> test_key{};  // starts a test run
  int real_key = 10;              // starts the real run
  // The import variant sets the busy light before the prompt, the check
  // variant after it.
  bool light_first = true;
};

struct JobReport {
  enum class Kind { kNone, kText, kExcelTable };
  Kind kind = Kind::kText;
  std::string path{};                  // "C:\Temp\<name>.txt", "C:\temp\<name>.dbf"
  std::optional<std::string> title{};  // title line: the text and the date
  std::vector<std::string> header{};   // header line: column names joined by TAB
  bool quoted_header = false;          // each name in double quotes
  DeleteManner manner = DeleteManner::kRetryLoop;
  std::vector<ExcelFeld> fields{};          // export table: C, N and D fields
  std::vector<std::string> replace_row1{};  // export table: row-1 headings
  bool before_tables = false;               // CREATE before Dateien_Oeffnen
  bool counter_lines = true;                // counter lines before CLOSE
};

// The end message: lines_before, the counter lines (with_counters), the
// file line (file_label + cZielDateiName, when the label is not empty),
// lines_after; the buttons (none: the default button). `open_key` opens the
// result: the report through the desktop, the export table in Excel.
struct JobEnd {
  std::vector<std::string> lines_before{"Ende der Verarbeitung"};
  bool with_counters = true;
  std::string file_label{};
  std::vector<std::string> lines_after{};
  std::vector<MessageButton> buttons{};
  int picture = 0;
  std::optional<int> open_key{};
};

struct JobSpec {
  JobPrompt prompt{};
  ServiceConfirmation service = ServiceConfirmation::kNone;
  std::vector<std::string> service_lines{};  // the run's description in the second box
  std::vector<JobTable> tables{};
  JobReport report{};
  // One label per counter, padded so that the colons line up.
  std::vector<std::string> counter_labels{};
  int progress_step = 50;
  int esc_poll_step = 0;  // 0: the run cannot be interrupted
  // Signs String_TO_ExcelFormat keeps; the others become "_".
  std::vector<std::string> kept_signs{"-", "+"};
  JobEnd end{};
};

// Polls the keyboard for Esc; the default asks the window layer.
using JobEscPoll = std::function<bool()>;
// Installs `poll` for every job (empty: the default) and returns the old one.
JobEscPoll SetJobEscPoll(JobEscPoll poll);

// Ends the program from inside a job, with a failing exit status; the
// caller's owners close what they hold on the way up.
[[noreturn]] void JobQuit();
// The same after the user chose to stop at a question: the error log's
// entry of the end names that box, not an earlier one.
[[noreturn]] void JobQuit(std::vector<std::string> question);
// Asks `question` with "Ja" and "Abbruch"; "Abbruch" ends the job so.
void AskOrQuit(std::vector<std::string> question, int picture);

// The report's separator: 80 "-".
inline const std::string kTrennlinie(80, '-');

// label + ": " + the count with the picture "@E 999,999" (2500: "  2.500").
std::string CounterLine(std::string_view label, long count);

class BatchJob {
 public:
  explicit BatchJob(JobSpec description);
  // Closes the report, the export table and the job's tables; a run that
  // ends on the way (JobQuit, a runtime error) loses no line written so far.
  virtual ~BatchJob();
  BatchJob(const BatchJob&) = delete;
  BatchJob& operator=(const BatchJob&) = delete;

  // The members the jobs use.
  int nCSV_Handle = -1;
  std::string cZielDateiName;
  std::vector<std::string> aReplace_Row1;
  std::vector<long> aCounter;
  bool lTestlauf = false;

  // aCounter: one zero per counter label of the JobSpec.
  virtual void DivInits();
  // "CREATE", "WRITE" (text) or "CLOSE"; other actions do nothing. With an
  // export table "WRITE" appends a row with the text in its first field
  // (the remark); rows of more values go through ExcelRow.
  void Protokoll(std::string_view action, std::string_view text = {});
  // Export table: appends one row, the values in field order. A value the
  // table cannot hold (wrong type, too wide a number) or a failed write is
  // kept as the first failure; "CLOSE" reports it and fails the run.
  void ExcelRow(const std::vector<plat::Value>& values);
  // Opens the JobSpec's tables; a failure ends the program after its message.
  void Dateien_Oeffnen();
  // Closes what Dateien_Oeffnen opened and selects the area selected before.
  // A table whose changes cannot be written at closing is named in an error
  // box and fails the run (report_failed).
  void Dateien_Schliessen();
  // STRING_TO_EXCELFORMAT with the job's signs: one line, no '"', a TAB as
  // three blanks, table text to 1252.
  std::string String_TO_ExcelFormat(std::string_view value) const;

  // The work of the run.
  virtual void Verarbeitung() = 0;

  // Import runs: for each file of `folder` in the order given, the light
  // shows "Import: " + path + " n/total", the report gets an empty line, a
  // separator, "===> Import: " + path and a separator, then Datenimport.
  // Stops early when a Datenimport answers false (the user stopped).
  void Quellen_Importieren(std::string_view folder, const std::vector<std::string>& files);
  // One source file of an import run; false stops the run.
  virtual bool Datenimport(std::string_view folder, std::string_view file) { return true; }

  // Counter line `index` (from 0) with the JobSpec's label.
  std::string CounterLine(size_t index) const;
  // Every n-th record (the progress step) the busy light shows `hint`;
  // every n-th (the Esc step) the keyboard is polled and, after Esc, the
  // user asked whether to stop. False when the run is to stop here.
  [[nodiscard]] bool Fortschritt(long records_read, std::string_view hint);

  const JobSpec& description() const { return description_; }
  JobWriter& writer() { return writer_; }
  // The open work area of `alias`. REQUIRES: opened by Dateien_Oeffnen or
  // by the job itself.
  plat::table::WorkArea& Area(std::string_view alias);
  // True when a report write failed (reported at "CLOSE") or a table the
  // job changed could not be written when Dateien_Schliessen closed it:
  // the run must not look finished.
  bool report_failed() const { return report_failed_; }
  // The run could not do its work (its tables did not open): it ends as
  // failed, without the end message. The reason must be in the error log.
  void NoteFailed() { failed_ = true; }
  bool failed() const { return failed_ || report_failed_; }

 private:
  void CreateText();
  void CreateExcelTable();
  void CloseText();
  // `report`: tell the user about a failure (never from the destructor).
  void CloseExcelTable(bool report);
  void CloseTables(bool report);
  // Removes the old file in the JobSpec's manner; ends the program when refused.
  void ClearWay();
  [[noreturn]] void RefuseCreate(int code);

  JobSpec description_;
  JobWriter writer_;
  std::optional<ReportFile> report_;
  bool excel_open_ = false;
  plat::Status excel_status_;        // the first cell the export table refused
  std::vector<std::string> opened_;  // aliases Dateien_Oeffnen opened
  int selected_before_ = 0;
  bool report_failed_ = false;
  bool failed_ = false;
};

}  // namespace juv
