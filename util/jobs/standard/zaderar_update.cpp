#include "util/jobs/standard/zaderar_update.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kZaderarUpdateAlias[] = "VARTIK";
constexpr char kListe[] = R"(\temp\_import\ZM_Zaderar.txt)";
constexpr char kAlterLieferant[] = "1019985";
constexpr char kNeuerLieferant[] = "1024063";
// The previous supplier as the note names it.
constexpr char kAlteFirma[] = "Lieferanten";
constexpr int kFelder = 13;
constexpr int kNummerLaenge = 10;

JobSpec UpdateSpec() {
  JobSpec description;
  std::vector<std::string> indexes;
  for (int i = 1; i <= 8; ++i) indexes.push_back("VARTIKK" + std::to_string(i));
  description.tables = {{.table = "VARTIK",
                         .alias = kZaderarUpdateAlias,
                         .indexes = indexes,
                         .mode = "SHARED",
                         .folder = R"(\ABTVERT\DATEN\)"}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\ZM_Zaderar.dbf)";
  description.report.fields = {
      {"ARTIKELNR", "C", 10, 0}, {"EDITION", "C", 20, 0},   {"ARTIKELGR", "C", 3, 0},
      {"LF_BESALT", "C", 10, 0}, {"LF_BESNEU", "C", 10, 0}, {"LFKON_ALT", "C", 7, 0},
      {"KOMPONIST", "C", 50, 0}, {"TITEL", "C", 50, 0},     {"INKOPMP", "C", 50, 0},
      {"INTITEL", "C", 50, 0},   {"INFO", "C", 200, 0}};
  description.report.replace_row1 = {"Artikel-Nr.",       "Edition",       "Artikelgruppe",
                                     "Best-Nr. Alt",      "Best-Nr. Neu",  "Lieferkonto (alt)",
                                     "Komponist Artikel", "Titel Artikel", "Komponist Zaderar",
                                     "Titel Zaderar",     "Info"};
  description.counter_labels = {"gelesen", "umgestellt"};
  return description;
}

std::string ZaderarUpdateText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

std::string ZaderarUpdateNummer(const std::string& field) {
  return xb::PadR(xb::AllTrim(field), kNummerLaenge);
}

void ZaderarUpdateRefuse(const std::vector<std::string>& lines) {
  MELDUNG({.lines = lines, .picture = kPictureError});
}

class ZM_ZADERARUPDATE_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  enum Counter { kGelesen, kUmgestellt };

  void SetListe(std::vector<ZaderarZeile> liste) { liste_ = std::move(liste); }

  void Verarbeitung() override {
    WorkArea& vartik = Area(kZaderarUpdateAlias);
    for (const ZaderarZeile& zeile : liste_) {
      ++aCounter[kGelesen];
      if (aCounter[kGelesen] % 20 == 0) {
        Ampel("ROT", "Fortschritt: " + std::to_string(aCounter[kGelesen]) + "/" +
                         std::to_string(aCounter[kUmgestellt]));
      }
      if (!zeile.leer) Artikel(vartik, zeile);
    }
    // The closing pass: articles of the previous supplier the list left.
    (void)plat::table::CurrentTableContext().Select(kZaderarUpdateAlias);
    if (!vartik.SetOrder(1).ok() || !vartik.GoTop().ok()) return;
    while (!vartik.eof()) {
      if (ZaderarUpdateText(vartik, "LF_KONTO") == kAlterLieferant &&
          uebernommen_.count(ZaderarUpdateText(vartik, "ARTIKELNR")) == 0) {
        Protokoll_Zeile(vartik, "", "Artikel nicht in Zaderar-Datei!", "", "");
      }
      (void)plat::table::CurrentTableContext().Select(kZaderarUpdateAlias);
      if (!vartik.SetOrder(1).ok() || !vartik.Skip().ok()) break;
    }
  }

 private:
  // True when the current record's order number is `nummer` (10
  // characters), at whatever width the installed field has.
  static bool Gleich(WorkArea& vartik, const std::string& nummer) {
    const std::string field = ZaderarUpdateText(vartik, "LF_BESTNR");
    return !vartik.eof() && xb::PadR(nummer, static_cast<int>(field.size())) == field;
  }

  static void Dahinter(WorkArea& vartik) {
    (void)vartik.GoBottom();
    (void)vartik.Skip();
  }

  void Artikel(WorkArea& vartik, const ZaderarZeile& zeile) {
    std::string info;
    bool umstellen = false;
    (void)LESEN(kZaderarUpdateAlias, 8, plat::Value(zeile.neu));
    if (Gleich(vartik, zeile.neu)) {
      info = "neue Bestellnummer existiert bereits!";
      Dahinter(vartik);
    } else {
      (void)LESEN(kZaderarUpdateAlias, 8, plat::Value(zeile.alt));
      if (Gleich(vartik, zeile.alt)) {
        const uint32_t erster = vartik.recno();
        const std::string name = xb::AllTrim(ZaderarUpdateText(vartik, "ARTIKELNR")) + " " +
                                 xb::AllTrim(ZaderarUpdateText(vartik, "TITEL"));
        (void)vartik.Skip();
        if (Gleich(vartik, zeile.alt)) {
          info = "alte Bestellnummer mehrfach im Artikelstamm: " + zeile.alt + " " + name +
                 " und " + xb::AllTrim(ZaderarUpdateText(vartik, "ARTIKELNR")) + " " +
                 xb::AllTrim(ZaderarUpdateText(vartik, "TITEL"));
          Dahinter(vartik);
        } else {
          (void)vartik.Goto(erster);
          if (ZaderarUpdateText(vartik, "LF_KONTO") != kAlterLieferant) {
            info = std::string("Lieferant ist NICHT ") + kAlterLieferant;
          } else if (ZaderarUpdateText(vartik, "ARTIKELGR") == "PH ") {
            info = "Artikelgruppe PH wird ignoriert!";
          } else {
            umstellen = true;
            uebernommen_.insert(ZaderarUpdateText(vartik, "ARTIKELNR"));
          }
        }
      } else {
        info = "alte Bestellnummer unbekannt: " + zeile.alt;
        Dahinter(vartik);
      }
    }
    Protokoll_Zeile(vartik, zeile.neu, info, zeile.titel, zeile.komponist);
    if (umstellen && !lTestlauf) Umstellen(vartik, zeile);
  }

  void Umstellen(WorkArea& vartik, const ZaderarZeile& zeile) {
    (void)plat::table::CurrentTableContext().Select(kZaderarUpdateAlias);
    if (writer().Lock(kZaderarUpdateAlias, LockManner::kErrorLine)) {
      const std::string notiz = std::string("Alte ") + kAlteFirma +
                                "-Nr.: " + xb::AllTrim(ZaderarUpdateText(vartik, "LF_BESTNR")) +
                                "\r\n" + ZaderarUpdateText(vartik, "NOTIZ");
      if (writer().Put(kZaderarUpdateAlias, "NOTIZ", plat::Value(notiz)) &&
          writer().Put(kZaderarUpdateAlias, "LF_KONTO",
                       plat::Value(std::string(kNeuerLieferant))) &&
          writer().Put(kZaderarUpdateAlias, "LF_BESTNR", plat::Value(zeile.neu)) &&
          writer().CommitAndUnlock(kZaderarUpdateAlias)) {
        ++aCounter[kUmgestellt];
        return;
      }
      writer().Unlock(kZaderarUpdateAlias);
    }
    Protokoll_Zeile(vartik, zeile.neu, "Update gescheitert!", "", "");
  }

  void Protokoll_Zeile(WorkArea& vartik, const std::string& neu, const std::string& info,
                       const std::string& titel, const std::string& komponist) {
    ExcelRow({plat::Value(ZaderarUpdateText(vartik, "ARTIKELNR")),
              plat::Value(ZaderarUpdateText(vartik, "EDITION")),
              plat::Value(ZaderarUpdateText(vartik, "ARTIKELGR")),
              plat::Value(ZaderarUpdateText(vartik, "LF_BESTNR")), plat::Value(neu),
              plat::Value(ZaderarUpdateText(vartik, "LF_KONTO")),
              plat::Value(ZaderarUpdateText(vartik, "KOMPONIST")),
              plat::Value(ZaderarUpdateText(vartik, "TITEL")), plat::Value(komponist),
              plat::Value(titel), plat::Value(info)});
  }

  std::vector<ZaderarZeile> liste_;
  std::set<std::string> uebernommen_;  // article numbers taken over
};

}  // namespace

std::optional<std::vector<ZaderarZeile>> ZaderarListeLesen(const std::string& path) {
  const plat::os::OsResult<int64_t> size = plat::os::FileSize(path);
  if (!plat::os::FileExists(path) || !size.ok() || *size == 0) {
    ZaderarUpdateRefuse({"Datei fehlt oder ist leer:", path});
    return std::nullopt;
  }
  // Held once and split into a bounded number of fields: a list of one
  // endless line of TABs costs its size, not a string per TAB.
  ImportFile lines = ImportFile::Read(path, kTextImportLimits);
  if (lines.refusal() != ImportFile::Refusal::kNone) {
    ZaderarUpdateRefuse({lines.RefusalText(), "Datei: " + path, "Es wurde nichts geändert!"});
    return std::nullopt;
  }
  std::vector<ZaderarZeile> liste;
  std::string_view line;
  (void)lines.Next(line);  // the heading line
  while (lines.Next(line)) {
    const size_t n = lines.line_no();
    std::vector<std::string> raw = SplitFields(line, {.separator = "\t",
                                                      .field_count = 0,
                                                      .unquote = false,
                                                      .max_fields = kTextImportLimits.max_fields});
    const bool blank = line.find_first_not_of(' ') == std::string_view::npos;
    bool offen = false;
    for (const std::string& f : raw) {
      offen = offen || (!f.empty() && f.front() == '"' && (f.size() == 1 || f.back() != '"'));
    }
    // Counted by their TABs: a line whose last fields are empty ends in a
    // TAB, which the split itself drops.
    const auto felder = std::count(line.begin(), line.end(), '\t') + 1;
    if (!blank && (felder < kFelder || offen)) {
      ZaderarUpdateRefuse(
          {offen ? "Anführungszeichen nicht geschlossen!" : "Zu wenige Felder (mindestens 13)!",
           "Datei: " + path, "Zeile: " + std::to_string(n), "Es wurde nichts geändert!"});
      return std::nullopt;
    }
    std::vector<std::string> fields;
    for (std::string& f : raw) {
      if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
        fields.push_back(xb::StrTran(f.substr(1, f.size() - 2), "\"\"", "\""));
      } else {
        fields.push_back(std::move(f));
      }
    }
    fields.resize(std::max<size_t>(fields.size(), kFelder));
    ZaderarZeile zeile;
    zeile.leer = xb::AllTrim(fields[0]).empty() && xb::AllTrim(fields[8]).empty() &&
                 xb::AllTrim(fields[12]).empty();
    zeile.neu = ZaderarUpdateNummer(fields[0]).substr(0, kNummerLaenge);
    zeile.alt = ZaderarUpdateNummer(fields[3]).substr(0, kNummerLaenge);
    zeile.titel = xb::AllTrim(fields[8]);
    zeile.komponist = xb::AllTrim(fields[12]);
    liste.push_back(std::move(zeile));
  }
  return liste;
}

JobOutcome ZM_UPDATE_ZADERARARTIKEL() {
  ClearJobOutcome();
  const std::string path = PublicVars().Tonvera + kListe;
  const int key = MELDUNG({.lines = {"Update Zaderar-Artikel aus", path},
                           .buttons = {{10, "~Test"}, {13, "~Ja"}, {27, "~Nein"}},
                           .picture = kPictureQuestion});
  if (key != 10 && key != 13) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  std::optional<std::vector<ZaderarZeile>> liste = ZaderarListeLesen(path);
  if (!liste) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }
  try {
    ZM_ZADERARUPDATE_CLASS job(UpdateSpec());
    job.SetListe(std::move(*liste));
    job.Dateien_Oeffnen();
    job.DivInits();
    job.lTestlauf = key == 10;
    job.Protokoll("CREATE");
    job.Verarbeitung();
    job.Protokoll("CLOSE");
    job.Dateien_Schliessen();
    if (job.report_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    if (MELDUNG(
            {.lines = {"Ende der Verarbeitung", job.CounterLine(ZM_ZADERARUPDATE_CLASS::kGelesen),
                       "Ausgabe: " + job.cZielDateiName, "Mit Excel öffnen?"},
             .buttons = {{13, "~Ja"}, {27, "~Nein"}},
             .picture = kPictureQuestion}) == 13) {
      JUV_Excel_Class2 excel;
      plat::ValueArray headings;
      for (const std::string& heading : job.aReplace_Row1) headings.emplace_back(heading);
      (void)excel.Open_DBF_mit_Excel(xb::AllTrim(job.cZielDateiName), plat::Value(headings));
    }
    Ampel("GRÜN");
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  const JobOutcome outcome = key == 10 ? JobOutcome::kDoneTest : JobOutcome::kDoneReal;
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace juv
