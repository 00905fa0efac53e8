#include "util/jobs/standard/fbjour_korrektur.h"

#include <memory>
#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kAllgemDaten[] = R"(\ALLGEM\DATEN\)";

// Counters in the order of the end message.
enum Counter { kGeprueft, kUpdates, kFehler };

std::vector<std::string> Indexes(const std::string& table, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(table + "K" + std::to_string(i));
  return names;
}

JobSpec KorrekturSpec() {
  JobSpec description;
  description.prompt.lines = {"Korrektur FBJOUR DMEING, DRUCKKZ für N-Aufträge",
                              "Starten? (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Start"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.tables = {{.table = "FBJOUR",
                         .alias = "FBJOUR",
                         .indexes = Indexes("FBJOUR", 4),
                         .mode = "SHARED",
                         .folder = kAllgemDaten},
                        {.table = "AUFSTA",
                         .alias = "AUFSTA",
                         .indexes = Indexes("AUFSTA", 7),
                         .folder = kAllgemDaten}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\ZM_FBJOUR_Korrektur.dbf)";
  description.report.fields = {{"RGNR", "C", 7, 0},     {"RGDAT", "D", 8, 0},
                               {"QAUFTRAG", "C", 8, 0}, {"SUMMEBRUT", "N", 12, 2},
                               {"DRUCKKZ", "C", 3, 0},  {"BETR_ALT", "N", 12, 2},
                               {"ZAHLSUM", "N", 12, 2}, {"BEMERKUNG", "C", 100, 0}};
  description.report.replace_row1 = {"Rechnung", "-Datum",    "Auftrag",   "Rechnungsbetrag",
                                     "Druck-Kz", "Summe alt", "Summe neu", "Bemerkung"};
  description.counter_labels = {"Geprüft", "Updates", "Fehler"};
  description.end.lines_before = {"EXCEL-Protokoll öffnen?"};
  description.end.file_label = "Datei: ";
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 10;
  return description;
}

plat::Value Field(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? *v : plat::Value(std::string());
}

double FbjourKorrekturNumber(WorkArea& area, const char* field) {
  const plat::Value v = Field(area, field);
  return v.IsNumeric() ? v.AsNumber() : 0.0;
}

std::string FbjourKorrekturText(WorkArea& area, const char* field) {
  return Field(area, field).AsString();
}

class UTEMP_ZM_KORREKTUR_FBJOUR_DUMMYCLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    Ampel("ROT", "läft...");
    FBJOUR_Korrektur();
  }

 private:
  void FBJOUR_Korrektur() {
    WorkArea& fbjour = Area("FBJOUR");
    WorkArea& aufsta = Area("AUFSTA");
    (void)LESEN("FBJOUR", 2, plat::Value(std::string("N")));
    while (!fbjour.eof() && FbjourKorrekturText(fbjour, "QAUFTRAG").substr(0, 1) == "N") {
      ++aCounter[kGeprueft];
      const double brutto = FbjourKorrekturNumber(fbjour, "SUMMEBRUT");
      if (FbjourKorrekturNumber(fbjour, "LFDNR") == 1 &&
          (FbjourKorrekturNumber(fbjour, "DMEING") != brutto ||
           FbjourKorrekturText(fbjour, "DRUCKKZ").substr(0, 1) != "3")) {
        const std::string auftrag = FbjourKorrekturText(fbjour, "QAUFTRAG");
        double summe = 0;
        (void)LESEN("AUFSTA", 6, plat::Value(auftrag));
        while (!aufsta.eof() && FbjourKorrekturText(aufsta, "QHAUPTAUF") == auftrag) {
          summe += FbjourKorrekturNumber(aufsta, "DMEING");
          (void)plat::table::CurrentTableContext().Select("AUFSTA");
          if (!aufsta.SetOrder(6).ok() || !aufsta.Skip().ok()) break;
        }
        // To the cent, as the amounts are shown: 0.10 + 0.20 is 0.30 here.
        if (xb::Str(summe, 12, 2) == xb::Str(brutto, 12, 2)) {
          Bezahlt(fbjour, summe);
        } else {
          Zeile(fbjour, summe, "bleibt offen");
          ++aCounter[kFehler];
        }
      }
      (void)plat::table::CurrentTableContext().Select("FBJOUR");
      if (!fbjour.SetOrder(2).ok() || !fbjour.Skip().ok()) break;
    }
  }

  void Bezahlt(WorkArea& fbjour, double summe) {
    Zeile(fbjour, summe, "BEZAHLT");
    if (lTestlauf) return;
    (void)plat::table::CurrentTableContext().Select("FBJOUR");
    if (!writer().Lock("FBJOUR", LockManner::kErrorLine)) {
      MELDUNG({.lines = {"Konflikt SatzSperre Rechnung/Auftrag: " +
                             FbjourKorrekturText(fbjour, "RGNR") + "/" +
                             FbjourKorrekturText(fbjour, "QAUFTRAG"),
                         "Kein Update!"},
               .picture = kPictureWarning});
      Zeile(fbjour, summe, "Ignoriert (Satzsperre)");
      return;
    }
    if (!writer().Put("FBJOUR", "DMEING", Field(fbjour, "SUMMEBRUT")) ||
        !writer().Put("FBJOUR", "DRUCKKZ", plat::Value(std::string("3"))) ||
        !writer().CommitAndUnlock("FBJOUR")) {
      writer().Unlock("FBJOUR");
      MELDUNG({.lines = {"Fehler beim Schreiben Rechnung/Auftrag: " +
                             FbjourKorrekturText(fbjour, "RGNR") + "/" +
                             FbjourKorrekturText(fbjour, "QAUFTRAG"),
                         "Kein Update!"},
               .picture = kPictureError});
      Zeile(fbjour, summe, "Fehler beim Schreiben");
      return;
    }
    ++aCounter[kUpdates];
  }

  // The export row of the journal row as found.
  void Zeile(WorkArea& fbjour, double summe, const std::string& bemerkung) {
    ExcelRow({plat::Value(FbjourKorrekturText(fbjour, "RGNR")), Field(fbjour, "RGDAT"),
              plat::Value(FbjourKorrekturText(fbjour, "QAUFTRAG")),
              plat::Value(FbjourKorrekturNumber(fbjour, "SUMMEBRUT")),
              plat::Value(FbjourKorrekturText(fbjour, "DRUCKKZ")),
              plat::Value(FbjourKorrekturNumber(fbjour, "DMEING")), plat::Value(summe),
              plat::Value(bemerkung)});
  }
};

}  // namespace

JobOutcome ZM_FBJOUR_KORREKTUR() {
  const JobSpec description = KorrekturSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<UTEMP_ZM_KORREKTUR_FBJOUR_DUMMYCLASS>(description);
  });
}

}  // namespace juv
