#include "util/jobs/veo/import_gvl_nummern.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/gvl_regeln.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr char kImportGvlNummernTarce2[] = "TARCE2";
constexpr char kImportGvlNummernOrdner[] = R"(\temp\import_GVL_Nummern\)";
constexpr int kSaSpalten = 135;

std::string ImportGvlNummernOrdner() { return PublicVars().Tonvera + kImportGvlNummernOrdner; }

enum class Layout { kGvl, kSourceAudio };

class Utemp_VEO_GVLNR_IMPORT_DummyClass : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void DivInits() override { aCounter.assign(9, 0); }

  void Verarbeitung() override {
    const std::string folder = ImportGvlNummernOrdner();
    const std::vector<std::string> files = JUV_FILESEEK(folder + "*.txt");
    for (size_t i = 0; i < files.size(); ++i) {
      Ampel("ROT", "Import: " + folder + files[i] + " " + std::to_string(i + 1) + "/" +
                       std::to_string(files.size()));
      Datenimport(folder, files[i], static_cast<int>(i + 1));
    }
  }

 private:
  void Datenimport(const std::string& folder, const std::string& file, int datei_nr) {
    ImportFile rows = ImportFile::Read(folder + file, kTextImportLimits);
    Layout layout = Layout::kGvl;
    if (!Pruefen(rows, file, layout)) return;
    if (layout == Layout::kGvl) {
      Import_GVL_Data(rows, datei_nr);
    } else {
      Import_SourceAudio_Data(rows, datei_nr);
    }
  }

  static FieldSplit Spalten(Layout layout) {
    return {.separator = "\t", .field_count = layout == Layout::kGvl ? 41 : kSaSpalten};
  }

  // The whole file before any of it is used; a refusal names file and line.
  bool Pruefen(ImportFile& rows, const std::string& file, Layout& layout) {
    const auto refuse = [&](const std::string& text, size_t line) {
      MELDUNG({.lines = {text, "Datei: " + file, "Zeile: " + std::to_string(line),
                         "FEHLER - Datei wird ignoriert!"}});
      return false;
    };
    if (rows.refusal() != ImportFile::Refusal::kNone) {
      MELDUNG({.lines = {rows.RefusalText(), "Datei: " + file, "FEHLER - Datei wird ignoriert!"}});
      return false;
    }
    if (const std::optional<size_t> line = rows.FirstLineWithNul()) {
      return refuse("Keine Textdatei!", *line);
    }
    std::vector<std::string> row;
    rows.Rewind();
    const std::string first = rows.Next(Spalten(layout), row) ? row[0] : std::string();
    const std::string head = xb::Upper(first);
    if (head.rfind("ROW", 0) == 0) {
      layout = Layout::kGvl;
    } else if (head.rfind("SOURCEAUDIO ID", 0) == 0) {
      layout = Layout::kSourceAudio;
    } else {
      return refuse("Fehler unbekannte Spalte-1: " + veo::Gezeigt(first), 1);
    }
    const size_t column = layout == Layout::kGvl ? 14 : kSaSpalten;
    while (rows.Next(Spalten(layout), row)) {
      if (veo::GvlNummerFehlerhaft(row[column - 1])) {
        return refuse("GVL-Nummer fehlerhaft: " + veo::Gezeigt(row[column - 1]), rows.line_no());
      }
    }
    return true;
  }

  void Import_GVL_Data(ImportFile& rows, int datei_nr) {
    std::vector<std::string> row;
    rows.Rewind();
    (void)rows.Next(Spalten(Layout::kGvl), row);  // the headings
    while (rows.Next(Spalten(Layout::kGvl), row)) {
      Zeile(veo::GvlExportReferenz(row[12]), row[12], row[2], row[14], row[13], true, datei_nr,
            static_cast<int>(rows.line_no()));
    }
  }

  void Import_SourceAudio_Data(ImportFile& rows, int datei_nr) {
    std::vector<std::string> row;
    rows.Rewind();
    (void)rows.Next(Spalten(Layout::kSourceAudio), row);  // the headings
    while (rows.Next(Spalten(Layout::kSourceAudio), row)) {
      const veo::GvlSchluessel key = veo::Normalisiert(row[6], row[11], "00");
      Zeile(key, xb::Trim(key.katalog) + "." + key.track + ".00", row[1], row[30],
            row[kSaSpalten - 1], false, datei_nr, static_cast<int>(rows.line_no()));
    }
  }

  void Zeile(const veo::GvlSchluessel& key, const std::string& referenz, const std::string& titel,
             const std::string& isrc_feld, const std::string& gvl_feld, bool gvl_layout,
             int datei_nr, int zeile_nr) {
    const std::string isrc = xb::AllTrim(isrc_feld);
    const std::string gvl = veo::GvlNummer(gvl_feld);
    const double import_wert = xb::Val(gvl);
    std::string status = key.status;
    std::string isrc_info;
    plat::table::WorkArea& tarce2 = Area(kImportGvlNummernTarce2);
    const auto row = [&](const std::string& text) {
      Schreiben(text, referenz, titel, isrc, isrc_info, datei_nr, zeile_nr);
    };
    if (!LESEN(kImportGvlNummernTarce2, 1, plat::Value(key.Key()))) {
      (void)tarce2.GoBottom();
      (void)tarce2.Skip();
      if (status.empty()) status = "ungültige Tracknummer: " + key.Shown();
      row(status);
      return;
    }
    const std::string stored_isrc = xb::AllTrim(xb::StrTran(veo::Text(tarce2, "ISRC_NR"), "-"));
    if (isrc.rfind(stored_isrc, 0) != 0) isrc_info = "ISRC weicht ab!";
    const double stored = xb::Val(veo::Text(tarce2, "GVL_NR"));
    bool update = true;
    if (stored != 0 && stored > import_wert) {
      row("kleinere GVL-Nr ignoriert");
      update = false;
    }
    if (gvl_layout && import_wert == 0) {
      row("GVL-Nr ist Null!");
      update = false;
    }
    if (!update) return;
    // Locked in the test run too, so that it meets the locks a real run would.
    if (!writer().Lock(kImportGvlNummernTarce2, LockManner::kErrorLine, true)) {
      row("Update gescheitert / Satzsperre!");
      return;
    }
    if (!writer().Put(kImportGvlNummernTarce2, "GVL_NR", plat::Value(gvl)) ||
        !writer().CommitAndUnlock(kImportGvlNummernTarce2)) {
      writer().Unlock(kImportGvlNummernTarce2);
      veo::WriteFailed(kImportGvlNummernTarce2, key.Shown());
    }
    ++aCounter[1];
    row("Update OK");
  }

  void Schreiben(const std::string& status, const std::string& referenz, const std::string& titel,
                 const std::string& isrc, const std::string& isrc_info, int datei_nr,
                 int zeile_nr) {
    plat::table::WorkArea& tarce2 = Area(kImportGvlNummernTarce2);
    const auto ansi = [&](const char* field) {
      return CONV_BEDINGT_TOANSICP(veo::Text(tarce2, field));
    };
    const std::string stored_titel = xb::AllTrim(xb::Upper(ansi("TRK_TITEL")));
    const bool titel_err =
        !tarce2.eof() && stored_titel.rfind(xb::AllTrim(xb::Upper(titel)), 0) != 0;
    ExcelRow({plat::Value(status), plat::Value(isrc_info), plat::Value(titel_err ? "X" : ""),
              plat::Value(ansi("KATALOGNR")), plat::Value(ansi("TRACK_NR")),
              plat::Value(ansi("VERSION_NR")), plat::Value(referenz),
              plat::Value(ansi("TRK_TITEL")), plat::Value(titel), plat::Value(ansi("ISRC_NR")),
              plat::Value(isrc), plat::Value(static_cast<double>(datei_nr)),
              plat::Value(static_cast<double>(zeile_nr))});
  }
};

}  // namespace

JobSpec VeoImportGvlNummernSpec() {
  JobSpec description;
  description.prompt.lines = {"Import GVL-Nummern", "Quelle:", ImportGvlNummernOrdner() + "*.txt",
                              "für SourceAudio und GVL-Exportdateien (im Format txt/TAB-getrennt.)",
                              "Import start (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = true;
  description.tables = {{.table = kImportGvlNummernTarce2,
                         .alias = kImportGvlNummernTarce2,
                         .indexes = veo::IndexFiles(kImportGvlNummernTarce2, 7),
                         .mode = "SHARED",
                         .folder = veo::kAllgemDaten}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\VEO_Import_GVL_Nr.dbf)";
  description.report.fields = {
      {"INFO", "C", 100, 0},     {"INFO_ISRC", "C", 100, 0}, {"TITEL_ERR", "C", 1, 0},
      {"KATALOGNR", "C", 15, 0}, {"TRACK_NR", "C", 3, 0},    {"VERSION_NR", "C", 2, 0},
      {"IMP_TRACK", "C", 30, 0}, {"TRK_TITEL", "C", 50, 0},  {"IMP_TITEL", "C", 50, 0},
      {"ISRC_NR", "C", 15, 0},   {"IMP_ISRC", "C", 15, 0},   {"DATEI_NR", "N", 4, 0},
      {"ZEILE_NR", "N", 6, 0}};
  description.report.replace_row1 = {
      "Info",          "ISRC-Info",     "Titel ungleich", "Katalog_Nr",          "Track_Nr",
      "Version_Nr",    "Track(Import)", "Track_Titel",    "Track_Titel(Import)", "ISRC (Tonvera)",
      "ISRC (Import)", "Datei Nr.",     "Zeile Nr."};
  description.report.counter_lines = false;
  description.progress_step = 0;
  description.end.lines_before = {"Excel-Protokoll öffnen?"};
  description.end.with_counters = false;
  description.end.file_label = "Datei: ";
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 10;
  return description;
}

JobOutcome VEO_IMPORT_GVL_NUMMERN() {
  const JobSpec description = VeoImportGvlNummernSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<Utemp_VEO_GVLNR_IMPORT_DummyClass>(description);
  });
}

}  // namespace juv
