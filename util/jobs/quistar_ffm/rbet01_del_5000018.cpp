#include "util/jobs/quistar_ffm/rbet01_del_5000018.h"

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kRbet01Del5000018Alias[] = "RBET01";
const std::string kRbet01Del5000018Linie60(60, '-');

std::string Rbet01Del5000018Field(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return v.ok() ? v->AsString() : std::string();
}

std::string Rbet01Del5000018Number(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return xb::AllTrim(xb::Str(v.ok() ? v->AsNumber() : 0.0, 12, 2));
}

std::string Date(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return xb::Dtoc(v.ok() ? v->AsDate() : plat::Date());
}

std::string Rbet01Del5000018Stamp() {
  return xb::Dtoc(plat::os::Today()) + " " + plat::os::TimeOfDay();
}

JobSpec DeleteSpec() {
  JobSpec description;
  description.tables = {{.table = "RBET01",
                         .alias = kRbet01Del5000018Alias,
                         .indexes = {"RBET01K1"},
                         .mode = "SHARED",
                         .folder = R"(\ABTRECHT\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\QS_DEL_5000018.txt)";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.report.counter_lines = false;
  description.counter_labels = {"geprüft  ", "gelöscht "};
  description.progress_step = 100;
  return description;
}

class Utemp_QS_RBET01_5000018_Class : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    Protokoll("WRITE", PublicVars().PRN + " QS FFM löschen aller werkbezogenen Tabellen " +
                           kRbet01Kurzname + " (" + kRbet01Konto + ") " + Rbet01Del5000018Stamp());
    Protokoll("WRITE", kRbet01Del5000018Linie60);
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& area = Area(kRbet01Del5000018Alias);
    (void)tables.Select(kRbet01Del5000018Alias);
    if (!area.SetOrder(1).ok() || !area.GoTop().ok()) return;
    while (!area.eof()) {
      if (IsRbet01LineToRemove(area)) Remove(area);
      ++aCounter[0];
      if (aCounter[0] % description().progress_step == 0) {
        (void)area.Commit();
        Ampel("ROT", "action: " + std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[1]));
      }
      (void)tables.Select(kRbet01Del5000018Alias);
      if (!area.SetOrder(1).ok() || !area.Skip().ok()) break;
    }
    (void)area.Commit();
    Protokoll("WRITE", CounterLine(0));
    Protokoll("WRITE", CounterLine(1));
  }

  // The separator before the closing line.
  void Abschluss() { Protokoll("WRITE", kRbet01Del5000018Linie60); }

 private:
  void Remove(plat::table::WorkArea& area) {
    // A refused lock ("~Abbruch" in the conflict loop) leaves the line.
    if (!writer().Lock(kRbet01Del5000018Alias, LockManner::kConflictLoop)) return;
    if (!writer().Delete(kRbet01Del5000018Alias) ||
        !writer().CommitAndUnlock(kRbet01Del5000018Alias)) {
      // A line left in place must not end as a finished run.
      writer().Unlock(kRbet01Del5000018Alias);
      MELDUNG({.lines = {"Fehler beim Schreiben: RBET01",
                         "Werk: " + Rbet01Del5000018Field(area, "WERKNR")},
               .picture = kPictureError});
      JobQuit();
    }
    ++aCounter[1];
    Protokoll("WRITE", CONV_BEDINGT_TOANSICP(Rbet01ReportLine(area)));
  }
};

}  // namespace

bool IsRbet01LineToRemove(plat::table::WorkArea& area) {
  return Rbet01Del5000018Field(area, "WERKNR") != "0000000" &&
         Rbet01Del5000018Field(area, "ZENR") == kRbet01Konto;
}

std::string Rbet01ReportLine(plat::table::WorkArea& area) {
  return Rbet01Del5000018Field(area, "WERKNR") + "|" + Rbet01Del5000018Field(area, "ART") + "|" +
         Rbet01Del5000018Field(area, "BETNR") + "|" + Rbet01Del5000018Field(area, "ZENR") + "|" +
         Rbet01Del5000018Field(area, "EINART") + "|" + Rbet01Del5000018Number(area, "ANTEIL") +
         "|" + Rbet01Del5000018Number(area, "NETMIND") + "|" +
         Rbet01Del5000018Field(area, "SALDOVERR") + "|" + Date(area, "ANL_DAT") + "|" +
         Date(area, "AEND_DAT") + "|" + Rbet01Del5000018Field(area, "PORT_ID");
}

JobOutcome QS_RBET01_DEL_5000018() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG(
      {.lines = {std::string("QS: Alle ") + kRbet01Kurzname + "-Beteiligungen 5000018 löschen?",
                 "ECHTLAUF!!! (Service-Funktion!)"},
       .picture = kPictureQuestion});
  if (key != kKeySpecialFunctions) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  try {
    Utemp_QS_RBET01_5000018_Class job(DeleteSpec());
    job.Dateien_Oeffnen();
    job.DivInits();
    job.Protokoll("CREATE");
    job.Verarbeitung();
    job.Dateien_Schliessen();
    job.Abschluss();
    job.Protokoll("CLOSE");
    // The closing line has no line end, which WRITE would add.
    plat::os::OsStatus appended;
    if (!job.report_failed()) {
      appended = plat::os::AppendToFile(job.cZielDateiName,
                                        "- Verarbeitung Ende " + Rbet01Del5000018Stamp() + " - ");
    }
    if (job.report_failed() || !appended.ok()) {
      if (!appended.ok()) ReportFailedWrite(job.cZielDateiName, appended);
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    const std::string counts =
        std::to_string(job.aCounter[0]) + "/" + std::to_string(job.aCounter[1]);
    MsgBox("Ende - verarbeitet: " + counts);
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDoneReal);
    return JobOutcome::kDoneReal;
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
