#include "util/jobs/standard/zinfonia_ids.h"

#include <utility>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/text_file.h"
#include "platform/table/work_area.h"
#include "util/jobs/standard/vgm_common.h"

namespace juv {
namespace {

using vgm::Pic;
using vgm::Text;

constexpr char kZinfoniaIdsSmat01[] = "SMAT01";
constexpr char kZinfoniaIdsQuelle[] = R"(\temp\BrelvanZinfoniaIDs.txt)";
constexpr size_t kWerknrLaenge = 7;

bool SiebenZiffern(const std::string& werknr) {
  if (werknr.size() != kWerknrLaenge) return false;
  for (char c : werknr) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> ZinfoniaFelder(std::string_view line) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return {std::string(line), ""};
  const size_t next = line.find('\t', tab + 1);
  return {std::string(line.substr(0, tab)),
          std::string(line.substr(
              tab + 1, next == std::string_view::npos ? std::string_view::npos : next - tab - 1))};
}

UTEMO_IMPORT_ZINFONIA_IDS::UTEMO_IMPORT_ZINFONIA_IDS(JobSpec description, std::string quelle,
                                                     ImportFile lines)
    : BatchJob(std::move(description)), quelle_(std::move(quelle)), lines_(std::move(lines)) {}

void UTEMO_IMPORT_ZINFONIA_IDS::Verarbeitung() {
  // Header check.
  std::string_view line;
  lines_.Rewind();
  const std::vector<std::string> kopf = ZinfoniaFelder(lines_.Next(line) ? line : "");
  const std::string soll[] = {"TonveraID", "ZinfoniaID"};
  bool kopf_falsch = false;
  for (size_t i = 0; i < 2; ++i) {
    if (kopf[i] == soll[i]) continue;
    kopf_falsch = true;
    Protokoll("WRITE", "Header-Fehler Soll: " + soll[i]);
    Protokoll("WRITE", "Header-Fehler Ist : " + CONV_BEDINGT_TOANSICP(kopf[i]));
  }
  if (kopf_falsch) {
    MELDUNG({.lines = {"Fehler Header! Siehe Protokoll", "Datei: " + quelle_, "Zeile: 1"}});
    JobQuit();
  }

  // Every data line is checked before the first work is written.
  plat::table::WorkArea& smat01 = Area(kZinfoniaIdsSmat01);
  const std::optional<int> id_feld = smat01.FieldPosition("ZINF_WRKID");
  if (!id_feld) {
    MELDUNG({.lines = {"Feld fehlt in SMAT01: ZINF_WRKID", "Es wurde nichts importiert!"},
             .picture = kPictureError});
    refused_ = true;
    return;
  }
  const size_t max_id = static_cast<size_t>(smat01.header().fields[*id_feld - 1].length);
  while (lines_.Next(line)) {
    if (line.empty()) continue;
    const std::string grund = Pruefen(ZinfoniaFelder(line), max_id);
    if (!grund.empty()) {
      Ablehnen(grund, lines_.line_no());
      return;
    }
  }

  lines_.Rewind();
  (void)lines_.Next(line);  // the header
  while (lines_.Next(line)) {
    if (line.empty()) continue;
    const std::vector<std::string> felder = ZinfoniaFelder(line);
    ++aCounter[0];
    (void)Fortschritt(aCounter[0], felder[0] + " " + std::to_string(aCounter[0]));
    if (LESEN(kZinfoniaIdsSmat01, 1, plat::Value(felder[0])) &&
        Text(smat01, "WERKNR") == felder[0]) {
      ++aCounter[1];
      Protokoll("WRITE", felder[0] + "\t" + CONV_BEDINGT_TOANSICP(felder[1]));
      Importieren(felder[0], felder[1]);
    } else {
      Protokoll("WRITE", felder[0] + "\tWerknummer ungültig!");
      ++aCounter[2];
    }
  }
}

std::string UTEMO_IMPORT_ZINFONIA_IDS::Pruefen(const std::vector<std::string>& felder,
                                               size_t max_id) const {
  if (!SiebenZiffern(felder[0])) return "Werknummer ungültig (7 Ziffern)!";
  if (felder[1].size() > max_id) {
    return "Zinfonia-ID zu lang (höchstens " + std::to_string(max_id) + " Zeichen)!";
  }
  for (char c : felder[1]) {
    if (static_cast<unsigned char>(c) < 0x20) return "Zinfonia-ID mit Steuerzeichen!";
  }
  return {};
}

void UTEMO_IMPORT_ZINFONIA_IDS::Ablehnen(const std::string& grund, size_t zeile) {
  refused_ = true;
  const std::vector<std::string> lines = {
      grund, "Datei: " + quelle_, "Zeile: " + std::to_string(zeile), "Es wurde nichts importiert!"};
  for (const std::string& line : lines) Protokoll("WRITE", line);
  MELDUNG({.lines = lines, .picture = kPictureError});
}

void UTEMO_IMPORT_ZINFONIA_IDS::Importieren(const std::string& werknr, const std::string& id) {
  if (!vgm::SperreMitRueckfrage(
          kZinfoniaIdsSmat01,
          {"Konflikt SatzSperre(SMAT01) Werk: " + werknr,
           "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."})) {
    Protokoll("WRITE", werknr + "\tSatz gesperrt - nicht geändert!");
    --aCounter[1];
    ++aCounter[2];
    return;
  }
  const bool put = writer().Put(kZinfoniaIdsSmat01, "ZINF_WRKID", plat::Value(id));
  if (!writer().CommitAndUnlock(kZinfoniaIdsSmat01) || !put) {
    MELDUNG({.lines = {"Fehler beim Schreiben ( SMAT01 )", "Werk: " + werknr, "Abbruch!"},
             .picture = kPictureError});
    JobQuit();
  }
}

JobSpec ImportZinfoniaIdsSpec() {
  JobSpec description;
  description.tables = {{.table = kZinfoniaIdsSmat01,
                         .alias = kZinfoniaIdsSmat01,
                         .indexes = vgm::IndexFiles(kZinfoniaIdsSmat01, 7),
                         .mode = "SHARED",
                         .folder = R"(\ALLGEM\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\Import_Zinfonia_WORKIDs.txt)";
  description.report.header = {"WerkNr", "Zinfonia-ID"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen", "OK", "Fehler"};
  description.progress_step = 100;
  return description;
}

JobOutcome SMAT01_IMPORT_ZINFONIA_IDS() {
  ClearJobOutcome();
  const std::string quelle = PublicVars().Tonvera + kZinfoniaIdsQuelle;
  if (MELDUNG({.lines = {"Quelldatei:", quelle, "Start?"},
               .buttons = {{10, "~Ja"}, {27, "~Abbruch"}},
               .picture = kPictureQuestion}) != 10) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  ImportFile lines = ImportFile::Read(quelle, kTextImportLimits, {.line_end = "\r\n"});
  const auto failed = [] {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  };
  if (lines.refusal() != ImportFile::Refusal::kNone) {
    MELDUNG({.lines = {lines.RefusalText(), "Datei: " + quelle, "Es wurde nichts importiert!"},
             .picture = kPictureError});
    return failed();
  }
  if (lines.empty()) {
    MELDUNG({.lines = {"Datei fehlt oder ist leer:", quelle}, .picture = kPictureError});
    return failed();
  }
  try {
    UTEMO_IMPORT_ZINFONIA_IDS job(ImportZinfoniaIdsSpec(), quelle, std::move(lines));
    job.DivInits();
    job.Protokoll("CREATE");
    job.Dateien_Oeffnen();
    job.Verarbeitung();
    job.Protokoll("CLOSE");
    job.Dateien_Schliessen();
    if (job.refused() || job.report_failed()) return failed();
    MELDUNG({.lines = {"Ende der Verarbeitung", "gelesen: " + Pic(job.aCounter[0]),
                       "Fehler : " + Pic(job.aCounter[2]), "OK:      " + Pic(job.aCounter[1])}});
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  Ampel("GRÜN");
  NoteJobOutcome(JobOutcome::kDoneReal);
  return JobOutcome::kDoneReal;
}

}  // namespace juv
