#include "util/jobs/veo/import_sf_sourceaudio.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr char kImportSfSourceaudioTarce2[] = "TARCE2";
constexpr char kSmat01[] = "SMAT01";
constexpr char kDatei[] =
    R"(\temp\import_soundfiles_aus_sourceaudio\Gesamtrepertoire_Metadata.txt)";

std::string Pfad() { return PublicVars().Tonvera + kDatei; }

std::string ImportSfSourceaudioPic(long n) {
  return xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999");
}

// The text's number, rounded, with leading zeros in `width` places.
std::string Nullen(std::string_view text, int width) {
  return xb::StrZero(xb::Val(xb::LTrim(text)), width);
}

// Trimmed, then one enclosing double quote off each end.
std::string Bereinigt(std::string_view field) {
  std::string t = xb::AllTrim(field);
  if (!t.empty() && t.front() == '"') t.erase(0, 1);
  if (!t.empty() && t.back() == '"') t.pop_back();
  return t;
}

// Upper case, trimmed, cut before a "(" from position 9 on.
std::string TitelKern(std::string_view title) {
  std::string t = xb::Upper(xb::AllTrim(title));
  const size_t paren = t.find('(');
  if (paren != std::string::npos && paren >= 8) t = xb::AllTrim(t.substr(0, paren));
  return t;
}

bool Enthaelt(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

class Utemp_SF_SourceAudioKomplett_DummyClass : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void DivInits() override { aCounter.assign(9, 0); }

  void Verarbeitung() override {
    const std::string path = Pfad();
    Ampel("ROT", "Import: " + path);
    if (!plat::os::FileExists(path)) {
      MELDUNG({.lines = {"Datei nicht gefunden:", path}});
      return;
    }
    Datenimport(path);
  }

  void Datenimport(const std::string& path) {
    ImportFile rows = ImportFile::Read(path, kLimits);
    if (rows.refusal() != ImportFile::Refusal::kNone) {
      MELDUNG({.lines = {rows.RefusalText(), "Datei: " + path, "Funktion wird abgebrochen!"}});
      return;
    }
    if (const std::optional<size_t> line = rows.FirstLineWithNul()) {
      MELDUNG({.lines = {"Keine Textdatei - nichts importiert!", path,
                         "Zeile " + std::to_string(*line)}});
      return;
    }
    std::vector<std::string> row;
    rows.Rewind();
    if (!rows.Next(Spalten(), row) || !Ueberschriften(row)) {
      MELDUNG({.lines = {"Spaltenüberschriften weichen ab!"}});
      return;
    }
    while (rows.Next(Spalten(), row)) {
      ++aCounter[3];
      if (aCounter[3] % 100 == 0) {
        Ampel("ROT", "Gelesen/Update/Fehler: " + ImportSfSourceaudioPic(aCounter[3]) + "/" +
                         ImportSfSourceaudioPic(aCounter[0]) + "/" +
                         ImportSfSourceaudioPic(aCounter[1]));
      }
      Zeile(row);
    }
  }

 private:
  // The full repertoire of the audio library, one line a track.
  static constexpr ImportLimits kLimits{.max_bytes = 256LL * 1024 * 1024, .max_lines = 1000000};

  static FieldSplit Spalten() { return {.separator = "\t", .field_count = 6}; }

  static bool Ueberschriften(const std::vector<std::string>& heading) {
    if (heading.size() < 6) return false;
    constexpr const char* kKoepfe[] = {"Cat No",      "Track Number", "Version",
                                       "Track Title", "Version",      "Filename"};
    for (int i = 0; i < 6; ++i) {
      if (heading[i].find(kKoepfe[i]) == std::string::npos) return false;
    }
    return true;
  }

  void Zeile(const std::vector<std::string>& roh) {
    std::vector<std::string> row;
    for (const std::string& field : roh) row.push_back(Bereinigt(field));
    std::string kat = xb::PadR(row[0], 15);
    const std::string& track_text = row[1];
    std::string version = Nullen(row[2], 2);
    const std::string& titel = row[3];
    const std::string& track_version = row[4];
    std::string datei = row[5];
    std::string track;
    if (const size_t point = track_text.find('.'); point != std::string::npos) {
      version = Nullen(track_text.substr(point + 1), 2);
      track = Nullen(track_text.substr(0, point), 3);
    } else {
      track = Nullen(track_text, 3);
    }
    if (xb::Val(version) > 9) version = xb::StrZero(xb::Val(version) / 10, 2);
    if (const size_t zip = xb::Upper(datei).find(".ZIP"); zip != std::string::npos) {
      datei.erase(zip, 4);
    }
    if (xb::Empty(kat)) return;
    kat = xb::Upper(kat);

    std::string bemerkung;
    const auto dazu = [&](const std::string& text) {
      bemerkung += (bemerkung.empty() ? "" : "/") + text;
    };
    plat::table::WorkArea& tarce2 = Area(kImportSfSourceaudioTarce2);
    if (LESEN(kImportSfSourceaudioTarce2, 1, plat::Value(kat + track + version))) {
      if (!xb::Empty(veo::Text(tarce2, "SF_STATUS"))) {
        bemerkung = "Ignoriert: Upload-Status belegt!";
      } else {
        const std::string a = TitelKern(veo::Text(tarce2, "TRK_TITEL"));
        const std::string b = TitelKern(titel);
        if (!Enthaelt(a, b) && !Enthaelt(b, a)) bemerkung = "Check Titel!";
        // Locked in the test run too, so that it meets the locks a real run would.
        if (!writer().Lock(kImportSfSourceaudioTarce2, LockManner::kErrorLine, true)) {
          bemerkung = "Track gesperrt! Kein Update!";
          ++aCounter[1];
        } else {
          ++aCounter[0];
          dazu("Upload-Bereit");
          bool ok = true;
          if (xb::Empty(veo::Text(tarce2, "TR_VERSION"))) {
            ok = ok &&
                 writer().Put(kImportSfSourceaudioTarce2, "TR_VERSION", plat::Value(track_version));
            dazu("Update Track-Version");
          }
          if (xb::Empty(veo::Text(tarce2, "SF_NAME"))) {
            ok = ok && writer().Put(kImportSfSourceaudioTarce2, "SF_NAME", plat::Value(datei));
            dazu("Update Soundfile-Name");
          }
          ok = ok && writer().Put(kImportSfSourceaudioTarce2, "SF_STATUS", plat::Value("3"));
          ++aCounter[2];
          if (!ok || !writer().CommitAndUnlock(kImportSfSourceaudioTarce2)) {
            writer().Unlock(kImportSfSourceaudioTarce2);
            veo::WriteFailed(kImportSfSourceaudioTarce2, kat + "." + track + "." + version);
          }
        }
      }
    } else {
      (void)tarce2.GoBottom();
      (void)tarce2.Skip();
      bemerkung = "Fehler Track nicht gefunden!";
      ++aCounter[1];
    }
    Schreiben(bemerkung, kat, track, version, titel, datei);
  }

  void Schreiben(const std::string& bemerkung, const std::string& kat, const std::string& track,
                 const std::string& version, const std::string& titel, const std::string& datei) {
    plat::table::WorkArea& tarce2 = Area(kImportSfSourceaudioTarce2);
    plat::table::WorkArea& smat01 = Area(kSmat01);
    if (!LESEN(kSmat01, 1, plat::Value(veo::Text(tarce2, "WERKNR")))) {
      (void)smat01.GoBottom();
      (void)smat01.Skip();
    }
    const std::string sf_name = veo::Text(tarce2, "SF_NAME");
    ExcelRow({plat::Value(bemerkung), plat::Value(kat), plat::Value(track), plat::Value(version),
              plat::Value(titel), plat::Value(veo::Text(tarce2, "TRK_TITEL")),
              plat::Value(veo::Text(smat01, "TITEL1")),
              plat::Value(xb::Empty(sf_name) ? datei : sf_name),
              plat::Value(veo::Text(tarce2, "TR_VERSION")),
              plat::Value(veo::Text(tarce2, "SF_STATUS")),
              plat::Value(veo::Text(smat01, "WERKNR"))});
  }
};

}  // namespace

JobSpec VeoImportSfSourceAudioSpec() {
  JobSpec description;
  description.prompt.lines = {"Import Soundfile-Namen/Upload-Bereitstellung ", "Quelle:", Pfad(),
                              "Import start (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = true;
  description.tables = {{.table = kImportSfSourceaudioTarce2,
                         .alias = kImportSfSourceaudioTarce2,
                         .indexes = veo::IndexFiles(kImportSfSourceaudioTarce2, 6),
                         .mode = "SHARED",
                         .folder = veo::kAllgemDaten},
                        {.table = kSmat01,
                         .alias = kSmat01,
                         .indexes = veo::IndexFiles(kSmat01, 6),
                         .mode = "READONLY",
                         .folder = veo::kAllgemDaten}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\VEO_SoundfileUpdate.dbf)";
  description.report.fields = {
      {"INFO", "C", 100, 0},     {"KATALOGNR", "C", 15, 0}, {"TRACK_NR", "C", 3, 0},
      {"VERSION_NR", "C", 2, 0}, {"IMP_TITEL", "C", 50, 0}, {"TRK_TITEL", "C", 50, 0},
      {"TITEL1", "C", 50, 0},    {"SF_NAME", "C", 130, 0},  {"TR_VERSION", "C", 30, 0},
      {"SF_STATUS", "C", 1, 0},  {"WERKNR", "C", 7, 0}};
  description.report.replace_row1 = {"Bemerkung",
                                     "KatalogNr",
                                     "TrackNr",
                                     "VersionNr",
                                     "TRACK-Titel (Import)",
                                     "TRACK-Titel (Track)",
                                     "WERK-Titel",
                                     "Soundfile-Name",
                                     "Version",
                                     "SF-Status",
                                     "WERK-Nr"};
  description.report.counter_lines = false;
  description.counter_labels = {"TARCE2 Updates", "Fehler", "Bereit für Upload"};
  description.progress_step = 0;
  description.end.lines_before = {"EXCEL-Protokoll öffnen?"};
  description.end.with_counters = true;
  description.end.file_label = "Datei: ";
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 10;
  return description;
}

JobOutcome VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT() {
  const JobSpec description = VeoImportSfSourceAudioSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<Utemp_SF_SourceAudioKomplett_DummyClass>(description);
  });
}

}  // namespace juv
