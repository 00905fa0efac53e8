#include "util/jobs/veo/import_sfnamen.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr char kImportSfnamenTarce2[] = "TARCE2";
constexpr char kImportSfnamenQuelle[] = R"(\temp\import_Soundfiles\)";
constexpr int kKatalogBreite = 15;

// How the lists write some catalogue numbers, and the track table's form.
constexpr std::pair<const char*, const char*> kKatalogErsatz[] = {
    {"W108", "RUVE108"},
    {"W112", "RUVE112"},
    {"GLEM 1179", "GLEM1179"},
    {"FASU1", nullptr},  // "FASU " and the number from its fifth character on
    {"BA X003", "BAX003"},
    {"NOR020", "NORF020"},
    {"DrimpHX039", "DRIMPHX 039"},
    {"DrimpHX040", "DRIMPHX 040"},
    {"DrimpHX041", "DRIMPHX 041"},
    {"W109", "RUVE109"},
    {"W110", "RUVE110"},
    {"W111", "RUVE111"}};

std::string Katalog(const std::string& list_form) {
  const std::string kat = xb::PadR(list_form, kKatalogBreite);
  for (const auto& [liste, tabelle] : kKatalogErsatz) {
    if (tabelle == nullptr) {
      if (kat.compare(0, 5, liste) == 0) return xb::PadR("FASU " + kat.substr(4), kKatalogBreite);
    } else if (kat == xb::PadR(liste, kKatalogBreite)) {
      return xb::PadR(tabelle, kKatalogBreite);
    }
  }
  return kat;
}

class Utemp_SFNamesIMport_DummyClass : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void DivInits() override { aCounter.assign(9, 0); }

  void Verarbeitung() override {
    const std::string folder = PublicVars().Tonvera + kImportSfnamenQuelle;
    Protokoll("WRITE", "===> Quell-Pfad: " + folder);
    std::vector<std::string> files = JUV_FILESEEK(folder + "*.txt");
    std::sort(files.begin(), files.end());
    Quellen_Importieren(folder, files);
  }

  bool Datenimport(std::string_view folder, std::string_view file) override {
    ImportFile rows = ImportFile::Read(std::string(folder) + std::string(file), kTextImportLimits);
    if (rows.refusal() != ImportFile::Refusal::kNone) {
      Protokoll("WRITE", rows.RefusalText());
      Protokoll("WRITE", "===> FEHLER - Datei wird ignoriert!");
      return true;
    }
    if (const std::optional<size_t> line = rows.FirstLineWithNul()) {
      Protokoll("WRITE", "Keine Textdatei (NUL-Zeichen in Zeile " + std::to_string(*line) + ")!");
      Protokoll("WRITE", "===> FEHLER - Datei wird ignoriert!");
      return true;
    }
    std::vector<std::string> row;
    rows.Rewind();
    if (!rows.Next(Spalten(), row) || !Ueberschriften(row)) {
      Protokoll("WRITE", "Spaltenüberschriften weichen ab!");
      Protokoll("WRITE", "===> FEHLER - Datei wird ignoriert!");
      return true;
    }
    while (rows.Next(Spalten(), row)) Zeile(row);
    return true;
  }

 private:
  static FieldSplit Spalten() { return {.separator = "\t", .field_count = 15}; }

  static bool Ueberschriften(const std::vector<std::string>& heading) {
    if (heading.size() < 15) return false;
    const auto begins = [&](int column, std::string_view text) {
      return xb::Upper(heading[column - 1]).rfind(text, 0) == 0;
    };
    return begins(3, "CAT NO") && begins(5, "TRACK #") && begins(6, "VERSION") &&
           begins(12, "VERSION") && begins(15, "FILENAME");
  }

  void Zeile(const std::vector<std::string>& row) {
    const std::string kat = Katalog(row[2]);
    const std::string track = xb::StrZero(xb::Val(row[4]), 3);
    const std::string version = xb::StrZero(xb::Val(row[5]), 2);
    const std::string version_name = xb::StrTran(row[11], ".wav");
    const std::string& sf_name = row[14];
    if (xb::Empty(kat)) return;
    const std::string schluessel = kat + "|" + track + "." + version;
    if (!LESEN(kImportSfnamenTarce2, 1, plat::Value(kat + track + version))) {
      Protokoll("WRITE", "Fehler Track nicht gefunden: " + schluessel);
      ++aCounter[1];
      return;
    }
    // Locked in test runs too: a test run reports the locks a real run would meet.
    if (!writer().Lock(kImportSfnamenTarce2, LockManner::kErrorLine, true)) {
      Protokoll("WRITE", "Fehler Track gesperrt: " + schluessel);
      ++aCounter[1];
      return;
    }
    Protokoll("WRITE", "Update: " + schluessel + "|" + xb::PadR(sf_name, 100) + "|" +
                           xb::AllTrim(version_name));
    ++aCounter[0];
    bool ok = writer().Put(kImportSfnamenTarce2, "TR_VERSION", plat::Value(version_name)) &&
              writer().Put(kImportSfnamenTarce2, "SF_NAME", plat::Value(sf_name));
    if (kat.find("GLEM1163") == std::string::npos && kat.find("GLEM1164") == std::string::npos) {
      ok = ok && writer().Put(kImportSfnamenTarce2, "SF_STATUS", plat::Value("3"));
      ++aCounter[2];
    } else {
      Protokoll("WRITE", "-> nicht für Upload bereit gestellt!");
    }
    if (!ok || !writer().CommitAndUnlock(kImportSfnamenTarce2)) {
      writer().Unlock(kImportSfnamenTarce2);
      veo::WriteFailed(kImportSfnamenTarce2, schluessel);
    }
  }
};

}  // namespace

JobSpec VeoImportSfNamenSpec() {
  JobSpec description;
  description.prompt.lines = {"Import Soundfile-Namen ", R"(Quelle: \temp\import_Soundfiles\*.txt)",
                              "Import start (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = true;
  description.tables = {{.table = kImportSfnamenTarce2,
                         .alias = kImportSfnamenTarce2,
                         .indexes = veo::IndexFiles(kImportSfnamenTarce2, 6),
                         .mode = "SHARED",
                         .folder = veo::kAllgemDaten}};
  description.report.path = R"(C:\Temp\VEO_Import_SoundfileNames.txt)";
  description.report.title = R"(VEO: IMport Soundfile-Namen aus \temp\import_soundfiles )";
  description.report.manner = DeleteManner::kPlainDelete;
  description.counter_labels = {"TARCE2 Updates   ", "Fehler           ", "Bereit für Upload"};
  description.end.lines_before = {"Protokoll öffnen?"};
  description.end.with_counters = false;
  description.end.file_label = "Datei: ";
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 10;
  return description;
}

JobOutcome VEO_IMPORT_SFNAMEN() {
  const JobSpec description = VeoImportSfNamenSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<Utemp_SFNamesIMport_DummyClass>(description);
  });
}

}  // namespace juv
