#include "util/jobs/veo/check_gema_dbw_x.h"

#include <memory>
#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr std::string_view kTrackimport = "Eintrag via Trackimport";

bool AusTrackimport(plat::table::WorkArea& gm) {
  return veo::Text(gm, "INFO").compare(0, kTrackimport.size(), kTrackimport) == 0;
}

class VEO__X_CheckGEMA_DBW : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& aussen = Area("SMATGM_2");
    plat::table::WorkArea& innen = Area("SMATGM");
    (void)tables.Select("SMATGM_2");
    if (!aussen.SetOrder(2).ok() || !aussen.GoTop().ok()) return;
    while (!aussen.eof()) {
      ++aCounter[0];
      if (aCounter[0] % description().progress_step == 0) {
        (void)Fortschritt(aCounter[0], xb::Str(static_cast<double>(aCounter[0]), 10));
      }
      if (!AusTrackimport(aussen)) {
        const std::string gemanr = veo::Text(aussen, "GEMANR");
        const std::string fassung = veo::Text(aussen, "FASSUNG_NR");
        (void)LESEN("SMATGM", 2, plat::Value(gemanr + fassung));
        while (!innen.eof() && veo::Text(innen, "GEMANR") == gemanr &&
               veo::Text(innen, "FASSUNG_NR") == fassung) {
          if (veo::Text(aussen, "WERKNR") != veo::Text(innen, "WERKNR")) Paar(aussen, innen);
          (void)tables.Select("SMATGM");
          if (!innen.SetOrder(2).ok() || !innen.Skip().ok()) break;
        }
      }
      (void)tables.Select("SMATGM_2");
      if (!aussen.SetOrder(2).ok() || !aussen.Skip().ok()) break;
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

  void Paar(plat::table::WorkArea& aussen, plat::table::WorkArea& innen) {
    std::string info = "Keine gelöscht";
    unsigned long loeschen = 0;
    ++aCounter[1];
    Werk("SMAT01_S", veo::Text(aussen, "WERKNR"));
    Werk("SMAT01", veo::Text(innen, "WERKNR"));
    const std::string titel1 = xb::AllTrim(veo::Text(Area("SMAT01_S"), "TITEL1"));
    const std::string titel2 = xb::AllTrim(veo::Text(Area("SMAT01"), "TITEL1"));
    const std::string& kurz = titel1.size() < titel2.size() ? titel1 : titel2;
    const std::string& lang = titel1.size() < titel2.size() ? titel2 : titel1;
    if (lang.compare(0, kurz.size(), kurz) != 0 && AusTrackimport(innen)) {
      loeschen = innen.recno();
      info = "Lösche GEMA DBW für " + veo::Text(innen, "WERKNR");
    }
    if (lTestlauf) info += " TEST";
    Zeile(aussen, innen, info);
    if (lTestlauf || loeschen == 0) return;

    plat::table::WorkArea& loesch = Area("SMATGM_S");
    if (!loesch.Goto(loeschen).ok()) veo::WriteFailed("SMATGM_S", info);
    const std::string werknr = veo::Text(loesch, "WERKNR");
    plat::table::WorkArea& werk = Area("SMAT01_S");
    if (LESEN("SMAT01_S", 1, plat::Value(werknr)) &&
        xb::Trim(veo::Text(werk, "GEMANR")) == xb::Trim(veo::Text(loesch, "GEMANR")) &&
        xb::Trim(veo::Text(werk, "FASSUNG_NR")) == xb::Trim(veo::Text(loesch, "FASSUNG_NR"))) {
      std::string neu_nr;
      std::string neu_fassung;
      plat::table::WorkArea& suche = Area("SMATGM_X");
      (void)LESEN("SMATGM_X", 1, plat::Value(werknr));
      while (!suche.eof() && veo::Text(suche, "WERKNR") == werknr) {
        if (suche.recno() != loeschen) {
          neu_nr = veo::Text(suche, "GEMANR");
          neu_fassung = veo::Text(suche, "FASSUNG_NR");
          break;
        }
        if (!suche.Skip().ok()) break;
      }
      Sperren("SMAT01_S");
      if (!writer().Put("SMAT01_S", "GEMANR", plat::Value(neu_nr)) ||
          !writer().Put("SMAT01_S", "FASSUNG_NR", plat::Value(neu_fassung)) ||
          !writer().CommitAndUnlock("SMAT01_S")) {
        writer().Unlock("SMAT01_S");
        veo::WriteFailed("SMAT01", "WerkNr " + werknr);
      }
      Zeile(aussen, innen, "Neue GEMA-Nr: " + neu_nr + "." + neu_fassung);
    }
    Sperren("SMATGM_S");
    if (!writer().Delete("SMATGM_S") || !writer().CommitAndUnlock("SMATGM_S")) {
      writer().Unlock("SMATGM_S");
      veo::WriteFailed("SMATGM", "WerkNr " + werknr);
    }
  }

  // Waits for the record lock; the run cannot be cancelled here.
  void Sperren(const std::string& alias) {
    while (!SATZSPERRE(alias)) {
      MELDUNG(
          {.lines = {"Konflikt SatzSperre(" + alias + ")!",
                     "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
           .picture = kPictureWarning});
    }
  }

  void Zeile(plat::table::WorkArea& aussen, plat::table::WorkArea& innen, const std::string& info) {
    plat::table::WorkArea& werk1 = Area("SMAT01_S");
    plat::table::WorkArea& werk2 = Area("SMAT01");
    const auto excel = [this](plat::table::WorkArea& area, std::string_view field) {
      return String_TO_ExcelFormat(veo::Text(area, field));
    };
    Protokoll("WRITE", veo::Text(aussen, "GEMANR") + "." + veo::Text(aussen, "FASSUNG_NR") + "\t" +
                           excel(aussen, "INFO") + "\t" + veo::Text(innen, "GEMANR") + "." +
                           veo::Text(innen, "FASSUNG_NR") + "\t" + excel(innen, "INFO") + "\t" +
                           String_TO_ExcelFormat(info) + "\t" + veo::Text(aussen, "WERKNR") + "\t" +
                           veo::Text(innen, "WERKNR") + "\t" + excel(werk1, "TITEL1") + "\t" +
                           excel(werk2, "TITEL1") + "\t" + excel(werk1, "KOMPONIST") + "\t" +
                           excel(werk2, "KOMPONIST"));
  }
};

}  // namespace

JobSpec VeoCheckGemaDbwXSpec() {
  JobSpec description;
  description.prompt.lines = {"VEO: Check GEMA DBW / Doppelvergabe"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}, {13, "Korrektur"}};
  // "~Ja" is the check without corrections.
  description.prompt.test_key = 10;
  description.prompt.real_key = 13;
  description.prompt.light_first = false;
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"VEO: Check GEMA DBW / Doppelvergabe - Korrektur"};
  const std::vector<std::string> gm = veo::IndexFiles("SMATGM", 2);
  const std::vector<std::string> werk = veo::IndexFiles("SMAT01", 6);
  const auto table = [](const char* name, const char* alias, const std::vector<std::string>& keys,
                        const char* mode) {
    return JobTable{
        .table = name, .alias = alias, .indexes = keys, .mode = mode, .folder = veo::kAllgemDaten};
  };
  description.tables = {
      table("SMATGM", "SMATGM", gm, "READONLY"),   table("SMATGM", "SMATGM_X", gm, "READONLY"),
      table("SMATGM", "SMATGM_2", gm, "SHARED"),   table("SMATGM", "SMATGM_S", gm, "SHARED"),
      table("SMAT01", "SMAT01", werk, "READONLY"), table("SMAT01", "SMAT01_S", werk, "SHARED")};
  description.report.path = R"(C:\Temp\Check_SMATGM.txt)";
  description.report.header = {"GEMA DBW-1", "Info-1",      "GEMA DBW-2", "Info-2",
                               "Lösch-Info", "WerkNr-1",    "WerkNr-2",   "Titel-1",
                               "Titel-2",    "Komponist-1", "Komponist-2"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen   ", "Fehler    "};
  description.progress_step = 100;
  return description;
}

JobOutcome VEO_CHECK_GEMA_DBW_X() {
  const JobSpec description = VeoCheckGemaDbwXSpec();
  return RunBatchJob(description,
                     [description] { return std::make_unique<VEO__X_CheckGEMA_DBW>(description); });
}

}  // namespace juv
