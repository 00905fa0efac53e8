#include "util/jobs/veo/gema_sperre.h"

#include <memory>
#include <string>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kGemain[] = "GEMAIN";
constexpr char kVrArten[] = "X11,X13,X15,X17,X20,X25,X27,X29,X30,XK1,XR2,XR4,XR6,XT7";
constexpr char kGesellschaften[] = "011*080*   ";
constexpr char kAusnahmeSchluessel[] = "K50000825000082";
constexpr double kAusnahmeSchwelle = 85;

class VEO__GEMA_Sperre : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    if (lTestlauf) Protokoll("WRITE", veo::kTestlaufZeile);
    plat::Value name;
    if (JUV_GETPARAMETER(kVeoSperreAusnahmeParameter, 'C', name)) {
      ausnahme_ = xb::AllTrim(name.AsString());
    }
    plat::table::WorkArea& gemain = Area(kGemain);
    (void)plat::table::CurrentTableContext().Select(kGemain);
    if (!gemain.SetOrder(1).ok() || !gemain.GoTop().ok()) return;
    while (!gemain.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0],
                        std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[1]));
      Pruefen(gemain);
      (void)plat::table::CurrentTableContext().Select(kGemain);
      if (!gemain.SetOrder(1).ok() || !gemain.Skip().ok()) break;
    }
  }

 private:
  static double Number(plat::table::WorkArea& area, std::string_view field) {
    plat::Result<plat::Value> value = area.Get(field);
    return value.ok() ? value->AsNumber() : 0;
  }

  void Zeile(plat::table::WorkArea& gemain, const std::string& bemerkung) {
    plat::table::WorkArea& werk = Area("SMAT01");
    const auto excel = [&](plat::table::WorkArea& area, std::string_view field) {
      return String_TO_ExcelFormat(veo::Text(area, field));
    };
    const auto picture = [&](std::string_view field, std::string_view pic) {
      return xb::AllTrim(xb::Transform(plat::Value(Number(gemain, field)), pic));
    };
    Protokoll("WRITE", veo::Text(gemain, "LFDNR") + "\t" + veo::Text(gemain, "WERKNR") + "\t" +
                           excel(werk, "KOMPONIST") + "\t" + excel(werk, "TITEL1") + "\t" +
                           excel(werk, "TITEL2") + "\t" + veo::Text(gemain, "SPARTE") + "\t" +
                           excel(gemain, "VARI1") + "\t" + excel(gemain, "VARI2") + "\t" +
                           picture("GBETR_EUR", "@E 999999.99") + "\t" +
                           picture("GANTEIL", "@E 999999.9999") + "\t" + bemerkung);
  }

  void Pruefen(plat::table::WorkArea& gemain) {
    const std::string cisac = veo::Text(gemain, "CISAC_CODE");
    const std::string art = veo::Text(gemain, "ABRART");
    const double anteil = Number(gemain, "GANTEIL");
    if (cisac.size() != 3 || std::string_view(kGesellschaften).find(cisac) == std::string::npos) {
      return;
    }
    // Whole codes only: a blank or partial code is no VR income type.
    if (xb::Empty(art) || std::string_view(kVrArten).find(xb::AllTrim(art)) == std::string::npos ||
        xb::AllTrim(art).size() != 3) {
      return;
    }
    if (anteil == 100) return;
    const std::string werknr = veo::Text(gemain, "WERKNR");
    if (!LESEN("SMAT01", 1, plat::Value(werknr))) return;
    if (veo::Text(Area("SMAT01"), "VERLAG") != "TBX") return;
    if (!ausnahme_.empty() && anteil > kAusnahmeSchwelle &&
        LESEN("RBET", 1, plat::Value(werknr + kAusnahmeSchluessel))) {
      Zeile(gemain, ausnahme_ + " beteiligt - nicht gesperrt!");
      return;
    }
    (void)plat::table::CurrentTableContext().Select(kGemain);
    if (veo::Text(gemain, "ABRKENNZ").rfind('S', 0) == 0) return;  // blocked already
    if (!writer().Lock(kGemain, LockManner::kConflictLoop)) {
      Zeile(gemain, "FEHLER Satz gesperrt - nicht gesperrt!");
      return;
    }
    if (!writer().Put(kGemain, "ABRKENNZ", plat::Value("S")) ||
        !writer().CommitAndUnlock(kGemain)) {
      veo::WriteFailed(kGemain, "ImportNr " + veo::Text(gemain, "LFDNR"));
    }
    ++aCounter[1];
    Zeile(gemain, "");
  }

  std::string ausnahme_;
};

}  // namespace

JobSpec VeoGemaSperreSpec() {
  JobSpec description;
  description.prompt.lines = {"VEO: Sperre VR-Einnahmen für A,CH und ohne Eintrag",
                              "wenn Auszahlung <> 100%", "(GB, IE bleiben ungesperrt)"};
  description.prompt.buttons = {{10, "~Ja"}, {13, "~Test"}, {27, "~Nein"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"VEO: Sperre VR-Einnahmen TBX"};
  description.tables = {{.table = kGemain,
                         .alias = kGemain,
                         .indexes = veo::IndexFiles(kGemain, 2),
                         .mode = "SHARED",
                         .folder = R"(\ABTABR\DATEN\)"},
                        {.table = "SMAT01",
                         .alias = "SMAT01",
                         .indexes = veo::IndexFiles("SMAT01", 6),
                         .folder = veo::kAllgemDaten},
                        {.table = "RBET",
                         .alias = "RBET",
                         .indexes = veo::IndexFiles("RBET", 3),
                         .folder = R"(\ABTRECHT\DATEN\)"}};
  description.report.path = R"(C:\Temp\TBX_VR_Sperren.txt)";
  description.report.header = {"ImportNr", "WerkNr", "Komponist", "Titel1",   "Titel2",   "Sparte",
                               "Info-1",   "Info-2", "Betrag",    "G_Anteil", "Bemerkung"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen ", "gesperrt"};
  description.progress_step = 100;
  return description;
}

JobOutcome VEO_GEMA_SPERRE() {
  const JobSpec description = VeoGemaSperreSpec();
  return RunBatchJob(description,
                     [description] { return std::make_unique<VEO__GEMA_Sperre>(description); });
}

}  // namespace juv
