#include "util/jobs/quistar_ffm/buchungsmerker_fajour.h"

#include <memory>

#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kAlias[] = "FAJOUR";

JobSpec FlagSpec(plat::Date bis) {
  JobSpec description;
  description.prompt.lines = {
      "Alle Abrechnungen FAJOUR als gebucht markieren:", "Bis Datum: " + xb::Dtoc(bis), "Start?"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  description.tables = {{.table = "FAJOUR",
                         .alias = kAlias,
                         .indexes = {"FAJOURK1", "FAJOURK2", "FAJOURK3"},
                         .mode = "SHARED",
                         .folder = R"(\ABTABR\DATEN\)"}};
  description.report.kind = JobReport::Kind::kNone;
  description.counter_labels = {"gelesen", "Updates"};
  description.progress_step = 10;
  description.end.picture = kPictureInfo;
  return description;
}

class QS__BuchmerkerFAJOUR_Class : public BatchJob {
 public:
  QS__BuchmerkerFAJOUR_Class(JobSpec description, plat::Date bis)
      : BatchJob(std::move(description)), bis_(bis) {}

  void Verarbeitung() override {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& area = Area(kAlias);
    (void)tables.Select(kAlias);
    if (!area.SetOrder(1).ok() || !area.GoTop().ok()) return;
    while (!area.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0], xb::Str(aCounter[0], 10));
      plat::Result<plat::Value> rgdat = area.Get("RGDAT");
      plat::Result<plat::Value> druckkz = area.Get("DRUCKKZ");
      if (rgdat.ok() && druckkz.ok() &&
          FajourLineToFlag(rgdat->AsDate(), druckkz->AsString(), bis_)) {
        Flag();
      }
      (void)tables.Select(kAlias);
      if (!area.SetOrder(1).ok() || !area.Skip().ok()) break;
    }
  }

 private:
  void Flag() {
    // "~Abbruch" in the conflict loop skips the line; it is not counted.
    if (!writer().Lock(kAlias, LockManner::kConflictLoop)) return;
    if (writer().Put(kAlias, "DRUCKKZ", plat::Value(std::string("2"))) &&
        writer().CommitAndUnlock(kAlias)) {
      ++aCounter[1];
      return;
    }
    // A flag that did not reach the table must not end as a finished run.
    writer().Unlock(kAlias);
    plat::Result<plat::Value> rgnr = Area(kAlias).Get("RGNR");
    MELDUNG({.lines = {"Fehler beim Schreiben: FAJOUR",
                       "Beleg: " + xb::Trim(rgnr.ok() ? rgnr->AsString() : std::string())},
             .picture = kPictureError});
    JobQuit();
  }

  plat::Date bis_;
};

}  // namespace

bool FajourLineToFlag(plat::Date rgdat, std::string_view druckkz, plat::Date bis) {
  if (xb::Trim(druckkz) == "2") return false;
  return rgdat.empty() || rgdat <= bis;
}

JobOutcome QS_BUCHUNGSMERKER_FAJOUR() {
  const plat::Value bis = JUV_CD_INPUT({.lines = {"FAJOUR: Buchungsmerker 'gebucht' setzen"},
                                        .label = "Bis:",
                                        .xInputVar = plat::Value(xb::Ctod("30.06.2022")),
                                        .title = "FAJOUR Buchungsmerker",
                                        .picture = "@K!"});
  if (!bis.IsDate()) {
    ClearJobOutcome();
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  const plat::Date cut = bis.AsDate();
  const JobSpec description = FlagSpec(cut);
  return RunBatchJob(description, [description, cut] {
    return std::make_unique<QS__BuchmerkerFAJOUR_Class>(description, cut);
  });
}

}  // namespace juv
