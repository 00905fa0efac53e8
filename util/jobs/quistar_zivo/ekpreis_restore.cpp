#include "util/jobs/quistar_zivo/ekpreis_restore.h"

#include <memory>

#include "framework/access/record_primitives.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

constexpr char kArtinv[] = "ARTINV";
constexpr char kEkpreisRestoreVartik[] = "VARTIK";

JobSpec RestoreSpec() {
  JobSpec description;
  description.prompt.lines = {
      "Quistar Zivo:", R"(Übernahme VARTIK->EKPREIS aus \temp\Daten\ARTINV.DBF)", "Service-Start!"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.service = ServiceConfirmation::kOnPrompt;
  description.tables = {{.table = "VARTIK",
                         .alias = kEkpreisRestoreVartik,
                         .indexes = {"VARTIKK1", "VARTIKK2", "VARTIKK3", "VARTIKK4", "VARTIKK5",
                                     "VARTIKK6", "VARTIKK7", "VARTIKK8"},
                         .mode = "SHARED",
                         .folder = R"(\ABTVERT\DATEN\)"},
                        {.table = "ARTINV",
                         .alias = kArtinv,
                         .indexes = {"ARTINVK1"},
                         .mode = "SHARED",
                         .folder = R"(\TEMP\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\QW_Restore_EKPREIS.txt)";
  description.report.header = {"Artikel", "Komponist", "Titel", "EK-Preis", "Bemerkung"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen", "geändert", "Fehler"};
  description.progress_step = 100;
  return description;
}

class QW__EKPREIS_RESTORE_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& inv = Area(kArtinv);
    plat::table::WorkArea& art = Area(kEkpreisRestoreVartik);
    (void)tables.Select(kArtinv);
    if (!inv.SetOrder(1).ok() || !inv.GoTop().ok()) return;
    while (!inv.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0],
                        std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[1]));
      const plat::Value preis = Get(inv, "EKPREIS");
      if (!LESEN(kEkpreisRestoreVartik, 1, Get(inv, "ARTIKELNR"))) {
        Zeile("Artikelnummer ungültig!");
        ++aCounter[2];
      } else if (Get(art, "EKPREIS").AsNumber() != preis.AsNumber()) {
        Zeile("");
        (void)tables.Select(kEkpreisRestoreVartik);
        // "~Abbruch" in the conflict loop leaves the price; the line is reported already.
        if (writer().Lock(kEkpreisRestoreVartik, LockManner::kConflictLoop)) {
          if (writer().Put(kEkpreisRestoreVartik, "EKPREIS", preis) &&
              writer().CommitAndUnlock(kEkpreisRestoreVartik)) {
            ++aCounter[1];
          } else {
            writer().Unlock(kEkpreisRestoreVartik);
          }
        }
      }
      (void)tables.Select(kArtinv);
      if (!inv.SetOrder(1).ok() || !inv.Skip().ok()) break;
    }
  }

 private:
  static plat::Value Get(plat::table::WorkArea& area, std::string_view field) {
    plat::Result<plat::Value> v = area.Get(field);
    return v.ok() ? *v : plat::Value();
  }

  // One report line from the current ARTINV record.
  void Zeile(std::string_view bemerkung) {
    plat::table::WorkArea& inv = Area(kArtinv);
    Protokoll("WRITE", Get(inv, "ARTIKELNR").AsString() + "\t" +
                           CONV_BEDINGT_TOANSICP(Get(inv, "KOMPONIST").AsString()) + "\t" +
                           CONV_BEDINGT_TOANSICP(Get(inv, "TITEL").AsString()) + "\t" +
                           plat::xbase::Transform(Get(inv, "EKPREIS"), "@E 999,999.99") + "\t" +
                           std::string(bemerkung));
  }
};

}  // namespace

JobOutcome QW_EKPREIS_RESTORE() {
  const JobSpec description = RestoreSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<QW__EKPREIS_RESTORE_CLASS>(description);
  });
}

}  // namespace juv
