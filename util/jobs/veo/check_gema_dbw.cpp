#include "util/jobs/veo/check_gema_dbw.h"

#include <memory>
#include <string>

#include "framework/access/record_primitives.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

class VEO__CheckGEMA_DBW : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    plat::table::WorkArea& erste = Area("SMATGM_S");
    plat::table::WorkArea& weitere = Area("SMATGM");
    (void)plat::table::CurrentTableContext().Select("SMATGM_S");
    if (!erste.SetOrder(2).ok() || !erste.GoTop().ok()) return;
    while (!erste.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0], xb::Str(static_cast<double>(aCounter[0]), 10));
      const std::string gemanr = veo::Text(erste, "GEMANR");
      (void)plat::table::CurrentTableContext().Select("SMATGM");
      if (weitere.Goto(erste.recno()).ok() && weitere.SetOrder(2).ok()) {
        (void)weitere.Skip();
        while (!weitere.eof() && veo::Text(weitere, "GEMANR") == gemanr) {
          if (veo::Text(erste, "WERKNR") != veo::Text(weitere, "WERKNR")) {
            ++aCounter[1];
            Werk("SMAT01_S", veo::Text(erste, "WERKNR"));
            Werk("SMAT01", veo::Text(weitere, "WERKNR"));
            Zeile(erste, weitere);
          }
          (void)plat::table::CurrentTableContext().Select("SMATGM");
          if (!weitere.SetOrder(2).ok() || !weitere.Skip().ok()) break;
        }
      }
      // Soft seek past every version of this number.
      (void)LESEN("SMATGM_S", 2, plat::Value(gemanr + "9999999999"));
    }
  }

 private:
  // Stands `alias` on the work, or past its end so that its fields read empty.
  void Werk(const std::string& alias, const std::string& werknr) {
    if (LESEN(alias, 1, plat::Value(werknr))) return;
    plat::table::WorkArea& area = Area(alias);
    (void)area.GoBottom();
    (void)area.Skip();
  }

  void Zeile(plat::table::WorkArea& erste, plat::table::WorkArea& weitere) {
    plat::table::WorkArea& werk1 = Area("SMAT01_S");
    plat::table::WorkArea& werk2 = Area("SMAT01");
    const auto excel = [this](plat::table::WorkArea& area, std::string_view field) {
      return String_TO_ExcelFormat(veo::Text(area, field));
    };
    Protokoll("WRITE", veo::Text(erste, "GEMANR") + "." + veo::Text(erste, "FASSUNG_NR") + "\t" +
                           excel(erste, "INFO") + "\t" + veo::Text(weitere, "GEMANR") + "." +
                           veo::Text(weitere, "FASSUNG_NR") + "\t" + excel(weitere, "INFO") + "\t" +
                           veo::Text(erste, "WERKNR") + "\t" + veo::Text(weitere, "WERKNR") + "\t" +
                           excel(werk1, "TITEL1") + "\t" + excel(werk2, "TITEL1") + "\t" +
                           excel(werk1, "KOMPONIST") + "\t" + excel(werk2, "KOMPONIST"));
  }
};

}  // namespace

JobSpec VeoCheckGemaDbwSpec() {
  JobSpec description;
  description.prompt.lines = {"VEO: Check GEMA DBW / Doppelvergabe unterschiedliche Werke"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  const std::vector<std::string> gm = veo::IndexFiles("SMATGM", 2);
  const std::vector<std::string> werk = veo::IndexFiles("SMAT01", 6);
  // Only read: the second positions are opened read-only as well.
  description.tables = {
      {.table = "SMATGM", .alias = "SMATGM", .indexes = gm, .folder = veo::kAllgemDaten},
      {.table = "SMATGM", .alias = "SMATGM_S", .indexes = gm, .folder = veo::kAllgemDaten},
      {.table = "SMAT01", .alias = "SMAT01", .indexes = werk, .folder = veo::kAllgemDaten},
      {.table = "SMAT01", .alias = "SMAT01_S", .indexes = werk, .folder = veo::kAllgemDaten}};
  description.report.path = R"(C:\Temp\Check_SMATGM.txt)";
  description.report.header = {"GEMA DBW-1", "Info-1",  "GEMA DBW-2", "Info-2",      "WerkNr-1",
                               "WerkNr-2",   "Titel-1", "Titel-2",    "Komponist-1", "Komponist-2"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen   ", "Fehler    "};
  description.progress_step = 100;
  return description;
}

JobOutcome VEO_CHECK_GEMA_DBW_ALT() {
  const JobSpec description = VeoCheckGemaDbwSpec();
  return RunBatchJob(description,
                     [description] { return std::make_unique<VEO__CheckGEMA_DBW>(description); });
}

}  // namespace juv
