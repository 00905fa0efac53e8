#include "util/jobs/veo/check_gvl_nummern.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/jobs/veo/gvl_regeln.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr char kTarce0[] = "TARCE0";
constexpr char kTarce2[] = "TARCE2";
constexpr char kQuelle[] = R"(\temp\VEO-2023-10-23_Tabstop.txt)";
constexpr char kCsv[] = R"(\temp\GVL_Nummern_fuer_SourceAudio.csv)";
constexpr char kProtokoll[] = R"(\temp\GVL_Nummern_fuer_SourceAudio_Protokoll.txt)";
constexpr char kKopf[] = "SourceAudio ID,Filename, Katalog Nr.,Track Number,GVL Number";

FieldSplit Spalten() { return {.separator = "\t", .field_count = 5}; }

std::string Pic(long n) { return xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999"); }

JobSpec Beschreibung() {
  JobSpec description;
  description.tables = {{.table = kTarce0,
                         .alias = kTarce0,
                         .indexes = veo::IndexFiles(kTarce0, 3),
                         .mode = "READONLY",
                         .folder = veo::kAllgemDaten},
                        {.table = kTarce2,
                         .alias = kTarce2,
                         .indexes = veo::IndexFiles(kTarce2, 7),
                         .mode = "READONLY",
                         .folder = veo::kAllgemDaten}};
  description.report.kind = JobReport::Kind::kNone;
  return description;
}

class Utemp_VEO_GVLNR_Check_SA_DummyClass : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void DivInits() override { aCounter.assign(9, 0); }
  void Verarbeitung() override {}

  // Both files are collected here and written whole by Schliessen.
  void Protokoll(const std::string& line) { protokoll_.push_back(CONV_BEDINGT_TOANSICP(line)); }
  void Problem(const veo::GvlSchluessel& key, const std::string& text) {
    Protokoll(key.Shown() + " " + text);
  }
  void SA_Export(const std::string& line) { csv_.push_back(CONV_BEDINGT_TOANSICP(line)); }

  void Datenimport(ImportFile& rows, bool headings_ok) {
    if (!headings_ok) return;
    plat::table::WorkArea& tarce2 = Area(kTarce2);
    std::vector<std::string> row;
    rows.Rewind();
    (void)rows.Next(Spalten(), row);  // the headings
    while (rows.Next(Spalten(), row)) {
      if (++aCounter[0] % 100 == 0) Ampel("ROT", "Gelesen: " + xb::Str(aCounter[0], 10));
      const std::string track_feld = xb::AllTrim(row[3]);
      const size_t point = track_feld.find('.');
      const veo::GvlSchluessel key = point == std::string::npos
                                         ? veo::Normalisiert(row[2], track_feld, "00")
                                         : veo::Normalisiert(row[2], track_feld.substr(0, point),
                                                             track_feld.substr(point + 1));
      if (!LESEN(kTarce2, 1, plat::Value(key.Key()))) {
        Problem(key, "Track nicht gefunden!");
        ++aCounter[2];
        continue;
      }
      const std::string stored = veo::Text(tarce2, "GVL_NR");
      const double stored_value = xb::Val(stored);
      if (stored_value == xb::Val(xb::AllTrim(row[4]))) {
        ++aCounter[3];
      } else if (stored_value != 0) {
        SA_Export(CsvFeld(row[0]) + "," + CsvFeld(row[1]) + "," + CsvFeld(row[2]) + "," +
                  CsvFeld(row[3]) + "," + stored);
        ++aCounter[1];
      } else {
        Problem(key, "Keine GVL-Nummer in Tonvera // SA: " + row[4]);
        ++aCounter[4];
      }
    }
    Ampel("GRÜN");
  }

  void Zaehler() {
    Protokoll("Sätze gelesen  : " + Pic(aCounter[0]));
    Protokoll("Exportiert     : " + Pic(aCounter[1]));
    Protokoll("Sätze OK       : " + Pic(aCounter[3]));
    Protokoll("Tracks unbek.  : " + Pic(aCounter[2]));
    Protokoll("keine GVL-Nr   : " + Pic(aCounter[4]));
  }

  // The protocol first, then the re-import file: each appears whole.
  void Schliessen() {
    const std::string root = PublicVars().Tonvera;
    cZielDateiName = root + kProtokoll;
    (void)JUV_CREATEFILE(cZielDateiName, protokoll_, true, true);
    cZielDateiName = root + kCsv;
    (void)JUV_CREATEFILE(cZielDateiName, csv_, true, true);
  }

  std::vector<std::string> protokoll_{
      CONV_BEDINGT_TOANSICP("Ergänzung GVL-Nummern aus Tonvera für SourceAudio")};
  std::vector<std::string> csv_{CONV_BEDINGT_TOANSICP(kKopf)};
};

// True when each of the five headings, trimmed, begins with its name.
bool Ueberschriften(const std::vector<std::string>& heading) {
  static constexpr const char* kSoll[] = {"SourceAudio ID", "Filename", "Katalog Nr.",
                                          "Track Number", "GVL Number"};
  for (int i = 0; i < 5; ++i) {
    if (xb::AllTrim(heading[i]).rfind(kSoll[i], 0) != 0) return false;
  }
  return true;
}

JobOutcome Ende(JobOutcome outcome) {
  Ampel("GRÜN");
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace

std::string CsvFeld(std::string_view field) {
  if (field.find(',') == std::string_view::npos) return std::string(field);
  return "\"" + xb::StrTran(field, "\"", "\"\"") + "\"";
}

JobOutcome VEO_CHECK_GVL_NUMMERN() {
  ClearJobOutcome();
  const std::string root = PublicVars().Tonvera;
  const std::string quelle = root + kQuelle;
  Ampel("ROT", "Erzeuge Fenster...");
  const int key =
      MELDUNG({.lines = {"Abgleich GVL-Nummern (SourceAudio vs. Tonvera)", "Quelle:", quelle,
                         "Ausgabe für RE-Import SourceAudio:", root + kCsv},
               .buttons = {{10, "~Start"}, {27, "~Abbruch"}},
               .picture = kPictureQuestion});
  if (key != 10) return Ende(JobOutcome::kDeclined);

  // The export is checked whole before anything is opened or written.
  ImportFile rows = ImportFile::Read(quelle, kTextImportLimits);
  if (rows.refusal() != ImportFile::Refusal::kNone) {
    MELDUNG({.lines = {rows.RefusalText(), "Datei: " + quelle, "FEHLER - Datei wird ignoriert!"}});
    return Ende(JobOutcome::kFailed);
  }
  std::vector<std::string> heading;
  if (!rows.Next(Spalten(), heading)) {
    MELDUNG({.lines = {"Datei fehlt oder ist leer:", quelle}});
    return Ende(JobOutcome::kFailed);
  }
  if (const std::optional<size_t> line = rows.FirstLineWithNul()) {
    MELDUNG({.lines = {"Keine Textdatei!", "Datei: " + quelle, "Zeile: " + std::to_string(*line),
                       "FEHLER - Datei wird ignoriert!"}});
    return Ende(JobOutcome::kFailed);
  }
  const JobSpec description = Beschreibung();
  auto job = std::make_unique<Utemp_VEO_GVLNR_Check_SA_DummyClass>(description);
  try {
    job->Dateien_Oeffnen();
    job->DivInits();
    const bool headings_ok = Ueberschriften(heading);
    if (!headings_ok) {
      MELDUNG({.lines = {"Fehler unbekannte Spaltenüberschriften!", "Datei: " + quelle, "Zeile: 1",
                         "FEHLER - Datei wird ignoriert!"}});
    }
    job->Datenimport(rows, headings_ok);
    job->Zaehler();
    job->Dateien_Schliessen();
    job->Schliessen();
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  MELDUNG({.lines = {"Fertig!"}, .picture = kPictureInfo});
  return Ende(JobOutcome::kDoneReal);
}

}  // namespace juv
