#include "util/batch/batch_job.h"

#include <mutex>
#include <utility>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/excel_values.h"
#include "framework/util/file_ops.h"
#include "framework/windows/window_helpers.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kExcelAlias = "EXCELDAT";

std::mutex g_esc_mutex;
JobEscPoll g_esc_poll;  // guarded by g_esc_mutex

bool PollEsc() {
  JobEscPoll poll;
  {
    std::lock_guard<std::mutex> lock(g_esc_mutex);
    poll = g_esc_poll;
  }
  return poll ? poll() : JUV_CHECK_FOR_ESC();
}

bool Exists(std::string_view path) { return plat::os::FileExists(path) || IsSymbolicLink(path); }

// Folder and name of a system path: "C:\temp\" and "X.dbf".
std::pair<std::string, std::string> SplitPath(std::string_view path) {
  const size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, at + 1)), std::string(path.substr(at + 1))};
}

plat::table::FieldDescriptor Descriptor(const ExcelFeld& field) {
  plat::table::FieldDescriptor d;
  d.name = field.cName;
  d.type = field.cTyp.empty() ? 'C' : field.cTyp[0];
  d.length = field.cTyp == "D" ? 8 : field.nLaenge;
  d.decimals = field.nDezimal;
  return d;
}

}  // namespace

JobEscPoll SetJobEscPoll(JobEscPoll poll) {
  std::lock_guard<std::mutex> lock(g_esc_mutex);
  return std::exchange(g_esc_poll, std::move(poll));
}

void JobQuit() {
  try {
    APPQUIT();
  } catch (const ProgramEnd&) {
    // The job did not end as asked: the program's exit says so.
    throw ProgramEnd(1);
  }
  throw ProgramEnd(1);
}

void JobQuit(std::vector<std::string> question) {
  NoteFailingEndReason(std::move(question));
  JobQuit();
}

void AskOrQuit(std::vector<std::string> question, int picture) {
  const int key =
      MELDUNG({.lines = question, .buttons = {{13, "~Ja"}, {27, "~Abbruch"}}, .picture = picture});
  if (key != 13) JobQuit(std::move(question));
}

std::string CounterLine(std::string_view label, long count) {
  return std::string(label) + ": " +
         plat::xbase::Transform(plat::Value(static_cast<double>(count)), "@E 999,999");
}

BatchJob::BatchJob(JobSpec description)
    : description_(std::move(description)), writer_(lTestlauf) {}

BatchJob::~BatchJob() {
  // No box from here: a destructor may run while a program end unwinds, and
  // the run has failed already when anything is still open.
  if (report_) (void)report_->Close();
  if (excel_open_) CloseExcelTable(/*report=*/false);
  CloseTables(/*report=*/false);
}

void BatchJob::DivInits() { aCounter.assign(description_.counter_labels.size(), 0); }

void BatchJob::Protokoll(std::string_view action, std::string_view text) {
  const bool excel = description_.report.kind == JobReport::Kind::kExcelTable;
  if (action == "CREATE") {
    if (excel) {
      CreateExcelTable();
    } else if (description_.report.kind == JobReport::Kind::kText) {
      CreateText();
    }
  } else if (action == "WRITE") {
    if (excel) {
      // The text is the row's remark, its first field.
      ExcelRow(text.empty() ? std::vector<plat::Value>{}
                            : std::vector<plat::Value>{std::string(text)});
    } else if (report_) {
      report_->Write(text);
      report_->Write(kCrLf);
    }
  } else if (action == "CLOSE") {
    if (excel) {
      CloseExcelTable(/*report=*/true);
    } else {
      CloseText();
    }
  }
}

void BatchJob::RefuseCreate(int code) {
  MELDUNG(
      {.lines = {"Fehler bei Dateianlage!", "Datei: " + cZielDateiName,
                 "Fehler: " + std::to_string(ShownErrorCode(code)),
                 FileErrorReason(ShownErrorCode(code)), "Programm bricht ab - Service anfordern!"},
       .picture = kPictureError});
  JobQuit();
}

void BatchJob::ClearWay() {
  const auto retry = [this] {
    AskOrQuit({"Datei konnte nicht gelöscht werden:", cZielDateiName, "Neuer Löschversuch?"},
              kPictureWarning);
  };
  switch (description_.report.manner) {
    case DeleteManner::kReplaceAfterAsking:
      for (;;) {
        AskOrQuit({"Achtung!", "Die Datei: " + cZielDateiName,
                   "existiert, soll aber jetzt erzeugt werden!",
                   "Soll die bestehende Datei ersetzt werden?",
                   "(Sonst wird dieses Programm abgebrochen.)"},
                  kPictureQuestion);
        if (JUV_FILEDELETE(cZielDateiName)) return;
        retry();
      }
    case DeleteManner::kRetryLoop:
      while (!JUV_FILEDELETE(cZielDateiName)) retry();
      return;
    case DeleteManner::kPlainDelete:
      if (JUV_FILEDELETE(cZielDateiName)) return;
      MELDUNG({.lines = {"Datei konnte nicht gelöscht werden:", cZielDateiName, "Abbruch!"}});
      JobQuit();
  }
}

void BatchJob::CreateText() {
  if (cZielDateiName.empty()) cZielDateiName = description_.report.path;
  // A link at the report's name is refused before anything is deleted.
  if (IsSymbolicLink(cZielDateiName)) RefuseCreate(plat::os::kAccessDenied);
  if (plat::os::FileExists(cZielDateiName)) ClearWay();
  plat::os::OsResult<ReportFile> file = ReportFile::Create(cZielDateiName);
  if (!file.ok()) RefuseCreate(file.code());
  report_ = std::move(file).value();
  nCSV_Handle = report_->handle();
  if (description_.report.title) {
    report_->Write(*description_.report.title + plat::xbase::Dtoc(plat::os::Today()));
    report_->Write(kCrLf);
  }
  if (!description_.report.header.empty()) {
    std::string line;
    for (size_t i = 0; i < description_.report.header.size(); ++i) {
      if (i > 0) line += '\t';
      if (description_.report.quoted_header) {
        line += '"' + description_.report.header[i] + '"';
      } else {
        line += description_.report.header[i];
      }
    }
    report_->Write(line);
    report_->Write(kCrLf);
  }
}

void BatchJob::CloseText() {
  if (!report_) return;
  const plat::os::OsStatus status = report_->Close();
  report_.reset();
  nCSV_Handle = -1;
  if (status.ok()) return;
  // The lines written so far stay; the run must not look finished.
  report_failed_ = true;
  ReportFailedWrite(cZielDateiName, status);
}

void BatchJob::CreateExcelTable() {
  cZielDateiName = description_.report.path;
  if (IsSymbolicLink(cZielDateiName)) RefuseCreate(plat::os::kAccessDenied);
  while (Exists(cZielDateiName)) {
    if (JUV_FILEDELETE(cZielDateiName)) break;
    AskOrQuit({"Fehler beim Löschen der Exportdatei!", "Datei: " + cZielDateiName,
               "Noch einen Löschversuch machen?"},
              kPictureQuestion);
  }
  std::vector<plat::table::FieldDescriptor> fields;
  for (const ExcelFeld& field : description_.report.fields) fields.push_back(Descriptor(field));
  // The folder is made owner-only like the file; a new Linux user has no C:\temp\.
  {
    plat::os::OsResult<ReportFile> probe = ReportFile::Create(cZielDateiName);
    if (!probe.ok()) RefuseCreate(probe.code());
  }
  const plat::Status made = plat::table::WorkArea::Create(
      plat::os::HostPath(cZielDateiName), fields, plat::table::TableEngine::kDbfNtx);
  if (!made.ok() || !plat::os::FileExists(cZielDateiName) || !MakeOwnerOnly(cZielDateiName)) {
    MELDUNG(
        {.lines = {"Fehler beim Aufbau der Exportdatei - Abbruch!"}, .picture = kPictureQuestion});
    JobQuit();
  }
  const auto [folder, name] = SplitPath(cZielDateiName);
  if (!JUV_USE(name, kExcelAlias, {}, "EXCLUSIVE", folder)) {
    MELDUNG({.lines = {"Öffnen " + std::string(kExcelAlias) + " gescheitert - Abbruch!"}});
    JobQuit();
  }
  excel_open_ = true;
  aReplace_Row1 = description_.report.replace_row1;
}

void BatchJob::ExcelRow(const std::vector<plat::Value>& values) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(kExcelAlias);
  // The export table is the run's output: written in test runs as well.
  if (area == nullptr || !SATZNEU(kExcelAlias)) {
    MELDUNG({.lines = {"Fehler SatzNeu( EXCELDAT )", "Abbruch!"}, .picture = kPictureError});
    JobQuit();
  }
  for (size_t i = 0; i < values.size() && i < static_cast<size_t>(area->field_count()); ++i) {
    // A refused value leaves the field empty; the run goes on and is failed at the end.
    const plat::Status put = area->Put(static_cast<int>(i) + 1, values[i]);
    if (!put.ok() && excel_status_.ok()) excel_status_ = put;
  }
}

void BatchJob::CloseExcelTable(bool report) {
  if (!excel_open_) return;
  excel_open_ = false;
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(kExcelAlias);
  if (area == nullptr) return;
  const plat::Status committed = area->Commit();
  const plat::Status closed = plat::table::CurrentTableContext().Close(kExcelAlias);
  if (committed.ok() && closed.ok() && excel_status_.ok()) return;
  report_failed_ = true;
  if (!report) return;
  MELDUNG({.lines = {"Fehler beim Schreiben der Datei:", cZielDateiName,
                     "Die Exportdatei ist unvollständig!"},
           .picture = kPictureError});
}

void BatchJob::Dateien_Oeffnen() {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (opened_.empty()) selected_before_ = tables.current();
  for (const JobTable& table : description_.tables) {
    if (!JUV_USE(table.table, table.alias, table.indexes, table.mode,
                 PublicVars().Tonvera + table.folder)) {
      MELDUNG({.lines = {"Öffnen " + table.alias + " gescheitert - Abbruch!"}});
      JobQuit();
    }
    opened_.push_back(table.alias);
  }
}

void BatchJob::Dateien_Schliessen() { CloseTables(/*report=*/true); }

void BatchJob::CloseTables(bool report) {
  if (opened_.empty()) return;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  std::vector<std::string> failed;
  for (const std::string& alias : opened_) {
    if (plat::table::WorkArea* area = tables.Find(alias)) {
      const std::string path = plat::os::SystemPath(area->path());
      (void)area->Unlock();  // a lock a broken-off run still held
      // Collected appends and index pages reach the disk here: a failure
      // means changes of the run are missing.
      if (!tables.Close(alias).ok()) failed.push_back(path);
    }
  }
  opened_.clear();
  (void)tables.Select(selected_before_);
  if (failed.empty()) return;
  report_failed_ = true;
  if (!report) return;
  for (const std::string& path : failed) {
    MELDUNG(
        {.lines = {"Fehler beim Schreiben der Datei:", path, "Die Änderungen sind unvollständig!"},
         .picture = kPictureError});
  }
}

std::string BatchJob::String_TO_ExcelFormat(std::string_view value) const {
  ExcelTextOptions options;
  options.kept_signs = description_.kept_signs;
  return STRING_TO_EXCELFORMAT(value, options);
}

void BatchJob::Quellen_Importieren(std::string_view folder, const std::vector<std::string>& files) {
  for (size_t n = 0; n < files.size(); ++n) {
    const std::string path = std::string(folder) + files[n];
    Ampel("ROT",
          "Import: " + path + " " + std::to_string(n + 1) + "/" + std::to_string(files.size()));
    Protokoll("WRITE", std::string(kCrLf) + kTrennlinie);
    Protokoll("WRITE", "===> Import: " + path);
    Protokoll("WRITE", kTrennlinie);
    if (!Datenimport(folder, files[n])) return;
  }
}

std::string BatchJob::CounterLine(size_t index) const {
  const std::string_view label = index < description_.counter_labels.size()
                                     ? description_.counter_labels[index]
                                     : std::string_view();
  return juv::CounterLine(label, index < aCounter.size() ? aCounter[index] : 0);
}

bool BatchJob::Fortschritt(long records_read, std::string_view hint) {
  if (description_.progress_step > 0 && records_read % description_.progress_step == 0)
    Ampel("ROT", hint);
  if (description_.esc_poll_step > 0 && records_read % description_.esc_poll_step == 0 &&
      PollEsc()) {
    return MELDUNG({.lines = {"Esc gedrückt: Verarbeitung abbrechen?"},
                    .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                    .picture = kPictureQuestion}) != 10;
  }
  return true;
}

plat::table::WorkArea& BatchJob::Area(std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) {
    MELDUNG({.lines = {"Öffnen " + std::string(alias) + " gescheitert - Abbruch!"}});
    JobQuit();
  }
  return *area;
}

}  // namespace juv
