#include "util/jobs/veo/del_gema_fassung_000.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kGm[] = "SMATGM_S";
constexpr char kWerk[] = "SMAT01_S";

// Counters in the order of the end message.
enum { kErr, kGelesen, kKorrigiert, kGeloescht };

class VEO__KorrGEMA_Fassung000 : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    if (lTestlauf) Protokoll("WRITE", veo::kTestlaufZeile);
    plat::table::WorkArea& gm = Area(kGm);
    std::vector<plat::table::RecNo> rows;
    (void)plat::table::CurrentTableContext().Select(kGm);
    if (!gm.SetOrder(1).ok()) return;
    for (plat::Status s = gm.GoTop(); s.ok() && !gm.eof(); s = gm.Skip()) {
      ++aCounter[kGelesen];
      if (veo::ReadsAsZero(veo::Text(gm, "FASSUNG_NR"))) rows.push_back(gm.recno());
    }
    long done = 0;
    for (plat::table::RecNo recno : rows) {
      ++done;
      (void)Fortschritt(done, std::to_string(done) + "/" + std::to_string(aCounter[kKorrigiert]) +
                                    "/" + std::to_string(aCounter[kGeloescht]));
      Korrigieren(gm, recno);
    }
  }

 private:
  void Zeile(plat::table::WorkArea& gm, const std::string& fassung, const std::string& text) {
    Protokoll("WRITE", veo::Text(gm, "WERKNR") + "\t" + veo::Text(gm, "GEMANR") + "." + fassung +
                           "\t" + String_TO_ExcelFormat(veo::Text(gm, "INFO")) + "\t" +
                           String_TO_ExcelFormat(text));
  }

  void Korrigieren(plat::table::WorkArea& gm, plat::table::RecNo recno) {
    (void)plat::table::CurrentTableContext().Select(kGm);
    if (!gm.Goto(recno).ok() || gm.deleted()) return;
    if (!writer().Lock(kGm, LockManner::kConflictLoop)) {
      Zeile(gm, veo::Text(gm, "FASSUNG_NR"), "FEHLER Satz gesperrt: " + veo::Text(gm, "WERKNR"));
      return;
    }
    // Read again under the lock: another workstation may have changed it.
    if (!gm.Goto(recno).ok() || gm.deleted() || !veo::ReadsAsZero(veo::Text(gm, "FASSUNG_NR"))) {
      writer().Unlock(kGm);
      return;
    }
    const std::string werknr = veo::Text(gm, "WERKNR");
    const std::string gemanr = veo::Text(gm, "GEMANR");
    const std::string fassung = veo::Text(gm, "FASSUNG_NR");
    const std::string dbw = werknr + " " + gemanr + ".";

    const bool has_001 = LESEN("SMATGM", 1, plat::Value(werknr + gemanr + "001"));
    if (!LESEN(kWerk, 1, plat::Value(werknr))) {
      Zeile(gm, fassung, "FEHLER Werknummer ungültig: " + dbw + fassung);
      ++aCounter[kErr];
      writer().Unlock(kGm);
      return;
    }
    plat::table::WorkArea& werk = Area(kWerk);
    // SMAT01 keeps the number in a wider field than SMATGM.
    if (xb::Trim(veo::Text(werk, "GEMANR")) == xb::Trim(gemanr) &&
        veo::ReadsAsZero(veo::Text(werk, "FASSUNG_NR"))) {
      if (!writer().Lock(kWerk, LockManner::kConflictLoop)) {
        Zeile(gm, fassung, "FEHLER Satz gesperrt: (SMAT01) " + werknr);
        writer().Unlock(kGm);
        return;
      }
      if (!writer().Put(kWerk, "FASSUNG_NR", plat::Value("001")) ||
          !writer().CommitAndUnlock(kWerk)) {
        veo::WriteFailed(kWerk, "(SMAT01) DBW: " + dbw + "001");
      }
      Zeile(gm, fassung,
            "(SMAT01) DBW geändert: " + veo::Text(werk, "WERKNR") + " " +
                xb::Trim(veo::Text(werk, "GEMANR")) + ".001");
      ++aCounter[kKorrigiert];
    }
    (void)plat::table::CurrentTableContext().Select(kGm);
    if (has_001) {
      if (!writer().Delete(kGm) || !writer().CommitAndUnlock(kGm)) {
        veo::WriteFailed(kGm, "(SMATGM) DBW: " + dbw + fassung);
      }
      Zeile(gm, fassung, "(SMATGM) DBW gelöscht: " + dbw + fassung);
      ++aCounter[kGeloescht];
    } else {
      if (!writer().Put(kGm, "FASSUNG_NR", plat::Value("001")) || !writer().CommitAndUnlock(kGm)) {
        veo::WriteFailed(kGm, "(SMATGM) DBW: " + dbw + fassung);
      }
      Zeile(gm, "001", "(SMATGM) DBW geändert: " + dbw + "001");
    }
  }
};

}  // namespace

JobSpec VeoDelGemaFassung000Spec() {
  JobSpec description;
  description.prompt.lines = {"VEO: Korrektur GEMA DBW's (Fassung leer/000->001)"};
  description.prompt.buttons = {{10, "~Ja"}, {13, "~Test"}, {27, "~Nein"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"VEO: Korrektur GEMA DBW's (Fassung leer/000->001)"};
  const std::vector<std::string> gm = veo::IndexFiles("SMATGM", 2);
  const std::vector<std::string> werk = veo::IndexFiles("SMAT01", 6);
  // The write aliases first: a shared open puts right what a run broken
  // off in a write left, which a read-only open cannot.
  description.tables = {
      {.table = "SMATGM",
       .alias = kGm,
       .indexes = gm,
       .mode = "SHARED",
       .folder = veo::kAllgemDaten},
      {.table = "SMATGM", .alias = "SMATGM", .indexes = gm, .folder = veo::kAllgemDaten},
      {.table = "SMAT01",
       .alias = kWerk,
       .indexes = werk,
       .mode = "SHARED",
       .folder = veo::kAllgemDaten},
      {.table = "SMAT01", .alias = "SMAT01", .indexes = werk, .folder = veo::kAllgemDaten}};
  description.report.path = R"(C:\Temp\Korrektur_SMATGM_000er.txt)";
  description.report.header = {"WerkNr", "DBW (SMATGM)", "Info (SMATGM)", "Info"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"SMAT01 ERR", "SMATGM    ", "Korrigiert", "Gelöscht  "};
  description.progress_step = 100;
  return description;
}

JobOutcome VEO_DEL_GEMA_FASSUNG_000() {
  const JobSpec description = VeoDelGemaFassung000Spec();
  return RunBatchJob(description, [description] {
    return std::make_unique<VEO__KorrGEMA_Fassung000>(description);
  });
}

}  // namespace juv
