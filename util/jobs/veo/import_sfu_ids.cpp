#include "util/jobs/veo/import_sfu_ids.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/date_helpers.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr char kSfaall[] = "SFAALL";
constexpr char kImportSfuIdsTarce2[] = "TARCE2";
constexpr char kCrLf[] = "\r\n";
const std::string kEinzug(8, ' ');

// The fields of SFAALL the job reads or writes; a table from outside that
// lacks one is refused before any track is touched.
constexpr const char* kSfaallFelder[] = {"SF_ID",    "SF_NAME",    "TRK_TITEL",
                                         "D_UPLOAD", "UPDATED_JN", "KATALOGNR",
                                         "TRACK_NR", "VERSION_NR", "DUBLETTE_X"};

bool BeginsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

std::string ImportSfuIdsPic(long n) {
  return xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999");
}

// Trimmed, upper case, without apostrophes (39 and the typographic 146).
std::string ImportSfuIdsNormalisiert(std::string_view title) {
  std::string out;
  for (char c : xb::Upper(xb::AllTrim(title))) {
    if (c != '\'' && c != '\x92') out += c;
  }
  return out;
}

std::string StatusText(std::string_view status) {
  static constexpr std::pair<const char*, const char*> kTexte[] = {
      {"3", "zum Upload bereit"},
      {"4", "Upload erfolgt (noch keine Rückmeldung/Abfrage)"},
      {"5", "Upload Fehler (Rückmeldung/Abfrage mit Konflikt/Fehler?\?\?)"},
      {"6", "Upload OK (Rückmeldung/Abfrage OK)"},
      {"7", "zum Löschen vorgesehen"},
      {"8", "gelöscht"}};
  for (const auto& [value, text] : kTexte) {
    if (status == value) return text;
  }
  return {};
}

}  // namespace

Utemp_SFU_ID_Status_DummyClass::Utemp_SFU_ID_Status_DummyClass(JobSpec description,
                                                               std::vector<veo::CatalogRule> rules)
    : BatchJob(std::move(description)), rules_(std::move(rules)) {}

void Utemp_SFU_ID_Status_DummyClass::DivInits() {
  aCounter.assign(9, 0);
  aTitelCheck.clear();
}

void Utemp_SFU_ID_Status_DummyClass::Schreiben(const std::string& text) {
  Protokoll("WRITE", text);
}

void Utemp_SFU_ID_Status_DummyClass::Verarbeitung() {
  plat::table::WorkArea& sfaall = Area(kSfaall);
  for (const char* feld : kSfaallFelder) {
    if (sfaall.FieldPosition(feld)) continue;
    MELDUNG({.lines = {std::string("Feld fehlt in SFAALL: ") + feld, "Abbruch!"},
             .picture = kPictureError});
    JobQuit();
  }
  // A table from outside whose header counts more records than the file
  // holds is damaged; walking it would read what is not there.
  const plat::table::DbfHeader& kopf = sfaall.header();
  std::error_code size_error;
  const uintmax_t groesse = std::filesystem::file_size(sfaall.path(), size_error);
  if (size_error || static_cast<uintmax_t>(kopf.header_length) +
                            static_cast<uintmax_t>(kopf.record_count) * kopf.record_length >
                        groesse) {
    MELDUNG(
        {.lines = {"SFAALL ist beschädigt (Satzanzahl passt nicht zur Dateigröße)!", "Abbruch!"},
         .picture = kPictureError});
    JobQuit();
  }
  Datenimport();
  Festschreiben();
  Abschluss();
}

void Utemp_SFU_ID_Status_DummyClass::Datenimport() {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea& sfaall = Area(kSfaall);
  plat::table::WorkArea& tarce2 = Area(kImportSfuIdsTarce2);
  Ampel("ROT", "Import Start");
  Schreiben(kTrennlinie);
  (void)tables.Select(kSfaall);
  if (!sfaall.SetOrder(1).ok() || !sfaall.GoTop().ok()) return;
  while (!sfaall.eof()) {
    ++aCounter[0];
    if (aCounter[0] % kFestschreibenAlle == 0) Festschreiben();
    if (aCounter[0] % description().progress_step == 0) {
      (void)Fortschritt(aCounter[0], "Import: " + xb::AllTrim(ImportSfuIdsPic(aCounter[0])) +
                                         " / " + xb::AllTrim(ImportSfuIdsPic(aCounter[2])));
    }
    const std::string name = CONV_BEDINGT_TOANSICP(xb::AllTrim(veo::Text(sfaall, "SF_NAME")));
    const std::string erledigt = xb::AllTrim(veo::Text(sfaall, "UPDATED_JN"));
    if (erledigt.empty()) {
      std::string info;
      if (TARCE2_Gefunden(info)) {
        // The record's lines in one write: the report is written unbuffered.
        std::string zeilen = "OK    : " + name + kCrLf + kEinzug +
                             CONV_BEDINGT_TOANSICP(veo::Text(tarce2, "KATALOGNR") + "." +
                                                   veo::Text(tarce2, "TRACK_NR") + "." +
                                                   veo::Text(tarce2, "VERSION_NR"));
        if (!info.empty()) zeilen += kCrLf + kEinzug + CONV_BEDINGT_TOANSICP(info);
        Schreiben(zeilen);
        ++aCounter[2];
        if (!lTestlauf) TrackSchreiben();
      } else {
        ++aCounter[1];
        Schreiben("Fehler: " + name + kCrLf + kEinzug + CONV_BEDINGT_TOANSICP(info));
      }
    } else {
      Schreiben("erled.: " + name);
      if (erledigt == "J") Schreiben("        Update bereits erfolgt");
      if (erledigt == "N") Schreiben("        Kein Update");
      if (!xb::Empty(veo::Text(sfaall, "KATALOGNR"))) {
        Schreiben(kEinzug + CONV_BEDINGT_TOANSICP(veo::Text(sfaall, "KATALOGNR") + "." +
                                                  veo::Text(sfaall, "TRACK_NR") + "." +
                                                  veo::Text(sfaall, "VERSION_NR")));
      }
    }
    (void)tables.Select(kSfaall);
    const plat::table::RecNo vorher = sfaall.recno();
    if (!sfaall.SetOrder(1).ok() || !sfaall.Skip().ok()) break;
    // An index that does not fit the table (from outside) must not walk in
    // circles: no record twice in a row, never more records than it holds.
    if ((!sfaall.eof() && sfaall.recno() == vorher) ||
        aCounter[0] > static_cast<long>(sfaall.header().record_count)) {
      Schreiben("Fehler: Index SFAALLK1 passt nicht zu SFAALL - Import abgebrochen!");
      break;
    }
  }
}

void Utemp_SFU_ID_Status_DummyClass::TrackSchreiben() {
  plat::table::WorkArea& sfaall = Area(kSfaall);
  plat::table::WorkArea& tarce2 = Area(kImportSfuIdsTarce2);
  const plat::Date upload = JUV_UNIXTIME_TO_DATE(xb::AllTrim(veo::Text(sfaall, "D_UPLOAD")));
  const std::string schluessel = veo::Text(tarce2, "KATALOGNR") + "." +
                                 veo::Text(tarce2, "TRACK_NR") + "." +
                                 veo::Text(tarce2, "VERSION_NR");
  while (!SATZSPERRE(kImportSfuIdsTarce2)) {
    MELDUNG({.lines = {"Konflikt SatzSperre(TARCE2)!", CONV_BEDINGT_TOANSICP(schluessel),
                       "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
             .picture = kPictureWarning});
  }
  const bool track_ok =
      writer().Put(kImportSfuIdsTarce2, "SF_NAME", plat::Value(veo::Text(sfaall, "SF_NAME"))) &&
      writer().Put(kImportSfuIdsTarce2, "SF_ID", plat::Value(veo::Text(sfaall, "SF_ID"))) &&
      writer().Put(kImportSfuIdsTarce2, "SF_STATUS", plat::Value("6")) &&
      writer().Put(kImportSfuIdsTarce2, "SF_UPDAT", plat::Value(upload)) &&
      writer().Put(kImportSfuIdsTarce2, "SF_PROT", plat::Value("(Info aus GEMA-Download)")) &&
      Schreiben_Frei(kImportSfuIdsTarce2);
  if (!track_ok) {
    writer().Unlock(kImportSfuIdsTarce2);
    veo::WriteFailed(kImportSfuIdsTarce2, schluessel);
  }
  const bool mark_ok =
      writer().Put(kSfaall, "UPDATED_JN", plat::Value("J")) &&
      writer().Put(kSfaall, "KATALOGNR", plat::Value(veo::Text(tarce2, "KATALOGNR"))) &&
      writer().Put(kSfaall, "TRACK_NR", plat::Value(veo::Text(tarce2, "TRACK_NR"))) &&
      writer().Put(kSfaall, "VERSION_NR", plat::Value(veo::Text(tarce2, "VERSION_NR"))) &&
      Schreiben_Frei(kSfaall);
  if (!mark_ok) veo::WriteFailed(kSfaall, schluessel);
}

bool Utemp_SFU_ID_Status_DummyClass::Schreiben_Frei(const char* alias) {
  if (lTestlauf) {
    writer().Unlock(alias);
    return true;
  }
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  return area != nullptr && area->Unlock().ok();
}

void Utemp_SFU_ID_Status_DummyClass::Festschreiben() {
  if (lTestlauf) return;
  for (const char* alias : {kImportSfuIdsTarce2, kSfaall}) {
    if (!Area(alias).Commit().ok()) veo::WriteFailed(alias, "Commit");
  }
}

bool Utemp_SFU_ID_Status_DummyClass::TARCE2_Gefunden(std::string& info) {
  info.clear();
  bool gefunden = false;
  plat::table::WorkArea& sfaall = Area(kSfaall);
  plat::table::WorkArea& tarce2 = Area(kImportSfuIdsTarce2);
  const auto label = [&] {
    return veo::Text(tarce2, "KATALOGNR") + "." + veo::Text(tarce2, "TRACK_NR") + "." +
           veo::Text(tarce2, "VERSION_NR");
  };

  // A track that holds this identifier already.
  const std::string sf_id = veo::Text(sfaall, "SF_ID");
  (void)LESEN(kImportSfuIdsTarce2, 6, plat::Value(sf_id));
  if (!tarce2.eof() && BeginsWith(veo::Text(tarce2, "SF_ID"), sf_id)) {
    info += "Track mit Soundfile-ID gefunden: " + label() +
            " <----------- sollte nicht möglich sein(?)";
    return false;
  }

  const std::string name = xb::AllTrim(veo::Text(sfaall, "SF_NAME"));
  const std::string gema_titel = xb::AllTrim(veo::Text(sfaall, "TRK_TITEL"));
  veo::TrackDerivation d = veo::DeriveTrack(name, rules_);
  info += d.info;

  if (d.running_number) {
    const std::string katalog = xb::PadR(d.catalog, 15);
    // A number beyond any catalogue's length finds no track (and would not
    // fit the count of records to skip).
    const double lfd = veo::NumericValue(d.track);
    const bool denkbar = lfd >= 0 && lfd < 1000000;
    const long n = denkbar ? static_cast<long>(lfd) : 0;
    (void)LESEN(kImportSfuIdsTarce2, 1, plat::Value(katalog));
    if (n > 1 && !tarce2.eof()) (void)tarce2.Skip(n - 1);
    if (denkbar && !tarce2.eof() && veo::Text(tarce2, "KATALOGNR") == katalog) {
      info += std::string("Track über Laufende Nummer ermittelt:") + kCrLf + kEinzug + gema_titel +
              kCrLf + kEinzug + xb::AllTrim(veo::Text(tarce2, "TRK_TITEL"));
      d.track = veo::Text(tarce2, "TRACK_NR");
      d.version = veo::Text(tarce2, "VERSION_NR");
    } else {
      d.track = "999";
      info += "Trackzuordnung ist nicht möglich für: " + xb::AllTrim(d.catalog);
    }
  }

  const std::string key = veo::TrackKey(d);
  gefunden = LESEN(kImportSfuIdsTarce2, 1, plat::Value(key));
  if (!gefunden && info.empty()) {
    info += "Ermittelten Track nicht gefunden: " + key.substr(0, 15) + "." + key.substr(15, 3) +
            "." + key.substr(18, 2);
  }

  if (gefunden && !xb::Empty(veo::Text(tarce2, "SF_ID"))) {
    const std::string track_id = xb::AllTrim(veo::Text(tarce2, "SF_ID"));
    info += "Soundfile-ID ist schon eingetragen: " + track_id + " ->" + label();
    bool ok = writer().Put(kSfaall, "UPDATED_JN", plat::Value("N")) &&
              writer().Put(kSfaall, "KATALOGNR", plat::Value(veo::Text(tarce2, "KATALOGNR"))) &&
              writer().Put(kSfaall, "TRACK_NR", plat::Value(veo::Text(tarce2, "TRACK_NR"))) &&
              writer().Put(kSfaall, "VERSION_NR", plat::Value(veo::Text(tarce2, "VERSION_NR")));
    if (!BeginsWith(xb::AllTrim(sf_id), track_id)) {
      info += std::string(kCrLf) + kEinzug + "ID weicht ab (wurde mehrfach hochgeladen)";
      ok = ok && writer().Put(kSfaall, "DUBLETTE_X", plat::Value("X"));
    }
    if (!ok || !Schreiben_Frei(kSfaall)) veo::WriteFailed(kSfaall, label());
    gefunden = false;
    ++aCounter[3];
  }

  if (gefunden) {
    const std::string gema = ImportSfuIdsNormalisiert(gema_titel);
    const std::string track = ImportSfuIdsNormalisiert(veo::Text(tarce2, "TRK_TITEL"));
    if (!BeginsWith(gema, track)) {
      aTitelCheck.push_back({label(), gema, track});
      ++aCounter[4];
      if (veo::Text(tarce2, "KATALOGNR").find("MORLI017") != std::string::npos) {
        info += kEinzug + label() + kCrLf +
                "        Titel weicht ab / bei MORLI017 'manuell' blockiert:" + kCrLf +
                "        Tonvera: " + xb::Upper(xb::AllTrim(veo::Text(tarce2, "TRK_TITEL"))) +
                kCrLf + "        GEMA SFU: " + xb::Upper(gema_titel);
        gefunden = false;
      }
    }
  }

  if (gefunden) {
    const std::string status = veo::Text(tarce2, "SF_STATUS");
    if (!status.empty() && static_cast<unsigned char>(status[0]) >= '3') {
      gefunden = false;
      info += kEinzug + label() + kCrLf + "        ignoriert, Status: " + status + " " +
              StatusText(status);
    }
  }
  return gefunden;
}

void Utemp_SFU_ID_Status_DummyClass::Abschluss() {
  Schreiben(kTrennlinie);
  Schreiben("#### Titel ungleich GEMA vs. Tonvera - bitte prüfen!!");
  for (const auto& [label, gema, track] : aTitelCheck) {
    Schreiben(CONV_BEDINGT_TOANSICP(label + " " + gema));
    const bool weit = !BeginsWith(gema.substr(0, 3), track.substr(0, 3));
    Schreiben(std::string(label.size(), ' ') + " " + CONV_BEDINGT_TOANSICP(track) +
              (weit ? " <============" : ""));
  }
  Schreiben(kTrennlinie);
  Schreiben(juv::CounterLine("Gelesen           ", aCounter[0]));
  Schreiben(juv::CounterLine("TARCE2 Updates    ", aCounter[2]));
  Schreiben(juv::CounterLine("Fehler            ", aCounter[1]));
  Schreiben(juv::CounterLine("Soundfile-ID drin ", aCounter[3]) +
            " (Track wurde mehrfach hochgeladen)");
  Schreiben(juv::CounterLine("Titel-Abweichungen", aCounter[4]));
  Schreiben(kTrennlinie);
  Schreiben(
      "KRV020 und KRV021 - Zum Teil völlig andere Titel in Tonvera und bei der GEMA - "
      "ignoriert!");
  Schreiben("QT0001, QT0004, QT0005, QT0006, QT0020: Trackzuordnung ist nicht möglich!");
  Schreiben("QT0031 bis QT0033 sind nicht in Tonvera???");
  Schreiben("In der GEMA-Datenbank sind viele Tracks ohne Titel-Angabe!");
  Schreiben(kTrennlinie);
  Schreiben(
      "Suche nach: #### Titel ungleich GEMA vs. Tonvera - bitte prüfen!! - da beginnt die "
      "Liste der ungleichen Titel!");
  Schreiben(kTrennlinie);
}

JobSpec VeoImportSfuIdsSpec() {
  JobSpec description;
  description.prompt.lines = {
      "Import Soundfile-ISs und Status ",
      "Quelle: " +
          plat::os::ShownPath(PublicVars().Tonvera + R"(\temp\import_SoundfileIDs\SFAALL.dbf)"),
      "Import start (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = true;
  description.service = ServiceConfirmation::kServiceBestaetigung;
  description.tables = {{.table = kImportSfuIdsTarce2,
                         .alias = kImportSfuIdsTarce2,
                         .indexes = veo::IndexFiles(kImportSfuIdsTarce2, 6),
                         .mode = "SHARED",
                         .folder = veo::kAllgemDaten},
                        {.table = kSfaall,
                         .alias = kSfaall,
                         .indexes = {"SFAALLK1", "SFAALLK2"},
                         .mode = "EXCLUSIVE",
                         .folder = R"(\temp\import_SoundfileIDs\)"}};
  description.report.path = R"(C:\Temp\VEO_Import_SoundfileIDs.txt)";
  description.report.title =
      R"(VEO: Import Soundfile-ISs und Upload-Status aus \temp\import_SoundfileIDs )";
  description.report.manner = DeleteManner::kPlainDelete;
  description.report.counter_lines = false;
  description.counter_labels = {"Gelesen           ", "Fehler            ", "TARCE2 Updates    ",
                                "Soundfile-ID drin ", "Titel-Abweichungen"};
  description.progress_step = 100;
  description.end.lines_before = {"Protokoll öffnen?"};
  description.end.with_counters = false;
  description.end.file_label = "Datei: ";
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 10;
  return description;
}

std::optional<std::vector<veo::CatalogRule>> VeoKatalogregeln() {
  const std::string file = PublicVars().Tonvera + veo::kKatalogregelnDatei;
  if (!plat::os::FileExists(file)) return veo::BuiltInCatalogRules();
  // A rules file is a page of lines, not an export.
  constexpr ImportLimits kLimits{.max_bytes = 1024 * 1024, .max_lines = 10000};
  ImportFile read = ImportFile::Read(file, kLimits);
  if (read.refusal() != ImportFile::Refusal::kNone) {
    MELDUNG({.lines = {"Katalogregeln fehlerhaft - Abbruch!", "Datei: " + file, read.RefusalText()},
             .picture = kPictureError});
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::string_view line; read.Next(line);) lines.emplace_back(line);
  const veo::CatalogRulesLoad load = veo::ParseCatalogRules(lines);
  if (load.bad_line == 0) return load.rules;
  MELDUNG({.lines = {"Katalogregeln fehlerhaft - Abbruch!", "Datei: " + file,
                     "Zeile " + std::to_string(load.bad_line) + ": " + load.bad_text},
           .picture = kPictureError});
  return std::nullopt;
}

JobOutcome VEO_IMPORT_SFU_IDS() {
  std::optional<std::vector<veo::CatalogRule>> rules = VeoKatalogregeln();
  if (!rules) {
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }
  const JobSpec description = VeoImportSfuIdsSpec();
  return RunBatchJob(description, [description, rules] {
    return std::make_unique<Utemp_SFU_ID_Status_DummyClass>(description, *rules);
  });
}

}  // namespace juv
