#include "util/batch/job_run.h"

#include <exception>

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/util/starters.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

// False when a real run misses its service confirmation.
bool ServiceConfirmed(const JobSpec& description) {
  switch (description.service) {
    case ServiceConfirmation::kNone:
    case ServiceConfirmation::kOnPrompt:
      return true;
    case ServiceConfirmation::kEchtlauf: {
      std::vector<std::string> lines = description.service_lines;
      lines.push_back("ECHTLAUF!!! (Service-Funktion!)");
      return MELDUNG({.lines = lines, .picture = kPictureQuestion}) == kKeySpecialFunctions;
    }
    case ServiceConfirmation::kServiceBestaetigung:
      return MELDUNG({.lines = {"Echtlauf: Service-Bestätigung!"}, .picture = kPictureWarning}) ==
             kKeySpecialFunctions;
  }
  return false;
}

void EndMessage(const JobSpec& description, BatchJob& job) {
  const JobEnd& end = description.end;
  std::vector<std::string> lines = end.lines_before;
  if (end.with_counters) {
    for (size_t i = 0; i < description.counter_labels.size(); ++i)
      lines.push_back(job.CounterLine(i));
  }
  if (!end.file_label.empty()) lines.push_back(end.file_label + job.cZielDateiName);
  lines.insert(lines.end(), end.lines_after.begin(), end.lines_after.end());
  const int key = MELDUNG({.lines = lines, .buttons = end.buttons, .picture = end.picture});
  if (!end.open_key || key != *end.open_key) return;
  const std::string file = plat::xbase::AllTrim(job.cZielDateiName);
  if (description.report.kind == JobReport::Kind::kExcelTable) {
    JUV_Excel_Class2 excel;
    plat::ValueArray headings;
    for (const std::string& heading : job.aReplace_Row1) headings.emplace_back(heading);
    (void)excel.Open_DBF_mit_Excel(file, plat::Value(headings));
  } else {
    (void)JUV_OPENSHELL(file);
  }
}

}  // namespace

std::optional<bool> TestRunOfKey(const JobSpec& description, int key) {
  if (description.prompt.test_key && key == *description.prompt.test_key) return true;
  if (description.service == ServiceConfirmation::kOnPrompt) {
    // The visible start button ends the job like the abort button.
    if (key == kKeySpecialFunctions) return false;
    return std::nullopt;
  }
  if (key == description.prompt.real_key) return false;
  return std::nullopt;
}

JobOutcome RunBatchJob(const JobSpec& description, const JobFactory& make) {
  ClearJobOutcome();
  if (description.prompt.light_first) Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG({.lines = description.prompt.lines,
                           .buttons = description.prompt.buttons,
                           .picture = kPictureQuestion});
  std::optional<bool> test_run = TestRunOfKey(description, key);
  if (test_run && !*test_run && !ServiceConfirmed(description)) test_run.reset();
  if (!test_run) {
    if (description.prompt.light_first) Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  if (!description.prompt.light_first) Ampel("ROT", "Erzeuge Fenster...");

  try {
    std::unique_ptr<BatchJob> job = make();
    if (description.report.before_tables) {
      job->DivInits();
      job->lTestlauf = *test_run;
      job->Protokoll("CREATE");
      job->Dateien_Oeffnen();
    } else {
      job->Dateien_Oeffnen();
      job->DivInits();
      job->lTestlauf = *test_run;
      job->Protokoll("CREATE");
    }
    job->Verarbeitung();
    if (description.report.counter_lines && description.report.kind == JobReport::Kind::kText) {
      for (size_t i = 0; i < description.counter_labels.size(); ++i) {
        job->Protokoll("WRITE", job->CounterLine(i));
      }
    }
    job->Protokoll("CLOSE");
    job->Dateien_Schliessen();
    if (job->failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    EndMessage(description, *job);
    Ampel("GRÜN");
    const JobOutcome outcome = *test_run ? JobOutcome::kDoneTest : JobOutcome::kDoneReal;
    NoteJobOutcome(outcome);
    return outcome;
  } catch (...) {
    // The job object has closed its files on the way here.
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

bool AskServiceConfirmation(const JobSpec& description) { return ServiceConfirmed(description); }

}  // namespace juv
