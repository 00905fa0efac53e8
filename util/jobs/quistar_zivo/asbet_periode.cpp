#include "util/jobs/quistar_zivo/asbet_periode.h"

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kAlias[] = "ASBET";
const std::string kLinie60(60, '-');
const plat::Date kSucheVon = plat::Date::FromYmd(2015, 7, 1);
const plat::Date kSucheBis = plat::Date::FromYmd(2015, 9, 30);
const plat::Date kNeuVon = plat::Date::FromYmd(2015, 1, 1);
const plat::Date kNeuBis = plat::Date::FromYmd(2015, 3, 31);

// dd.mm.yyyy whatever the program's date format.
std::string Ddmmyyyy(plat::Date d) {
  const std::string s = xb::Dtos(d);
  return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4);
}

std::string AsbetPeriodeStamp() {
  return Ddmmyyyy(plat::os::Today()) + " " + plat::os::TimeOfDay();
}

JobSpec PeriodeSpec() {
  JobSpec description;
  description.tables = {{.table = "ASBET",
                         .alias = kAlias,
                         .indexes = {"ASBETK1"},
                         .mode = "EXCLUSIVE",
                         .folder = R"(\ABTABR\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\QW_ASBET2.txt)";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.report.counter_lines = false;
  description.counter_labels = {"geprüft  ", "geändert "};
  description.progress_step = 100;
  return description;
}

class UTEMP_DUMMY_QW1_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  // True when a write of the table was refused; the run stopped there.
  bool write_failed() const { return write_failed_; }

  void Verarbeitung() override {
    Protokoll("WRITE",
              PublicVars().PRN + " QS ZIVO Abrechnungsperiode korrigieren " + AsbetPeriodeStamp());
    Protokoll("WRITE", kLinie60);
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& area = Area(kAlias);
    (void)tables.Select(kAlias);
    if (!area.SetOrder(1).ok() || !area.GoTop().ok()) return;
    while (!area.eof()) {
      ++aCounter[0];
      plat::Result<plat::Value> von = area.Get("ABDATVON");
      plat::Result<plat::Value> bis = area.Get("ABDATBIS");
      if (von.ok() && bis.ok()) {
        if (auto neu = KorrigiertePeriode(von->AsDate(), bis->AsDate())) {
          if (writer().Put(kAlias, "ABDATVON", plat::Value(neu->first)) &&
              writer().Put(kAlias, "ABDATBIS", plat::Value(neu->second))) {
            ++aCounter[1];
            plat::Result<plat::Value> zenr = area.Get("ZENR");
            Protokoll("WRITE",
                      CONV_BEDINGT_TOANSICP("geändert: " + (zenr.ok() ? zenr->AsString() : "")));
          }
        }
      }
      if (aCounter[0] % description().progress_step == 0) {
        if (!area.Commit().ok()) {
          WriteFailed(area.recno());
          return;
        }
        Ampel("ROT", "action: " + std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[1]));
      }
      (void)tables.Select(kAlias);
      // Moving on writes the changed record: a refused write stops here.
      const plat::table::RecNo recno = area.recno();
      if (!area.SetOrder(1).ok() || !area.Skip().ok()) {
        WriteFailed(recno);
        return;
      }
    }
    if (!area.Commit().ok()) {
      WriteFailed(area.recno());
      return;
    }
    Protokoll("WRITE", CounterLine(0));
    Protokoll("WRITE", CounterLine(1));
  }

 private:
  // The records before stay changed; the report says where the run stopped.
  void WriteFailed(plat::table::RecNo recno) {
    write_failed_ = true;
    MELDUNG({.lines = {"Fehler beim Schreiben in ASBET!", "Satznummer: " + std::to_string(recno),
                       "Abbruch!"},
             .picture = kPictureError});
    Protokoll("WRITE", "*** ABBRUCH *** Schreibfehler bei Satznummer: " + std::to_string(recno));
  }

  bool write_failed_ = false;
};

}  // namespace

std::optional<std::pair<plat::Date, plat::Date>> KorrigiertePeriode(plat::Date von,
                                                                    plat::Date bis) {
  if (von != kSucheVon || bis != kSucheBis) return std::nullopt;
  return std::make_pair(kNeuVon, kNeuBis);
}

JobOutcome QW_ASBET2() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key =
      MELDUNG({.lines = {"Abrechnungszeitraum korrigieren (QW)", "Alle Tantieme Abrechnungen mit:",
                         "Periode " + Ddmmyyyy(kSucheVon) + " - " + Ddmmyyyy(kSucheBis),
                         "setzen auf:", "Periode " + Ddmmyyyy(kNeuVon) + " - " + Ddmmyyyy(kNeuBis),
                         "ECHTLAUF!!! (Service-Funktion!)"},
               .picture = kPictureQuestion});
  if (key != kKeySpecialFunctions) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  try {
    UTEMP_DUMMY_QW1_CLASS job(PeriodeSpec());
    job.Dateien_Oeffnen();
    job.DivInits();
    job.Protokoll("CREATE");
    job.Verarbeitung();
    job.Dateien_Schliessen();
    job.Protokoll("WRITE", kLinie60);
    job.Protokoll("CLOSE");
    // The closing line has no line end, which WRITE would add.
    plat::os::OsStatus appended;
    if (!job.write_failed() && !job.report_failed()) {
      appended = plat::os::AppendToFile(job.cZielDateiName,
                                        "- Verarbeitung Ende " + AsbetPeriodeStamp() + " - ");
    }
    if (job.write_failed() || job.report_failed() || !appended.ok()) {
      if (!appended.ok()) ReportFailedWrite(job.cZielDateiName, appended);
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    MsgBox("Ende - verarbeitet: " + std::to_string(job.aCounter[0]) + "/" +
           std::to_string(job.aCounter[1]));
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDoneReal);
    return JobOutcome::kDoneReal;
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
