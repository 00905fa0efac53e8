#include "util/jobs/standard/zinfonia_werke.h"

#include <memory>
#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"
#include "util/jobs/standard/vgm_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using vgm::Text;

constexpr char kZinfoniaWerkeSmat01[] = "SMAT01";
constexpr char kSmat02[] = "SMAT02";

}  // namespace

bool ZinfoniaWerknummer(std::string_view werknr) {
  // The xBase test "$": the number is a part of the text.
  const std::string_view ausgeschlossen = "0000000*9999999";
  const std::string_view gesperrte_anfaenge = "32*33*34*35";
  if (ausgeschlossen.find(werknr) != std::string_view::npos) return false;
  return gesperrte_anfaenge.find(werknr.substr(0, 2)) == std::string_view::npos;
}

void UTEMP_ZQ_WERKE_ZINFONIA_CLASS::Verarbeitung() {
  plat::table::WorkArea& smat01 = Area(kZinfoniaWerkeSmat01);
  plat::table::WorkArea& smat02 = Area(kSmat02);
  if (!smat01.SetOrder(1).ok()) return;
  for (plat::Status s = smat01.GoTop(); s.ok() && !smat01.eof(); s = smat01.Skip()) {
    ++aCounter[0];
    const std::string werknr = Text(smat01, "WERKNR");
    (void)Fortschritt(aCounter[0], werknr + " " + std::to_string(aCounter[0]));
    if (!ZinfoniaWerknummer(werknr)) {
      if (Text(smat01, "ZINF_STATE") == "1") {
        ++aCounter[2];
        Zeile("ZINFONIA GELÖSCHT");
        Status_Setzen("0");
      }
      continue;
    }
    if (Text(smat01, "SPERRKZ") == "1") continue;
    // Only SMAT02 moves; the walk's position in SMAT01 stays.
    if (!LESEN(kSmat02, 2, plat::Value(werknr)) || Text(smat02, "WERKNR") != werknr) continue;
    ++aCounter[1];
    Status_Setzen("1");
    Zeile(CONV_BEDINGT_TOANSICP(xb::AllTrim(Text(smat01, "ABRHINWEIS"))));
  }
}

void UTEMP_ZQ_WERKE_ZINFONIA_CLASS::Status_Setzen(std::string_view state) {
  if (lTestlauf) return;
  plat::table::WorkArea& smat01 = Area(kZinfoniaWerkeSmat01);
  const std::string werknr = Text(smat01, "WERKNR");
  if (!vgm::SperreMitRueckfrage(
          kZinfoniaWerkeSmat01,
          {"Konflikt SatzSperreWerk: " + werknr,
           "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."})) {
    return;
  }
  const bool put =
      writer().Put(kZinfoniaWerkeSmat01, "ZINF_STATE", plat::Value(std::string(state)));
  if (!writer().CommitAndUnlock(kZinfoniaWerkeSmat01) || !put) {
    MELDUNG({.lines = {"Fehler beim Schreiben ( SMAT01 )", "Werk: " + werknr, "Abbruch!"},
             .picture = kPictureError});
    JobQuit();
  }
}

void UTEMP_ZQ_WERKE_ZINFONIA_CLASS::Zeile(std::string_view last) {
  plat::table::WorkArea& smat01 = Area(kZinfoniaWerkeSmat01);
  std::string line = CONV_BEDINGT_TOANSICP(Text(smat01, "WERKNR"));
  for (const char* field : {"VERLAG", "KOMPONIST", "TITEL1", "TITEL2", "BESETZ"}) {
    line += '\t' + CONV_BEDINGT_TOANSICP(xb::AllTrim(Text(smat01, field)));
  }
  line += '\t';
  line += last;
  Protokoll("WRITE", line);
}

JobSpec ZqWerkeZinfoniaSpec() {
  JobSpec description;
  description.prompt.lines = {"ZY: Werke für Zinfonia bereitstellen?",
                              "- Alle Werke mit Leihmaterial",
                              "- Werknummer darf nicht mit 32/33/34/35 anfangen"};
  description.prompt.buttons = {{10, "~Ja"}, {13, "~Test"}, {27, "~Nein"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  description.tables = {{.table = kZinfoniaWerkeSmat01,
                         .alias = kZinfoniaWerkeSmat01,
                         .indexes = vgm::IndexFiles(kZinfoniaWerkeSmat01, 5),
                         .mode = "SHARED",
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = kSmat02,
                         .alias = kSmat02,
                         .indexes = vgm::IndexFiles(kSmat02, 2),
                         .mode = "READONLY",
                         .folder = R"(\ABTLEIH\DATEN\)"},
                        {.table = "RBET",
                         .alias = "RBET",
                         .indexes = vgm::IndexFiles("RBET", 3),
                         .mode = "READONLY",
                         .folder = R"(\ABTRECHT\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\BREL_Zinfonia_Werke.txt)";
  description.report.header = {"WerkNr",     "Verlag",    "Komponist", "Titel1 (D)",
                               "Titel2 (D)", "Besetzung", "AbrHinweis"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen", "geschrieben", "gelöscht"};
  description.progress_step = 100;
  description.end.lines_before = {"Ende der Verarbeitung"};
  return description;
}

JobOutcome ZQ_WERKE_ZINFONIA() {
  const JobSpec description = ZqWerkeZinfoniaSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<UTEMP_ZQ_WERKE_ZINFONIA_CLASS>(description);
  });
}

}  // namespace juv
