#include "util/jobs/veo/del_gema_dubletten.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

constexpr char kAlias[] = "SMATGM_S";

class VEO__Del_DBW_Dubletten : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    Protokoll("WRITE", "GEMA-DBW Dubletten löschen (aus SMATGM)");
    if (lTestlauf) Protokoll("WRITE", veo::kTestlaufZeile);
    plat::table::WorkArea& gm = Area(kAlias);
    (void)plat::table::CurrentTableContext().Select(kAlias);
    std::optional<std::string> kept;
    if (!gm.SetOrder(1).ok() || !gm.GoTop().ok()) return;
    while (!gm.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0],
                        std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[1]));
      const std::string werk = veo::Text(gm, "WERKNR");
      const std::string gema = veo::Text(gm, "GEMANR");
      const std::string fassung = veo::Text(gm, "FASSUNG_NR");
      const std::string triple = werk + gema + fassung;
      if (kept && *kept == triple) {
        Loeschen(gm, werk, gema, fassung);
      } else {
        kept = triple;
      }
      (void)plat::table::CurrentTableContext().Select(kAlias);
      if (!gm.SetOrder(1).ok() || !gm.Skip().ok()) break;
    }
  }

 private:
  void Loeschen(plat::table::WorkArea& gm, const std::string& werk, const std::string& gema,
                const std::string& fassung) {
    const std::string dbw = werk + " " + gema + "." + fassung;
    if (!writer().Lock(kAlias, LockManner::kConflictLoop)) {
      Protokoll("WRITE", "FEHLER Satz gesperrt, nicht gelöscht: " + dbw);
      return;
    }
    // Another workstation may have changed the row while we waited.
    if (!lTestlauf &&
        (!gm.Goto(gm.recno()).ok() || gm.deleted() ||
         veo::Text(gm, "WERKNR") + veo::Text(gm, "GEMANR") + veo::Text(gm, "FASSUNG_NR") !=
             werk + gema + fassung)) {
      writer().Unlock(kAlias);
      return;
    }
    if (!writer().Delete(kAlias) || !writer().CommitAndUnlock(kAlias)) {
      Protokoll("WRITE", "FEHLER beim Löschen: " + dbw);
      veo::WriteFailed(kAlias, "(SMATGM) DBW: " + dbw);
    }
    Protokoll("WRITE", "(SMATGM) DBW gelöscht: " + dbw);
    ++aCounter[1];
  }
};

}  // namespace

JobSpec VeoDelGemaDublettenSpec() {
  JobSpec description;
  description.prompt.lines = {"VEO: Löschen mehrfach-Einträge GEMA-DBWs"};
  description.prompt.buttons = {{10, "~Ja"}, {13, "~Test"}, {27, "~Nein"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"VEO: Löschen mehrfach-Einträge GEMA-DBWs"};
  description.tables = {{.table = "SMATGM",
                         .alias = kAlias,
                         .indexes = veo::IndexFiles("SMATGM", 2),
                         .mode = "SHARED",
                         .folder = veo::kAllgemDaten}};
  description.report.path = R"(C:\Temp\Del_GEMA_DBW_Dubletten.txt)";
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"SMATGM    ", "Gelöscht  "};
  description.progress_step = 100;
  return description;
}

JobOutcome VEO_DEL_GEMA_DUBLETTEN() {
  const JobSpec description = VeoDelGemaDublettenSpec();
  return RunBatchJob(
      description, [description] { return std::make_unique<VEO__Del_DBW_Dubletten>(description); });
}

}  // namespace juv
