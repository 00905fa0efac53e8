#include "util/jobs/veo/check_update_gvl_nummern.h"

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

constexpr char kCheckUpdateGvlNummernTarce2[] = "TARCE2";
constexpr char kOrdner[] = R"(\temp\_GVL_ID_Check\)";
constexpr const char* kKoepfe[] = {"(GVL)",     "(Hersteller)", "Titel",    "Interpret",
                                   "Komponist", "ISRC",         "Labelcode"};

std::string Ordner() { return PublicVars().Tonvera + kOrdner; }

class Utemp_VEO_GVL_CheckUpdate_DummyClass : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void DivInits() override { aCounter.assign(9, 0); }

  void Verarbeitung() override {
    const std::string folder = Ordner();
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
    if (Pruefen(rows, file)) Import_GVL_Data(rows, datei_nr);
  }

  static FieldSplit Spalten() { return {.separator = "\t", .field_count = 41}; }

  // The whole file before any of it is used; a refusal names file and line.
  bool Pruefen(ImportFile& rows, const std::string& file) {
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
    bool heading_ok = rows.Next(Spalten(), row);
    for (int i = 0; heading_ok && i < 7; ++i) {
      heading_ok = row[i].rfind(kKoepfe[i], 0) == 0;
    }
    if (!heading_ok) {
      std::vector<std::string> lines = {
          "Spaltenüberschriften nicht wie erwartet - Datei wird ignoriert!", "Soll: "};
      lines.insert(lines.end(), std::begin(kKoepfe), std::end(kKoepfe));
      lines.push_back("Datei: " + file);
      lines.push_back("Zeile: 1");
      MELDUNG({.lines = lines});
      ++aCounter[3];
      return false;
    }
    while (rows.Next(Spalten(), row)) {
      if (veo::GvlNummerFehlerhaft(row[0])) {
        return refuse("GVL-Nummer fehlerhaft: " + veo::Gezeigt(row[0]), rows.line_no());
      }
      if (veo::IsrcFehlerhaft(row[5])) {
        return refuse("ISRC fehlerhaft: " + veo::Gezeigt(row[5]), rows.line_no());
      }
    }
    return true;
  }

  void Import_GVL_Data(ImportFile& rows, int datei_nr) {
    plat::table::WorkArea& tarce2 = Area(kCheckUpdateGvlNummernTarce2);
    std::vector<std::string> row;
    rows.Rewind();
    (void)rows.Next(Spalten(), row);  // the headings
    while (rows.Next(Spalten(), row)) {
      ++aCounter[0];
      const std::string& referenz = row[1];
      const std::string& titel = row[2];
      const std::string isrc = xb::AllTrim(row[5]);
      const std::string gvl = veo::GvlNummer(row[0]);
      const veo::GvlSchluessel key = veo::GvlAbrechnungReferenz(referenz);
      std::string result = key.status;
      std::string isrc_info;
      std::string gvl_info;
      if (LESEN(kCheckUpdateGvlNummernTarce2, 1, plat::Value(key.Key()))) {
        bool gvl_update = true;
        bool isrc_update = true;
        const std::string stored_isrc = xb::AllTrim(veo::Text(tarce2, "ISRC_NR"));
        if (!stored_isrc.empty()) {
          isrc_update = false;
          if (!isrc.empty() && isrc.rfind(xb::StrTran(stored_isrc, "-"), 0) != 0) {
            ++aCounter[4];
            isrc_info = "ISRC weicht ab!";
          }
        } else if (isrc.empty()) {
          isrc_update = false;
        }
        const double stored_gvl = xb::Val(veo::Text(tarce2, "GVL_NR"));
        if (stored_gvl != 0) {
          gvl_update = false;
          if (stored_gvl != xb::Val(gvl)) {
            ++aCounter[6];
            gvl_info = "GVL-Nummer weicht ab!";
          }
        }
        const std::string stored_titel =
            xb::AllTrim(xb::Upper(CONV_BEDINGT_TOANSICP(veo::Text(tarce2, "TRK_TITEL"))));
        if (stored_titel != xb::AllTrim(xb::Upper(titel))) {
          result = "Abweichender Titel!";
          gvl_update = isrc_update = false;
        }
        if (gvl_update || isrc_update) {
          if (gvl_update) gvl_info = "Update GVL-Nummer";
          if (isrc_update) isrc_info = "Update ISRC-Nummer";
          // Locked in a test run too, so that it meets the locks a real run
          // would; released at once either way.
          if (writer().Lock(kCheckUpdateGvlNummernTarce2, LockManner::kErrorLine, true)) {
            bool ok = true;
            if (gvl_update)
              ok = writer().Put(kCheckUpdateGvlNummernTarce2, "GVL_NR", plat::Value(gvl));
            if (ok && isrc_update) {
              ok = writer().Put(kCheckUpdateGvlNummernTarce2, "ISRC_NR",
                                plat::Value(xb::StrTran(isrc, "-")));
            }
            if (!ok || !writer().CommitAndUnlock(kCheckUpdateGvlNummernTarce2)) {
              writer().Unlock(kCheckUpdateGvlNummernTarce2);
              veo::WriteFailed(kCheckUpdateGvlNummernTarce2, key.Shown());
            }
            ++aCounter[1];
            result = gvl_update && isrc_update ? "Update GVL- und ISRC-Nr"
                     : gvl_update              ? "Update GVL-Nr"
                                               : "Update ISRC-Nr";
          }
        }
      } else {
        (void)tarce2.GoBottom();
        (void)tarce2.Skip();
        if (result.empty()) result = "ungültige Tracknummer: " + key.Shown();
      }
      Schreiben(result, referenz, titel, isrc, isrc_info, gvl, gvl_info, datei_nr,
                static_cast<int>(rows.line_no()));
    }
  }

  void Schreiben(const std::string& result, const std::string& referenz, const std::string& titel,
                 const std::string& isrc, const std::string& isrc_info, const std::string& gvl,
                 const std::string& gvl_info, int datei_nr, int zeile_nr) {
    plat::table::WorkArea& tarce2 = Area(kCheckUpdateGvlNummernTarce2);
    const auto ansi = [&](const char* field) {
      return CONV_BEDINGT_TOANSICP(veo::Text(tarce2, field));
    };
    const std::string stored_titel = xb::AllTrim(xb::Upper(ansi("TRK_TITEL")));
    const bool titel_err =
        !tarce2.eof() && stored_titel.rfind(xb::AllTrim(xb::Upper(titel)), 0) != 0;
    ExcelRow({plat::Value(result), plat::Value(gvl_info), plat::Value(isrc_info),
              plat::Value(titel_err ? "X" : ""), plat::Value(ansi("KATALOGNR")),
              plat::Value(ansi("TRACK_NR")), plat::Value(ansi("VERSION_NR")), plat::Value(referenz),
              plat::Value(ansi("TRK_TITEL")), plat::Value(titel), plat::Value(ansi("GVL_NR")),
              plat::Value(gvl), plat::Value(ansi("ISRC_NR")), plat::Value(isrc),
              plat::Value(static_cast<double>(datei_nr)),
              plat::Value(static_cast<double>(zeile_nr))});
  }
};

}  // namespace

JobSpec VeoCheckUpdateGvlNummernSpec() {
  JobSpec description;
  description.prompt.lines = {"Import/Abgleich GVL-Nummern",
                              "Quelle:",
                              Ordner() + "*.txt",
                              "für GVL-Abrechnungen (im Format txt/TAB-getrennt.)",
                              "Spalten: (GVL) bis Labelcode",
                              "Import start (Test: nur prüfen/protokollieren)"};
  description.prompt.buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.prompt.light_first = true;
  description.tables = {{.table = kCheckUpdateGvlNummernTarce2,
                         .alias = kCheckUpdateGvlNummernTarce2,
                         .indexes = veo::IndexFiles(kCheckUpdateGvlNummernTarce2, 7),
                         .mode = "SHARED",
                         .folder = veo::kAllgemDaten}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\VEO_Check_Update_GVL_Nr.dbf)";
  description.report.fields = {
      {"INFO", "C", 100, 0},     {"INFO_GVL", "C", 100, 0}, {"INFO_ISRC", "C", 100, 0},
      {"TITEL_ERR", "C", 1, 0},  {"KATALOGNR", "C", 15, 0}, {"TRACK_NR", "C", 3, 0},
      {"VERSION_NR", "C", 2, 0}, {"IMP_TRACK", "C", 30, 0}, {"TRK_TITEL", "C", 50, 0},
      {"IMP_TITEL", "C", 50, 0}, {"GVL_NR", "C", 15, 0},    {"IMP_GVL", "C", 15, 0},
      {"ISRC_NR", "C", 15, 0},   {"IMP_ISRC", "C", 15, 0},  {"DATEI_NR", "N", 4, 0},
      {"ZEILE_NR", "N", 6, 0}};
  description.report.replace_row1 = {"Info",           "GVL-ID Info",
                                     "ISRC-Info",      "Titel ungleich",
                                     "Katalog_Nr",     "Track_Nr",
                                     "Version_Nr",     "Track(Import)",
                                     "Track_Titel",    "Track_Titel(Import)",
                                     "GVL-Nummer",     "GVL-Nummer (Import)",
                                     "ISRC (Tonvera)", "ISRC (Import)",
                                     "Datei Nr.",      "Zeile Nr."};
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

JobOutcome VEO_CHECK_UPDATE_GVL_NUMMERN() {
  const JobSpec description = VeoCheckUpdateGvlNummernSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<Utemp_VEO_GVL_CheckUpdate_DummyClass>(description);
  });
}

}  // namespace juv
