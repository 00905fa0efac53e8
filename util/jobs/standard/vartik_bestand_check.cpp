#include "util/jobs/standard/vartik_bestand_check.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/excel/juv_excel_class2.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kVartikBestandCheckAlias[] = "VARTIK";

enum VartikBestandCheckCounter { kVartikBestandCheckGelesen, kVartikBestandCheckFehler };

const char* const kAbgaenge[] = {"BESTAND_1",  "BESTAND_2", "BESTAND_3",  "BESTAND_4", "BESTAND_5",
                                 "GESVERKAUF", "GESFREIEX", "GESSCHWUND", "GESWERBUNG"};
const char* const kWeitere[] = {"BESTAND_11", "BESTAND_12", "BESTAND_13", "BESTAND_14",
                                "BESTAND_15"};

JobSpec VartikBestandCheckCheckSpec() {
  JobSpec description;
  std::vector<std::string> indexes;
  for (int i = 1; i <= 7; ++i) indexes.push_back("VARTIKK" + std::to_string(i));
  description.tables = {{.table = "VARTIK",
                         .alias = kVartikBestandCheckAlias,
                         .indexes = indexes,
                         .mode = "SHARED",
                         .folder = R"(\ABTVERT\DATEN\)"}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\checkvartik.dbf)";
  description.report.fields = {
      {"ARTIKELNR", "C", 10, 0}, {"EDITION", "C", 20, 0},  {"DIFFERENZ", "N", 7, 0},
      {"TITEL", "C", 50, 0},     {"NOTIZ", "C", 200, 0},   {"VERLAG", "C", 3, 0},
      {"BESTAND_1", "N", 7, 0},  {"BESTAND_2", "N", 7, 0}, {"BESTAND_3", "N", 7, 0},
      {"BESTAND_4", "N", 7, 0},  {"BESTAND_5", "N", 7, 0}, {"AUFLAGE", "N", 7, 0},
      {"GESVERKAUF", "N", 7, 0}, {"GESFREIEX", "N", 7, 0}, {"GESSCHWUND", "N", 7, 0},
      {"GESWERBUNG", "N", 7, 0}};
  description.counter_labels = {"gelesen", "Fehler"};
  return description;
}

plat::Value VartikBestandCheckField(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? *v : plat::Value(std::string());
}

double VartikBestandCheckNumber(WorkArea& area, const char* field) {
  const plat::Value v = VartikBestandCheckField(area, field);
  return v.IsNumeric() ? v.AsNumber() : 0.0;
}

std::string VartikBestandCheckText(WorkArea& area, const char* field) {
  return VartikBestandCheckField(area, field).AsString();
}

// The fields of the balance: AUFLAGE, the outflows and the further stocks.
std::vector<const char*> Bilanzfelder(const std::vector<const char*>& weitere) {
  std::vector<const char*> fields = {"AUFLAGE"};
  fields.insert(fields.end(), std::begin(kAbgaenge), std::end(kAbgaenge));
  fields.insert(fields.end(), weitere.begin(), weitere.end());
  return fields;
}

class STD__CHECK_VARTIK_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    digital_ = FIELD_EXIST_IN_TABLE("DIGITAL_JN", kVartikBestandCheckAlias);
    weitere_.clear();
    for (const char* field : kWeitere) {
      if (FIELD_EXIST_IN_TABLE(field, kVartikBestandCheckAlias)) weitere_.push_back(field);
    }
    WorkArea& vartik = Area(kVartikBestandCheckAlias);
    // The balance is compared at the finest decimals of its fields, so that
    // stocks with decimals leave no binary remainder that counts as a
    // difference (and would be booked and noted again on every run).
    decimals_ = 0;
    for (const char* field : Bilanzfelder(weitere_)) {
      if (const std::optional<int> at = vartik.FieldPosition(field)) {
        decimals_ = std::max(decimals_, static_cast<int>(vartik.header().fields[*at - 1].decimals));
      }
    }
    (void)plat::table::CurrentTableContext().Select(kVartikBestandCheckAlias);
    if (!vartik.SetOrder(1).ok() || !vartik.GoTop().ok()) return;
    while (!vartik.eof()) {
      ++aCounter[kVartikBestandCheckGelesen];
      const double differenz = Differenz(vartik);
      if (differenz != 0) {
        ++aCounter[kVartikBestandCheckFehler];
        Zeile(vartik, differenz);
        if (aCounter[kVartikBestandCheckFehler] % 10 == 0) (void)Area("EXCELDAT").Commit();
        if (!lTestlauf) Ausgleich(vartik);
      }
      (void)plat::table::CurrentTableContext().Select(kVartikBestandCheckAlias);
      if (!vartik.SetOrder(1).ok() || !vartik.Skip().ok()) break;
    }
  }

 private:
  void Zeile(WorkArea& vartik, double differenz) {
    const std::string notiz = VartikBestandCheckText(vartik, "NOTIZ");
    const size_t klammer = notiz.find('[');
    std::vector<plat::Value> row = {
        VartikBestandCheckField(vartik, "ARTIKELNR"),
        VartikBestandCheckField(vartik, "EDITION"),
        plat::Value(differenz),
        VartikBestandCheckField(vartik, "TITEL"),
        plat::Value(klammer == std::string::npos ? std::string() : notiz.substr(klammer)),
        VartikBestandCheckField(vartik, "VERLAG")};
    for (const char* field : {"BESTAND_1", "BESTAND_2", "BESTAND_3", "BESTAND_4", "BESTAND_5",
                              "AUFLAGE", "GESVERKAUF", "GESFREIEX", "GESSCHWUND", "GESWERBUNG"}) {
      row.emplace_back(VartikBestandCheckNumber(vartik, field));
    }
    ExcelRow(row);
  }

  // The stock balance of the current article (0 for a digital one).
  double Differenz(WorkArea& vartik) {
    if (digital_ && VartikBestandCheckText(vartik, "DIGITAL_JN") == "J") return 0;
    double differenz = VartikBestandCheckNumber(vartik, "AUFLAGE");
    for (const char* field : kAbgaenge) differenz -= VartikBestandCheckNumber(vartik, field);
    for (const char* field : weitere_) differenz -= VartikBestandCheckNumber(vartik, field);
    return xb::Round(differenz, decimals_);
  }

  // Books the difference as shrinkage; an article the user gives up on
  // stays as it is and is found again by the next run.
  void Ausgleich(WorkArea& vartik) {
    if (!LockForWrite(kVartikBestandCheckAlias,
                      "Konflikt SatzSperreWerk: " + VartikBestandCheckText(vartik, "WERKNR")))
      return;
    // The lock reads the article anew: while the conflict box waited, its
    // holder may have changed the figures, and the booking must balance
    // what is stored now.
    const double differenz = Differenz(vartik);
    if (differenz == 0) {
      writer().Unlock(kVartikBestandCheckAlias);
      return;
    }
    const std::string alt = VartikBestandCheckText(vartik, "NOTIZ");
    std::string notiz = "[Ausgleich Differenz " + xb::AllTrim(xb::Str(differenz)) +
                        " mit Schwund " + xb::Dtoc(plat::os::Today()) + "]";
    if (!alt.empty()) notiz += "\r\n";
    const plat::Value schwund = VartikBestandCheckField(vartik, "GESSCHWUND");
    const bool ok =
        writer().Put(kVartikBestandCheckAlias, "GESSCHWUND",
                     plat::Value(VartikBestandCheckNumber(vartik, "GESSCHWUND") + differenz)) &&
        writer().Put(kVartikBestandCheckAlias, "NOTIZ", plat::Value(notiz + alt));
    if (!ok || !writer().CommitAndUnlock(kVartikBestandCheckAlias)) {
      // The record keeps what it could not write and tries again later: the
      // booking goes back unless its note stays, so neither goes in alone.
      if (VartikBestandCheckText(vartik, "NOTIZ") == alt ||
          vartik.Put("NOTIZ", plat::Value(alt)).ok()) {
        (void)vartik.Put("GESSCHWUND", schwund);
      }
      writer().Unlock(kVartikBestandCheckAlias);
      MELDUNG({.lines = {"Fehler beim Schreiben Artikel: " +
                             VartikBestandCheckText(vartik, "ARTIKELNR"),
                         "Kein Ausgleich!"},
               .picture = kPictureError});
    }
  }

  bool digital_ = false;              // the table has DIGITAL_JN
  std::vector<const char*> weitere_;  // the BESTAND_11..15 the table has
  int decimals_ = 0;                  // of the balance's finest field
};

}  // namespace

JobOutcome STD_CHECK_VARTIK_BESTAND() {
  ClearJobOutcome();
  const int key =
      MELDUNG({.lines = {"Alle: Prüfung Bestand, Zu-/Abgänge VARTIK",
                         "Korrektur: Ausgleich Differenz mit SCHWUND", "Start Prüfung?"},
               .buttons = {{10, "~Ja"}, {13, "~Korrektur"}, {27, "~Nein"}},
               .picture = kPictureQuestion});
  if (key != 10 && key != 13) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  bool test_run = key == 10;
  Ampel("ROT", "Erzeuge Fenster...");
  try {
    STD__CHECK_VARTIK_CLASS job(VartikBestandCheckCheckSpec());
    job.DivInits();
    job.Protokoll("CREATE");
    job.Dateien_Oeffnen();
    if (!test_run && MELDUNG({.lines = {"Servicebestätigung für Korrektur:"},
                              .buttons = {{13, "~Korrektur"}},
                              .picture = kPictureError}) != kKeySpecialFunctions) {
      test_run = true;
    }
    job.lTestlauf = test_run;
    job.Verarbeitung();
    job.Protokoll("CLOSE");
    job.Dateien_Schliessen();
    if (job.report_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    if (MELDUNG({.lines = {"Ende der Verarbeitung", job.CounterLine(kVartikBestandCheckGelesen),
                           job.CounterLine(kVartikBestandCheckFehler),
                           "Ausgabe: " + job.cZielDateiName, "Mit Excel öffnen?"},
                 .buttons = {{13, "~Ja"}, {27, "~Nein"}},
                 .picture = kPictureQuestion}) == 13) {
      JUV_Excel_Class2 excel;
      (void)excel.Open_DBF_mit_Excel(xb::AllTrim(job.cZielDateiName), plat::Value());
    }
    Ampel("GRÜN");
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  const JobOutcome outcome = test_run ? JobOutcome::kDoneTest : JobOutcome::kDoneReal;
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace juv
