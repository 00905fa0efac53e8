#include "util/jobs/quistar_zivo/abgleich_ismn.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/business/identifiers/article_numbers.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/util/conversions.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr char kVartik[] = "VARTIK";
constexpr char kVisbmn[] = "VISBMN";
constexpr char kAbtvertDaten[] = R"(\ABTVERT\DATEN\)";
constexpr char kListe[] = R"(\temp\QW_ISMN_komplett.txt)";
constexpr char kReport[] = R"(\temp\Protokoll_ISMN_Abgleich.txt)";
constexpr const char* kKopf[] = {"ISMN", "Titel", "Bestellnr.Zivo", "Kommentar"};

FieldSplit Spalten() { return {.separator = "\t", .field_count = 4}; }

std::string Pic(long n) { return xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999"); }

std::string Feld(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> value = area.Get(field);
  return value.ok() ? value->AsString() : std::string();
}

JobSpec Beschreibung() {
  const auto indexes = [](const std::string& table, int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) names.push_back(table + "K" + std::to_string(n));
    return names;
  };
  JobSpec description;
  description.tables = {{.table = kVartik,
                         .alias = kVartik,
                         .indexes = indexes(kVartik, 9),
                         .mode = "SHARED",
                         .folder = kAbtvertDaten},
                        {.table = kVisbmn,
                         .alias = kVisbmn,
                         .indexes = indexes(kVisbmn, 3),
                         .mode = "SHARED",
                         .folder = kAbtvertDaten}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = PublicVars().Tonvera + kReport;
  description.report.header = {"ISMN",
                               "Titel",
                               "Bestellnr.Zivo",
                               "Kommentar",
                               "Test-Info",
                               "ArtikelNr (Tonvera)",
                               "Edition (Tonvera)",
                               "Komponist (Tonvera)",
                               "Titel (Tonvera)"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  return description;
}

class UTEMO_QW_ABGLEICH_ISMN : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {}

  // The one ISMN rule of the system; this job asks it for no messages.
  static std::string Check_ISMN(std::string_view ismn, bool show_messages = true) {
    return ISMN_2008_Check(ismn, show_messages);
  }

  // Header faults, two lines per wrong column; false when any.
  bool Kopf(const std::vector<std::string>& heading) {
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      if (heading[i] == kKopf[i]) continue;
      Protokoll("WRITE", std::string("Header-Fehler Soll: ") + kKopf[i]);
      Protokoll("WRITE", "Header-Fehler Ist : " + heading[i]);
      ok = false;
    }
    return ok;
  }

  void Eintrag(const std::vector<std::string>& row) {
    ++gelesen;
    const std::string ismn = xb::StrTran(xb::AllTrim(row[0]), "-");
    std::string status;
    std::vector<std::string> artikel(4);
    if (Check_ISMN(ismn, false) != "OK") {
      status = "ISMN Format fehlerhaft!";
      ++fehler;
    } else if (!Treffer(ismn)) {
      status = "in Tonvera frei";
    } else {
      plat::table::WorkArea& visbmn = Area(kVisbmn);
      plat::table::WorkArea& vartik = Area(kVartik);
      const std::string artikelnr = Feld(visbmn, "ARTIKELNR");
      if (LESEN(kVartik, 1, plat::Value(artikelnr))) {
        artikel = {Feld(vartik, "ARTIKELNR"), Feld(vartik, "EDITION"), Feld(vartik, "KOMPONIST"),
                   Feld(vartik, "TITEL")};
        for (std::string& value : artikel) value = CONV_BEDINGT_TOANSICP(xb::AllTrim(value));
      } else {
        status = "ISMN Verweis auf ungültigen Artikel: " + CONV_BEDINGT_TOANSICP(artikelnr) +
                 "( Tonvera-Fehler!)";
      }
      long count = 1;
      while (Treffer(ismn, false) && !visbmn.eof()) {
        if (!visbmn.Skip().ok()) break;
        if (Treffer(ismn, false)) ++count;
      }
      if (count > 1) status = "ISMN mit mehreren Artikeln verknüpft: " + std::to_string(count);
    }
    std::string line;
    for (int i = 0; i < 4; ++i) line += row[i] + "\t";
    line += status;
    for (const std::string& value : artikel) line += "\t" + value;
    Protokoll("WRITE", line);
  }

  long gelesen = 0;
  long fehler = 0;

 private:
  // With `seek` the ISMN is sought first; a hit when the current look-up
  // row carries it.
  bool Treffer(const std::string& ismn, bool seek = true) {
    plat::table::WorkArea& visbmn = Area(kVisbmn);
    if (seek) (void)LESEN(kVisbmn, 2, plat::Value(ismn));
    return !visbmn.eof() && xb::Trim(Feld(visbmn, "ISMN")) == ismn;
  }
};

}  // namespace

JobOutcome QW_ABGLEICHISMN() {
  ClearJobOutcome();
  const int key = MELDUNG({.lines = {"QW: Abgleich ISMN", "QW_ISMN_komplett.txt", "Start?"},
                           .buttons = {{10, "~Ja"}, {27, "~Abbruch"}},
                           .picture = kPictureQuestion});
  if (key != 10 && key != 13) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  const auto ende = [](JobOutcome outcome) {
    Ampel("GRÜN");
    NoteJobOutcome(outcome);
    return outcome;
  };
  // The list is checked whole before anything is opened or written.
  const std::string liste = PublicVars().Tonvera + kListe;
  ImportFile rows = ImportFile::Read(liste, kTextImportLimits, {.line_end = std::string("\r\n")});
  if (rows.refusal() != ImportFile::Refusal::kNone) {
    MELDUNG({.lines = {rows.RefusalText(), "Datei: " + liste, "FEHLER - Datei wird ignoriert!"}});
    return ende(JobOutcome::kFailed);
  }
  std::vector<std::string> kopf;
  if (!rows.Next(Spalten(), kopf)) {
    MELDUNG({.lines = {"Datei fehlt oder ist leer:", liste}});
    return ende(JobOutcome::kFailed);
  }
  if (const std::optional<size_t> line = rows.FirstLineWithNul()) {
    MELDUNG({.lines = {"Keine Textdatei!", "Datei: " + liste, "Zeile: " + std::to_string(*line),
                       "FEHLER - Datei wird ignoriert!"}});
    return ende(JobOutcome::kFailed);
  }
  const JobSpec description = Beschreibung();
  std::string report;
  long gelesen = 0;
  long fehler = 0;
  try {
    auto job = std::make_unique<UTEMO_QW_ABGLEICH_ISMN>(description);
    job->Protokoll("CREATE");
    job->Dateien_Oeffnen();
    if (!job->Kopf(kopf)) {
      MELDUNG({.lines = {"Fehler Header! Siehe Protokoll", "Datei: " + liste, "Zeile: 1"}});
      JobQuit();
    }
    for (std::vector<std::string> row; rows.Next(Spalten(), row);) job->Eintrag(row);
    job->Protokoll("CLOSE");
    job->Dateien_Schliessen();
    if (job->report_failed()) return ende(JobOutcome::kFailed);
    report = job->cZielDateiName;
    gelesen = job->gelesen;
    fehler = job->fehler;
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  const int open = MELDUNG({.lines = {"Ende der Verarbeitung", "gelesen: " + Pic(gelesen),
                                      "Fehler : " + Pic(fehler), "Mit Excel öffnen?"},
                            .buttons = {{13, "~Ja"}, {27, "~Nein"}},
                            .picture = kPictureQuestion});
  if (open == 13) {
    JUV_Excel_Class2 excel;
    (void)excel.Open_DBF_mit_Excel(xb::AllTrim(report));
  }
  return ende(JobOutcome::kDoneReal);
}

}  // namespace juv
