#include "util/jobs/quistar_zivo/akm_supplement.h"

#include <tuple>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "framework/windows/window_helpers.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"
#include "util/batch/job_writer.h"

namespace juv {

namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadL;

constexpr std::string_view kGidata = "GIDATA";
constexpr int kStaticsStep = 30;  // progress texts every 30 records

std::string Stamp() { return plat::xbase::Dtoc(plat::os::Today()) + " " + plat::os::TimeOfDay(); }

plat::table::WorkArea* Gidata() { return plat::table::CurrentTableContext().Find(kGidata); }

int FieldWidth(plat::table::WorkArea& area, std::string_view name) {
  for (const auto& f : area.header().fields) {
    if (plat::xbase::Upper(f.name) == name) return f.length;
  }
  return 0;
}

std::string Text(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

// The supplement rule of title and composer: an empty stored value, or one
// that the file's value begins with, is replaced unless it is as long.
bool Ergaenzt(const std::string& stored, const std::string& from_file) {
  const std::string s = AllTrim(stored);
  const bool prefix = from_file.compare(0, s.size(), s) == 0;
  return (s.empty() || prefix) && s.size() != AllTrim(from_file).size();
}

std::string AusgelassenZeile(long files) {
  return "Dateien ausgelassen (keine GIDATA-Sätze): " + std::to_string(files);
}

}  // namespace

std::string AkmAnzahl(long n) {
  return AllTrim(plat::xbase::Transform(plat::Value(static_cast<double>(n)), "@E 999,999"));
}

std::string AkmProzent(long part, long whole) {
  const double p = whole == 0 ? 0.0 : static_cast<double>(part) / whole * 100;
  return AllTrim(plat::xbase::Transform(plat::Value(p), "@E 999.99%"));
}

AKM_Abr_Import::AKM_Abr_Import()
    : cProtokollDateiName(oMainWindow().JUV_Local_Temp + "AKM_DatenUpdate.txt") {}

AKM_Abr_Import::~AKM_Abr_Import() {
  if (report_) (void)report_->Close();
}

void AKM_Abr_Import::Static(int number, std::string_view text) {
  if (progress.static_text) progress.static_text(number, text);
}

void AKM_Abr_Import::Protokoll(std::string_view mode, std::string_view line) {
  if (mode == "CREATE") {
    if (IsSymbolicLink(cProtokollDateiName) ||
        (plat::os::FileExists(cProtokollDateiName) && !JUV_FILEDELETE(cProtokollDateiName))) {
      MELDUNG({.lines = {"Datei konnte nicht gelöscht werden:", cProtokollDateiName, "Abbruch!"}});
      APPQUIT();
    }
    plat::os::OsResult<ReportFile> file = ReportFile::Create(cProtokollDateiName);
    if (!file.ok()) {
      MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + cProtokollDateiName,
                         "Fehler: " + std::to_string(ShownErrorCode(file.code())),
                         FileErrorReason(ShownErrorCode(file.code())),
                         "Programm bricht ab - Service anfordern!"},
               .picture = kPictureError});
      APPQUIT();
    }
    report_ = std::move(file).value();
    nCSV_Handle = report_->handle();
    report_->Write("Protokoll Import AKM/AUME Abrechnungsdateien Start: " + Stamp() + "\r\n");
    report_->Write("Quellverzeichnis: " + AllTrim(cQuellVerzeichnis) + "\r\n");
  } else if (mode == "WRITE") {
    if (report_) report_->Write(CONV_BEDINGT_TOANSICP(line) + "\r\n");
  } else if (mode == "CLOSE") {
    if (!report_) return;
    report_->Write(nErrors != 0 ? "Anzahl Fehler: " + std::to_string(nErrors) +
                                      " Suchen Sie nach '-> FEHLER' in diesem Protokoll.\r\n"
                                : std::string("Import ohne Fehler beendet.\r\n"));
    if (nAusgelassen != 0) report_->Write(AusgelassenZeile(nAusgelassen) + "\r\n");
    report_->Write("Protokoll Ende: " + Stamp());
    if (!report_->Close().ok()) {
      MELDUNG({.lines = {"Fehler beim Schreiben der Protokolldatei!", cProtokollDateiName},
               .picture = kPictureError});
    }
    report_.reset();
    nCSV_Handle = 0;
  }
}

void AKM_Abr_Import::Datei_Massen_Import() {
  if (aImportDateien.empty()) {
    MELDUNG(
        {.lines = {"Im Quellverzeichnis sind keine Dateien:", AllTrim(cQuellVerzeichnis) + "*.*"},
         .picture = kPictureError});
    NoteJobOutcome(JobOutcome::kFailed);  // nothing to import is no finished run
    return;
  }
  const int start =
      MELDUNG({.lines = {"Möchten Sie die Dateien importieren?",
                         "Anzahl: " + AkmAnzahl(static_cast<long>(aImportDateien.size()))},
               .buttons = {{13, "~Ja"}, {27, "~Nein"}},
               .title = "Import starten?",
               .picture = kPictureQuestion});
  if (start != 13) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return;
  }
  Ampel("ROT", "Import läuft...");
  Protokoll("CREATE");
  nGesamt_Count_Saetze = 0;
  nGesamt_Updates = 0;
  nErrors = 0;
  nAusgelassen = 0;
  bool abgebrochen = false;
  const size_t n = aImportDateien.size();
  for (size_t i = 0; i < n && !abgebrochen; ++i) {
    if (progress.status_line) {
      progress.status_line("Datei: " + std::to_string(i + 1) + "/" + std::to_string(n) +
                           " (Unterbrechen mit <Esc>)");
    }
    Static(3, aImportDateien[i]);
    if (!Datei_Import(AllTrim(cQuellVerzeichnis), aImportDateien[i])) {
      abgebrochen = true;
      // The run stops here: the files after this one are not read.
      for (size_t j = i + 1; j < n; ++j) {
        NoteLeftOut("AKM-Import: Datei nicht gelesen: " + aImportDateien[j]);
      }
    } else if (esc_poll ? esc_poll() : JUV_CHECK_FOR_ESC()) {
      abgebrochen = MELDUNG({.lines = {"Esc gedrückt:", "Möchten Sie die Updates abbrechen?"},
                             .buttons = {{10, "~Nein"}, {27, "~Ja"}},
                             .picture = kPictureQuestion}) == 27;
    }
  }
  if (progress.status_line) progress.status_line("");
  Ampel("GRÜN");
  Protokoll("WRITE", kTrennlinie);
  Protokoll("WRITE", "Sätze gelesen   : " + AkmAnzahl(nGesamt_Count_Saetze));
  Protokoll("WRITE", "Updates         : " + AkmAnzahl(nGesamt_Updates) + " (" +
                         AkmProzent(nGesamt_Updates, nGesamt_Count_Saetze) + ")");
  Protokoll("WRITE", kTrennlinie);
  Protokoll("CLOSE");
  // Files not read are noted as left out.
  NoteJobOutcome(JobOutcome::kDoneReal);
  std::vector<std::string> lines = {
      abgebrochen ? "Die Datenimport wurde abgebrochen!" : "Die Datenimport wurde abgeschossen.",
      "Es wurde eine Protokolldatei erstellt:", cProtokollDateiName,
      "Anzahl Fehler: " + std::to_string(nErrors)};
  if (nAusgelassen != 0) lines.push_back(AusgelassenZeile(nAusgelassen));
  lines.push_back("Möchten Sie diese jetzt öffnen?");
  const int open = MELDUNG(
      {.lines = std::move(lines),
       .buttons = {{13, "~Ja"}, {27, "~Nein"}},
       .picture = abgebrochen ? kPictureWarning : kPictureQuestion});
  if (open == 13) JUV_OPENSHELL(cProtokollDateiName);
}

bool AKM_Abr_Import::Datei_Import(std::string_view folder, std::string_view file) {
  Protokoll("WRITE", kTrennlinie);
  const std::string path = std::string(folder) + std::string(file);
  if (!plat::os::FileExists(path)) {
    ++nErrors;
    Protokoll("WRITE", "-> FEHLER Quelldatei nicht vorhanden: " + path);
    NoteLeftOut("AKM-Import: Quelldatei nicht vorhanden: " + path);
    return true;
  }
  AkmReadResult gelesen = ReadAkmStatementFile(path, file, aSatzArten, nIDateiNr);
  if (gelesen.open_error != 0) {
    ++nErrors;
    Protokoll("WRITE", "Dateiname: " + std::string(file));
    Protokoll("WRITE", "-> FEHLER Fehler beim Öffnen der Quelldatei!");
    Protokoll("WRITE", "Fehler Nr.: " + std::to_string(gelesen.open_error));
    NoteLeftOut("AKM-Import: Quelldatei nicht lesbar: " + std::string(file));
    return false;
  }
  Protokoll("WRITE", "Import: " + std::string(file));
  Static(4, plat::xbase::Dtoc(JUV_FILEDATE(path)));
  Static(5, AllTrim(plat::xbase::Transform(plat::Value(JUV_FILESIZE(path)), "@E 999,999,999")) +
                " Byte");
  if (gelesen.file) cSatzEndeZeichen = gelesen.file->satz_ende;

  plat::table::WorkArea* area = Gidata();
  if (area == nullptr) {
    ++nErrors;
    Protokoll("WRITE", "-> FEHLER GIDATA ist nicht geöffnet!");
    return false;
  }
  const int width = FieldWidth(*area, "AKM_ABRNR");
  const std::string nummer = AkmStatementNumber(file);
  const std::string abrnr =
      static_cast<int>(nummer.size()) <= width ? PadL(nummer, width, '0') : nummer;
  const bool vorhanden = static_cast<int>(nummer.size()) <= width &&
                         LESEN(kGidata, 1, plat::Value(abrnr)) && !area->eof() &&
                         Text(*area, "AKM_ABRNR") == abrnr;
  // A file that cannot be read is an error whether or not its statement
  // has lines; a readable one without lines is left out, not done.
  if (!vorhanden && gelesen.file) {
    Protokoll("WRITE", "-> Ignoriere Import Nr. : " + abrnr);
    Protokoll("WRITE", "-> Datei ausgelassen, keine GIDATA-Sätze zur Abrechnung: " +
                           std::string(file));
    ++nAusgelassen;
    NoteLeftOut("AKM-Import: Datei ausgelassen (keine GIDATA-Sätze): " + std::string(file));
    return true;
  }

  long read = 0, changed = 0;
  bool break_off = false;
  if (!gelesen.file) {
    for (const std::string& line : gelesen.fault.lines) Protokoll("WRITE", line);
    nErrors += gelesen.fault.errors;
    break_off = true;
  } else {
    break_off = !Ergaenzen(*gelesen.file, abrnr, read, changed);
  }
  Static(7, AkmAnzahl(read) + "  " + AkmProzent(read, read));
  Static(6, AkmAnzahl(changed) + "  " + AkmProzent(changed, read));
  if (break_off) {
    ++nErrors;
    // A file refused whole or broken off is data the run left out.
    NoteLeftOut(
        (gelesen.file ? "AKM-Import: Einlesen abgebrochen: " : "AKM-Import: Datei ignoriert: ") +
        std::string(file));
    Protokoll("WRITE", "-> FEHLER Das Einlesen der Datei wurde abgebrochen.");
    Protokoll("WRITE", "Sätze importiert: " + AkmAnzahl(read));
    Protokoll("WRITE", "Werk Treffer: " + AkmAnzahl(changed));
    Protokoll("WRITE", "Bitte Service anfordern, die Daten müssen gepflegt werden!");
  } else {
    Protokoll("WRITE", "Das Einlesen der Datei wurde fehlerfrei beendet.");
    Protokoll("WRITE", "Sätze gelesen   : " + AkmAnzahl(read));
    Protokoll("WRITE",
              "Updates         : " + AkmAnzahl(changed) + " (" + AkmProzent(changed, read) + ")");
  }
  nGesamt_Count_Saetze += read;
  nGesamt_Updates += changed;
  return true;
}

bool AKM_Abr_Import::Ergaenzen(const AkmStatementFile& file, const std::string& abrnr, long& read,
                               long& changed) {
  plat::table::WorkArea& area = *Gidata();
  const int lfd_width = FieldWidth(area, "LFDNR");
  const long expected = static_cast<long>(file.records.size());
  const bool test_run = false;
  JobWriter writer(test_run);
  bool box_shown = false;  // "Das darf nicht sein!!" once per file
  for (const std::string& record : file.records) {
    ++read;
    const std::string lfd = PadL(std::to_string(read), lfd_width, '0');
    const std::string satz = abrnr + "." + lfd;
    if (read % kStaticsStep == 0) {
      Static(7, AkmAnzahl(read) + "  " + AkmProzent(read, expected));
      Static(6, AkmAnzahl(changed) + "  " + AkmProzent(changed, read));
    }
    if (static_cast<int>(std::to_string(read).size()) > lfd_width ||
        !LESEN(kGidata, 1, plat::Value(abrnr + lfd))) {
      Protokoll("WRITE", "-> FEHLER GIDATA-Satz nicht gefunden: " + abrnr + "/" + lfd);
      if (!box_shown) MsgBox("Das darf nicht sein!!");
      box_shown = true;
      continue;
    }
    if (!writer.Lock(kGidata, LockManner::kConflictLoop)) {
      ++nErrors;
      Protokoll("WRITE", "-> FEHLER GIDATA-Satz gesperrt, nicht ergänzt: " + abrnr + "/" + lfd);
      continue;
    }
    const AkmSatzFelder felder = file.Felder(record);
    const std::string kompo = Text(area, "A_KOMPO");
    const std::string titel = Text(area, "A_TITEL");
    const std::string vwges = Text(area, "VWGES_AUSL");
    // Field, new value, old value.
    std::vector<std::tuple<std::string_view, std::string, std::string>> puts;
    if (Ergaenzt(kompo, felder.composer)) {
      Protokoll("WRITE", satz + " Komponist     " + kompo + " -> " + felder.composer);
      puts.emplace_back("A_KOMPO", felder.composer, kompo);
    }
    if (Ergaenzt(titel, felder.title)) {
      Protokoll("WRITE", satz + " Titel         " + titel + " -> " + felder.title);
      puts.emplace_back("A_TITEL", felder.title, titel);
    }
    if (felder.society && AllTrim(vwges).empty() && !AllTrim(*felder.society).empty()) {
      Protokoll("WRITE", satz + " VW-Ges.       " + *felder.society);
      puts.emplace_back("VWGES_AUSL", *felder.society, vwges);
    }
    if (puts.empty()) {
      writer.Unlock(kGidata);
      continue;
    }
    bool ok = true;
    for (const auto& [field, value, old] : puts)
      ok = ok && writer.Put(kGidata, field, plat::Value(value));
    if (!ok || !writer.CommitAndUnlock(kGidata)) {
      // The area keeps a record it could not write and tries again later;
      // give it the old values, so that no later write carries this change.
      for (const auto& [field, value, old] : puts) (void)area.Put(field, plat::Value(old));
      ++nErrors;
      Protokoll("WRITE",
                "-> FEHLER GIDATA-Satz konnte nicht geschrieben werden: " + abrnr + "/" + lfd);
      return false;
    }
    ++changed;
  }
  (void)area.Commit();
  (void)area.Unlock();
  return true;
}

}  // namespace juv
